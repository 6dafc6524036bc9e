// The native window wrapper: class registration, creation, the class
// procedure, subclassing, showing and closing.
#include "skinui/WindowWnd.h"

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

// The pointer is stored as window user data by ClassWindowProc on NcCreate or by Subclass. It is
// null when neither has run or when the binding has been cleared.
CWindowWnd* ObjectOf(WindowHandle window) {
    return reinterpret_cast<CWindowWnd*>(ui::GetWindowUserData(window));
}

}  // namespace

CWindowWnd::CWindowWnd() = default;

// A subclassed window gets its original procedure back. A created window keeps ClassWindowProc,
// which then finds null user data and falls back to DefWindowProc.
CWindowWnd::~CWindowWnd() {
    // The window must not call into a destroyed object.
    if (m_hWnd != WindowHandle::None && ui::IsWindow(m_hWnd)) {
        if (m_bSubclassed) {
            Unsubclass();
        } else {
            ui::SetWindowUserData(m_hWnd, 0);
        }
    }
}

// An empty name makes Create register a fresh class. An override that returns an existing class
// name makes Create superclass it.
std::wstring_view CWindowWnd::GetSuperClassName() const {
    return {};
}

std::uint32_t CWindowWnd::GetClassStyle() const {
    return 0;
}

bool CWindowWnd::RegisterWindowClass() {
    ui::WindowClass windowClass;
    windowClass.name = GetWindowClassName();
    windowClass.style = GetClassStyle();
    windowClass.procedure = &CWindowWnd::ClassWindowProc;
    windowClass.cursor = ui::CursorShape::Arrow;
    // Any result other than Invalid counts as success, including a class already registered by an
    // earlier window.
    return ui::RegisterWindowClass(windowClass) != ui::RegisterResult::Invalid;
}

// Copies the base class's description and keeps its procedure in m_OldWndProc, where HandleMessage
// forwards to it. The copy is registered under this class name with ClassWindowProc in its place.
// Fails when the base class is unknown.
bool CWindowWnd::RegisterSuperclass() {
    ui::WindowClass base;
    if (!ui::GetWindowClassInfo(GetSuperClassName(), base)) {
        return false;
    }
    m_OldWndProc = base.procedure;
    ui::WindowClass windowClass = base;
    windowClass.name = GetWindowClassName();
    windowClass.procedure = &CWindowWnd::ClassWindowProc;
    return ui::RegisterWindowClass(windowClass) != ui::RegisterResult::Invalid;
}

WindowHandle CWindowWnd::Create(WindowHandle parent, std::wstring_view name, std::uint32_t style,
                                std::uint32_t exStyle, int x, int y, int cx, int cy,
                                std::intptr_t menu) {
    const bool registered =
        GetSuperClassName().empty() ? RegisterWindowClass() : RegisterSuperclass();
    if (!registered) {
        return WindowHandle::None;
    }
    // Passing this as the creation parameter lets ClassWindowProc bind the object on NcCreate,
    // before CreateWindowEx returns. m_hWnd is therefore already set while creation messages
    // arrive, and is then overwritten with the result, which is None on failure.
    m_hWnd = ui::CreateWindowEx(exStyle, GetWindowClassName(), name, style, x, y, cx, cy, parent,
                                menu, this);
    return m_hWnd;
}

WindowHandle CWindowWnd::Subclass(WindowHandle window) {
    // Refuses a handle that is not a window, and an object that is already bound to a window.
    if (!ui::IsWindow(window) || m_hWnd != WindowHandle::None) {
        return WindowHandle::None;
    }
    m_OldWndProc = ui::SetWindowProc(window, &CWindowWnd::SubclassWindowProc);
    ui::SetWindowUserData(window, reinterpret_cast<LParam>(this));
    m_hWnd = window;
    m_bSubclassed = true;
    return m_hWnd;
}

// Does nothing unless Subclass bound a window. If the window is already gone, only the fields are
// reset.
void CWindowWnd::Unsubclass() {
    if (!m_bSubclassed || m_hWnd == WindowHandle::None) {
        return;
    }
    if (ui::IsWindow(m_hWnd)) {
        ui::SetWindowProc(m_hWnd, m_OldWndProc);
        ui::SetWindowUserData(m_hWnd, 0);
    }
    m_OldWndProc = nullptr;
    m_bSubclassed = false;
    m_hWnd = WindowHandle::None;
}

// takeFocus chooses between a normal show and one that does not activate. show false hides the
// window.
void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!ui::IsWindow(m_hWnd)) {
        return;
    }
    ui::ShowWindow(m_hWnd,
                   show ? (takeFocus ? ui::kShowNormal : ui::kShowNoActivate) : ui::kShowHide);
}

