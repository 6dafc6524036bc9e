#pragma once
// Which accessible object each kind of control becomes: its role, the
// interfaces it carries and its action. One table for every control class.

#include "AtkImports.h"

#include <string_view>

namespace SkinUI {
class CControlUI;
}

namespace SkinUI::Access {

// The accessible object types, each with its own set of interfaces.
enum class AccessibleKind { Plain, Action, Text, Entry, Value };

struct RoleEntry {
    std::wstring_view controlClass;
    AtkRole role;
    AccessibleKind kind;
    const char* actionName;  // null without an action
};

// The entry for the control, or null for controls without a meaning of
// their own (layouts, decoration). Options outside a group are check boxes;
// a password edit is a password text.
const RoleEntry* FindRole(const CControlUI& control);

}  // namespace SkinUI::Access
