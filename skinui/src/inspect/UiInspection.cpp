#include "skinui/UiInspection.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "inspect/InspectionJson.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

struct Inspection {
    std::wstring path;  // Windows path of the file; empty: inspection is off
    std::uint64_t serial = 0;
    std::string lastBody;  // what was written, without the serial
    bool written = false;
    // A window about to be shown (true) or hidden (false).
    std::optional<std::pair<ui::WindowHandle, bool>> changingVisibility;
    // A window being destroyed: still in the z-order, no longer described.
    ui::WindowHandle closing = ui::WindowHandle::None;
    bool refreshing = false;  // a layout made for the file notes changes of its own
    // Windows with a refresh posted and not yet handled.
    std::vector<ui::WindowHandle> refreshPosted;
};

// The variable names a host file; "Z:" is the host's root whatever the
// system root is, so the file stays where it was named when tests change it.
std::wstring WindowsPathOf(const std::string& host) {
    if (host.empty() || host.front() != '/') {
        return platform::FromHostPath(host);
    }
    std::wstring path = L"Z:" + platform::Utf8ToWide(host);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

Inspection& State() {
    // Never destroyed: managers of static windows may leave after it.
    static Inspection* inspection = [] {
        auto* made = new Inspection;
        if (std::optional<std::wstring> file =
                platform::GetEnvironmentVariable(L"QUIBEX_UI_INSPECT");
            file && !file->empty()) {
            made->path = WindowsPathOf(platform::WideToUtf8(*file));
        }
        return made;
    }();
    return *inspection;
}

}  // namespace

bool CUiInspection::IsEnabled() {
    return !State().path.empty();
}

void CUiInspection::WindowOpened(CWindowUIManager&) {
    if (!IsEnabled()) {
        return;
    }
    Refresh();
}

void CUiInspection::WindowClosed(CWindowUIManager& manager) {
    if (!IsEnabled()) {
        return;
    }
    const ui::WindowHandle window = manager.GetPaintWindow();
    std::erase(State().refreshPosted, window);
    // A window already gone left the description when it was destroyed.
    if (window == ui::WindowHandle::None || !ui::IsWindow(window)) {
        return;
    }
    State().closing = window;
    Refresh();
    State().closing = ui::WindowHandle::None;
}

void CUiInspection::NoteWindowMessage(CWindowUIManager& manager, unsigned message,
                                      std::uintptr_t wParam) {
    if (!IsEnabled()) {
        return;
    }
    if (message == ui::kMsgDestroy) {
        WindowClosed(manager);
    } else if (message == ui::kMsgMove) {
        Refresh();
    } else if (message == ui::kMsgOnScreenChanged) {
        Refresh();
    } else if (message == ui::kMsgShowWindow) {
        State().changingVisibility = {manager.GetPaintWindow(), wParam != 0};
        Refresh();
        State().changingVisibility.reset();
    }
}

void CUiInspection::NoteChange(CWindowUIManager& manager) {
    Inspection& state = State();
    if (state.path.empty() || state.refreshing) {
        return;
    }
    const ui::WindowHandle window = manager.GetPaintWindow();
    if (std::find(state.refreshPosted.begin(), state.refreshPosted.end(), window) !=
        state.refreshPosted.end()) {
        return;
    }
    if (ui::PostMessage(window, WM_APP_INSPECTION_REFRESH, 0, 0)) {
        state.refreshPosted.push_back(window);
        return;
    }
    RefreshNotedChanges(manager);  // no queue to wait on: now, rather than never
}

void CUiInspection::RefreshNotedChanges(CWindowUIManager& manager) {
    Inspection& state = State();
    std::erase(state.refreshPosted, manager.GetPaintWindow());
    if (state.path.empty() || state.refreshing) {
        return;
    }
    state.refreshing = true;
    manager.LayOutPendingNow();
    state.refreshing = false;
    Refresh();
}

void CUiInspection::Refresh() {
    Inspection& state = State();
    if (state.path.empty() || state.refreshing) {
        return;
    }
    const std::vector<CWindowUIManager*> live = CWindowUIManager::GetLiveManagers();
    std::vector<CWindowUIManager*> ordered;
    for (ui::WindowHandle window : ui::GetTopLevelWindows()) {
        if (window == state.closing) {
            continue;
        }
        for (CWindowUIManager* manager : live) {
            if (manager->GetPaintWindow() == window) {
                ordered.push_back(manager);
            }
        }
    }
    // The serial is left out of the comparison, so it grows only with a change.
    // Shown only once the display has mapped the window and it has painted:
    // a click aimed at it then reaches it.
    const auto& changing = state.changingVisibility;
    const WindowVisibility visibility = [&changing, &ordered](ui::WindowHandle window) {
        if (changing && window == changing->first && !changing->second) {
            return false;
        }
        const auto manager = std::find_if(
            ordered.begin(), ordered.end(),
            [window](const CWindowUIManager* m) { return m->GetPaintWindow() == window; });
        return manager != ordered.end() && (*manager)->HasPainted() && ui::IsWindowOnScreen(window);
    };
    std::string body = DescribeWindows(0, ordered, visibility);
    if (state.written && body == state.lastBody) {
        return;
    }
    const std::uint64_t serial = state.serial + 1;
    if (platform::WriteFileAtomically(state.path, DescribeWindows(serial, ordered, visibility))) {
        state.serial = serial;
        state.lastBody = std::move(body);
        state.written = true;
    }
}

}  // namespace SkinUI
