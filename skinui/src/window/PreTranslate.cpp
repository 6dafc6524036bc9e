// Message pre-translation for the message loops: the managers of the target
// window (or of its ancestors, for native child windows) see each message
// before it is translated and dispatched; the pre-message filters first, then
// the router's Tab, system keys and shortcuts.
#include <algorithm>

#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"
#include "skinui/WindowUIManager.h"
#include "window/InputRouter.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

// Fetches the live list afresh, so a manager destroyed by an earlier handler in the same loop is
// skipped.
bool StillLive(CWindowUIManager* manager) {
    const auto live = CWindowUIManager::GetLiveManagers();
    return std::find(live.begin(), live.end(), manager) != live.end();
}

}  // namespace

// Iterates over a copy, so translators may add or remove themselves. The first one that returns
// true ends the search.
bool CWindowUIManager::TranslateAccelerator(const ui::Message& msg) {
    const std::vector<ITranslateAccelerator*> translators = translators_;
    for (ITranslateAccelerator* translator : translators) {
        if (translator->TranslateAccelerator(msg)) {
            return true;
        }
    }
    return false;
}

bool CWindowUIManager::PreHandleMessage(ui::WindowHandle, ui::MessageId uMsg, ui::WParam wParam,
                                        ui::LParam lParam, ui::MessageResult& result) {
    // Any key press turns focus cues on before the filters see it.
    if (uMsg == ui::kMsgKeyDown || uMsg == ui::kMsgSysKeyDown) {
        ShowFocusCues(true);
    }
    if (RunMessageFilters(preMessageFilters_, uMsg, wParam, lParam, result)) {
        return true;
    }
    return router_->PreRoute(uMsg, wParam, lParam);
}

bool CWindowUIManager::PreTranslateMessage(const ui::Message& msg) {
    if (msg.window == ui::WindowHandle::None || !ui::IsWindow(msg.window)) {
        return false;
    }
    ui::MessageResult result = 0;
    const bool child = (ui::GetWindowStyle(msg.window) & ui::kStyleChild) != 0;
    // A top-level window is served by the first live manager that paints it: accelerators first,
    // then pre-handling. That manager's answer is final.
    if (!child) {
        for (CWindowUIManager* manager : GetLiveManagers()) {
            if (!StillLive(manager) || manager->GetPaintWindow() != msg.window) {
                continue;
            }
            if (manager->TranslateAccelerator(msg)) {
                return true;
            }
            return manager->PreHandleMessage(msg.window, msg.message, msg.wParam, msg.lParam,
                                             result);
        }
        return false;
    }
    // A child window's ancestors are walked upward. Every manager painting one gets pre-handling,
    // without accelerators, and the first to handle the message ends it.
    for (ui::WindowHandle ancestor = ui::GetParentWindow(msg.window);
         ancestor != ui::WindowHandle::None; ancestor = ui::GetParentWindow(ancestor)) {
        for (CWindowUIManager* manager : GetLiveManagers()) {
            if (StillLive(manager) && manager->GetPaintWindow() == ancestor &&
                manager->PreHandleMessage(msg.window, msg.message, msg.wParam, msg.lParam,
                                          result)) {
                return true;
            }
        }
        // The walk stops after the first non-child ancestor.
        if ((ui::GetWindowStyle(ancestor) & ui::kStyleChild) == 0) {
            break;
        }
    }
    return false;
}

}  // namespace SkinUI
