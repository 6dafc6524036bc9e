#pragma once
// The drop shadow a skinned window's Window element asks for with its
// custom attributes ("showshadow", "shadowsize", "shadowsharpness",
// "shadowdarkness", "shadowposition", "shadowcolor", "shadowimage",
// "shadowcorner", "shadowholeoffset"). Values out of range are ignored.

#include "platform/ui/Messages.h"
#include "skinui/WindowUIManager.h"
#include "skinui/WndShadow.h"

namespace SkinUI {

void SetUpShadowFromAttributes(CWndShadow& shadow, platform::ui::WindowHandle window,
                               const CWindowUIManager& manager);

}  // namespace SkinUI
