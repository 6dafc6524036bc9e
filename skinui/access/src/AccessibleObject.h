#pragma once
// The ATK object types behind the accessible tree: one GObject type per set
// of interfaces (an application, a window, a plain control, one with an
// action, a text, an editable text, a value), all answering from their
// AccessNode. User-interface thread only.

#include "AtkImports.h"

#include "AccessNode.h"

namespace SkinUI::Access {

// A new object (one reference) for the node, of the type its node asks for.
AtkObject* CreateAccessibleObject(AccessNode& node);
// The node goes: the object answers as defunct from now on.
void DetachAccessibleObject(AtkObject* object);
AccessNode* NodeOf(AtkObject* object);

}  // namespace SkinUI::Access
