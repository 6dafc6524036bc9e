/*
 * Keeps one process-wide record, created on first use, of the shadow window class and of the real
 * windows whose procedure FollowerProc has replaced. Initialize registers the class once; Follow
 * subclasses a window, or only swaps the shadow pointer when the window is already in the table;
 * FollowerProc hands each message to the shadow and then to the replaced procedure; Forget undoes
 * the subclass when it can. An entry with a null shadow keeps forwarding messages until the
 * window's final destroy message removes it.
 */
#include "shadow/ShadowFollower.h"

#include <map>

using namespace platform::ui;

namespace {

// One followed window: the shadow to notify, and the procedure FollowerProc forwards every message
// to.
struct Followed {
    CWndShadow* shadow = nullptr;  // none once the shadow object is gone
    WindowProc previous = nullptr;
};

struct ShadowProcess {
    bool available = false;
    std::uintptr_t instance = 0;
    std::map<WindowHandle, Followed> table;
};

// Never destroyed: a shadow object living in a static may end after it.
ShadowProcess& Process() {
    static ShadowProcess* process = new ShadowProcess;
    return *process;
}

// The shadow never takes activation from the window it follows.
MessageResult ShadowWindowProc(WindowHandle window, MessageId message, WParam wParam,
                               LParam lParam) {
    if (message == kMsgMouseActivate) {
        return kMouseNoActivate;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

bool CWndShadowFollower::Initialize(std::uintptr_t instance) {
    ShadowProcess& process = Process();
    // Repeated calls succeed without registering the class again.
    if (process.available) {
        return true;
    }
    if (!LayeredWindowsAvailable()) {
        return false;
    }
    WindowClass shadowClass;
    shadowClass.name = kClassName;
    shadowClass.style = kClassHorizontalRedraw | kClassVerticalRedraw;
    shadowClass.procedure = &ShadowWindowProc;
    shadowClass.cursor = CursorShape::Arrow;
    shadowClass.background = Color::rgb(255, 255, 255);  // the system's window colour
    // Only the Invalid result counts as failure; any other registration result makes the follower
    // available.
    if (RegisterWindowClass(shadowClass) == RegisterResult::Invalid) {
        return false;
    }
    process.instance = instance;
    process.available = true;
    return true;
}

bool CWndShadowFollower::IsAvailable() {
    return Process().available;
}

bool CWndShadowFollower::IsFollowed(WindowHandle parent) {
    const auto& table = Process().table;
    auto it = table.find(parent);
    return it != table.end() && it->second.shadow != nullptr;
}

void CWndShadowFollower::Follow(WindowHandle parent, CWndShadow* shadow) {
    auto& table = Process().table;
    if (auto it = table.find(parent); it != table.end()) {
        // Keeping the saved previous procedure here avoids calling SetWindowProc again, which
        // would record FollowerProc as its own successor.
        it->second.shadow = shadow;  // our procedure is still in the chain
        return;
    }
    WindowProc previous = SetWindowProc(parent, &FollowerProc);
    table[parent] = Followed{shadow, previous};
}

void CWndShadowFollower::Forget(WindowHandle parent, const CWndShadow* shadow) {
    auto& table = Process().table;
    auto it = table.find(parent);
    // An entry now owned by another shadow is left alone, so a stale shadow's Forget cannot undo a
    // newer one.
    if (it == table.end() || it->second.shadow != shadow) {
        return;
    }
    // The old procedure can be put back only while FollowerProc is still the window's current one;
    // if something subclassed after it, restoring would cut that procedure out, so the entry stays
    // with a null shadow and only forwards.
    if (IsWindow(parent) && GetWindowProc(parent) == &FollowerProc) {
        SetWindowProc(parent, it->second.previous);
        table.erase(it);
    } else {
        it->second.shadow = nullptr;
    }
}

MessageResult CWndShadowFollower::FollowerProc(WindowHandle window, MessageId message,
                                               WParam wParam, LParam lParam) {
    auto& table = Process().table;
    auto it = table.find(window);
    if (it == table.end()) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    // Copied before the entry may be erased below, because the final call still needs it.
    const WindowProc previous = it->second.previous;
    if (CWndShadow* shadow = it->second.shadow) {
        shadow->Follow(window, message, wParam, lParam);
    }
    // On the last message a window receives the entry is dropped, so the table never outlives its
    // windows.
    if (message == kMsgNcDestroy) {
        table.erase(window);
    }
    return CallWindowProc(previous, window, message, wParam, lParam);
}