MessageResult CWindowWnd::SendMessage(MessageId uMsg, WParam wParam, LParam lParam) {
    return ui::SendMessage(m_hWnd, uMsg, wParam, lParam);
}

bool CWindowWnd::PostMessage(MessageId uMsg, WParam wParam, LParam lParam) {
    return ui::PostMessage(m_hWnd, uMsg, wParam, lParam);
}

// Posting rather than sending lets Close return before the window handles the message. ret travels
// as wParam and becomes the value ShowModal returns.
void CWindowWnd::Close(unsigned ret) {
    if (ui::IsWindow(m_hWnd)) {
        PostMessage(ui::kMsgClose, ret, 0);
    }
}

// Keeps the frame's non-client size, and -1 keeps the current client dimension. A client of
// 800×600 inside an 816×639 frame, with cx 1024 and cy -1, gives a frame of 1040×639.
void CWindowWnd::ResizeClient(int cx, int cy) {
    if (!ui::IsWindow(m_hWnd)) {
        return;
    }
    const ui::Rect client = ui::GetClientRect(m_hWnd);
    const ui::Rect frame = ui::GetWindowRect(m_hWnd);
    const int width = (cx != -1 ? cx : client.width()) + frame.width() - client.width();
    const int height = (cy != -1 ? cy : client.height()) + frame.height() - client.height();
    ui::SetWindowPos(m_hWnd, WindowHandle::None, 0, 0, width, height,
                     ui::kPosNoZOrder | ui::kPosNoMove | ui::kPosNoActivate);
}

// The default handling for derived classes. It forwards to the saved superclass or subclass
// procedure when there is one, and to DefWindowProc otherwise.
MessageResult CWindowWnd::HandleMessage(MessageId uMsg, WParam wParam, LParam lParam) {
    return ui::CallWindowProc(m_OldWndProc != nullptr ? m_OldWndProc : &ui::DefWindowProc, m_hWnd,
                              uMsg, wParam, lParam);
}

void CWindowWnd::OnWindowDestroyed() {}

// Messages before NcCreate, or after the binding is cleared, go to DefWindowProc. On NcDestroy the
// underlying procedure runs first. Then the user data and the fields are cleared, and
// OnWindowDestroyed is called last, so nothing touches the object after that hook returns.
MessageResult CWindowWnd::ClassWindowProc(WindowHandle window, MessageId uMsg, WParam wParam,
                                          LParam lParam) {
    CWindowWnd* self = nullptr;
    if (uMsg == ui::kMsgNcCreate) {
        const auto* params = reinterpret_cast<const ui::CreateParams*>(lParam);
        self = static_cast<CWindowWnd*>(params->createParam);
        self->m_hWnd = window;
        ui::SetWindowUserData(window, reinterpret_cast<LParam>(self));
    } else {
        self = ObjectOf(window);
        if (uMsg == ui::kMsgNcDestroy && self != nullptr) {
            const MessageResult result = ui::CallWindowProc(
                self->m_OldWndProc != nullptr ? self->m_OldWndProc : &ui::DefWindowProc, window,
                uMsg, wParam, lParam);
            ui::SetWindowUserData(window, 0);
            if (self->m_bSubclassed) {
                self->Unsubclass();
            }
            self->m_hWnd = WindowHandle::None;
            self->OnWindowDestroyed();
            return result;
        }
    }
    if (self == nullptr) {
        return ui::DefWindowProc(window, uMsg, wParam, lParam);
    }
    return self->HandleMessage(uMsg, wParam, lParam);
}

// Uses the same NcDestroy order as ClassWindowProc, calling the saved original procedure directly.
// A window whose binding was cleared gets DefWindowProc.
MessageResult CWindowWnd::SubclassWindowProc(WindowHandle window, MessageId uMsg, WParam wParam,
                                             LParam lParam) {
    CWindowWnd* self = ObjectOf(window);
    if (self == nullptr) {
        return ui::DefWindowProc(window, uMsg, wParam, lParam);
    }
    if (uMsg == ui::kMsgNcDestroy) {
        const MessageResult result =
            ui::CallWindowProc(self->m_OldWndProc, window, uMsg, wParam, lParam);
        self->m_bSubclassed = false;
        ui::SetWindowUserData(window, 0);
        self->m_hWnd = WindowHandle::None;
        self->m_OldWndProc = nullptr;
        self->OnWindowDestroyed();
        return result;
    }
    return self->HandleMessage(uMsg, wParam, lParam);
}

}  // namespace SkinUI
