/*
 * Finds keyboard focus targets by walking a control tree depth-first, taking children in index
 * order through each control's container interface. Tab navigation gathers the qualifying tab
 * stops into a fresh list on every call and steps through that list with wraparound. The shortcut
 * search stops at its first match, so an earlier sibling wins over a later one.
 */
#include "window/FocusNavigation.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "skinui/ContainerUI.h"

namespace SkinUI {

namespace {

IContainerUI* AsContainer(CControlUI* control) {
    // Null for a control that is not a container, which ends the descent there.
    return static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
}

// Visible, enabled, keyboard-enabled tab stops in tree order.
void CollectTabStops(CControlUI* control, std::vector<CControlUI*>& out) {
    // A hidden or disabled control hides its whole subtree; a control that is merely not a tab
    // stop still has its children searched.
    if (control == nullptr || !control->IsVisible() || !control->IsEnabled()) {
        return;
    }
    if (control->IsKeyboardEnabled() && (control->GetControlFlags() & UIFLAG_TABSTOP) != 0) {
        out.push_back(control);
    }
    if (IContainerUI* container = AsContainer(control)) {
        for (int i = 0; i < container->GetCount(); ++i) {
            CollectTabStops(container->GetItemAt(i), out);
        }
    }
}

}  // namespace

CControlUI* FirstTabStop(CControlUI* control) {
    std::vector<CControlUI*> stops;
    CollectTabStops(control, stops);
    return stops.empty() ? nullptr : stops.front();
}

CControlUI* NextTabStop(CControlUI* root, const CControlUI* current, bool forward) {
    std::vector<CControlUI*> stops;
    CollectTabStops(root, stops);
    if (stops.empty()) {
        return nullptr;
    }
    // With stops A, B, C: forward from C wraps to A, and backward from A wraps to C.
    const auto at = std::find(stops.begin(), stops.end(), current);
    if (at == stops.end()) {
        return forward ? stops.front() : stops.back();
    }
    if (forward) {
        return std::next(at) == stops.end() ? stops.front() : *std::next(at);
    }
    return at == stops.begin() ? stops.back() : *std::prev(at);
}

CControlUI* FindShortcut(CControlUI* root, wchar_t wanted) {
    if (root == nullptr || !root->IsVisible() || !root->IsEnabled()) {
        return nullptr;
    }
    // Only the control's shortcut is upper-cased here, so `wanted` must already be upper case; a
    // shortcut of 0 never matches.
    if (root->GetShortcut() != 0 &&
        static_cast<wchar_t>(std::towupper(static_cast<wint_t>(root->GetShortcut()))) == wanted) {
        return root;
    }
    if (IContainerUI* container = AsContainer(root)) {
        for (int i = 0; i < container->GetCount(); ++i) {
            if (CControlUI* found = FindShortcut(container->GetItemAt(i), wanted)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace SkinUI
