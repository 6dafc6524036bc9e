/*
 * Collects a control's outward state: its screen rectangle, whether it is shown, enabled, selected
 * and focused, and its progress value or tab page where it has one. WalkControls visits a tree
 * parent before its children, and the text-fit and inspection code use it for their walks.
 */
#include "skinui/ControlFacts.h"

#include "platform/ui/Window.h"
#include "skinui/ContainerUI.h"
#include "skinui/ControlUI.h"
#include "skinui/OptionUI.h"
#include "skinui/ProgressUI.h"
#include "skinui/TabLayoutUI.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

// Shown only when it and every ancestor are visible and it lies on the
// selected page of every tab layout above it.
bool IsShown(const CControlUI& control) {
    // Climbs from the control to the root. A hidden control on the way, or one that is not its tab
    // layout's selected page, makes it not shown.
    for (const CControlUI* c = &control; c != nullptr; c = c->GetParent()) {
        if (!c->IsVisible()) {
            return false;
        }
        if (const auto* tab = dynamic_cast<const CTabLayoutUI*>(c->GetParent())) {
            if (tab->GetItemAt(tab->GetCurSel()) != c) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

ControlFacts DescribeControl(ui::WindowHandle window, const CControlUI& control) {
    ControlFacts facts;
    const ui::Rect client = control.GetPos();
    // Only the top-left corner is converted to the screen; width and height are kept.
    const ui::Point origin = ui::ClientToScreen(window, client.topLeft());
    facts.screenRect = ui::Rect::fromSize(origin.x, origin.y, client.width(), client.height());
    facts.shown = IsShown(control);
    facts.enabled = control.IsEnabled();
    const auto* option = dynamic_cast<const COptionUI*>(&control);
    // selected is false for anything that is not an option.
    facts.selected = option != nullptr && option->IsSelected();
    facts.focused = control.IsFocused();
    // value and page stay empty unless the control is a progress or a tab layout.
    if (const auto* progress = dynamic_cast<const CProgressUI*>(&control)) {
        facts.value = progress->GetValue();
    }
    if (const auto* tab = dynamic_cast<const CTabLayoutUI*>(&control)) {
        facts.page = tab->GetCurSel();
    }
    return facts;
}

void WalkControls(const CControlUI& root, const std::function<void(const CControlUI&)>& visit) {
    // The walk is depth first, with each control before its children; null children are skipped.
    visit(root);
    if (const auto* container = dynamic_cast<const CContainerUI*>(&root)) {
        for (int i = 0; i < container->GetCount(); ++i) {
            if (const CControlUI* child = container->GetItemAt(i)) {
                WalkControls(*child, visit);
            }
        }
    }
}

}  // namespace SkinUI
