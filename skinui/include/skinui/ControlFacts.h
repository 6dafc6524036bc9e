#pragma once
// What a skinned window shows of each control, read the same way for every
// describer of the windows (the inspection file, the accessibility tree):
// one walk of the control tree and one reading of each control.
// User-interface thread only.

#include <functional>
#include <optional>

#include "platform/ui/Geometry.h"
#include "platform/ui/Messages.h"

namespace SkinUI {

class CControlUI;

struct ControlFacts {
    platform::ui::Rect screenRect;  // device pixels
    bool shown = false;             // it and its ancestors visible, on the selected tab pages
    bool enabled = false;
    bool selected = false;  // options and check boxes
    bool focused = false;
    std::optional<int> value;  // progress bars
    std::optional<int> page;   // tab layouts: the selected page
};

// `window` is the control's window, whose client origin places it on screen.
ControlFacts DescribeControl(platform::ui::WindowHandle window, const CControlUI& control);

// Every control of the tree in tree order, the root first.
void WalkControls(const CControlUI& root, const std::function<void(const CControlUI&)>& visit);

}  // namespace SkinUI
