#pragma once
// A native window owned by an object: registers its window class (or a
// superclass of an existing one), creates the window with the object as the
// creation parameter and forwards every message to HandleMessage. After the
// final message the handle is cleared and OnWindowDestroyed runs; the object
// itself belongs to whoever made it. Used on the thread that created it.
#include <cstdint>
#include <string_view>

#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"

namespace SkinUI {

using platform::ui::LParam;
using platform::ui::MessageId;
using platform::ui::MessageResult;
using platform::ui::WindowHandle;
using platform::ui::WParam;

// Results of modal windows.
inline constexpr unsigned IDOK = 1;
inline constexpr unsigned IDCANCEL = 2;

class CWindowWnd {
public:
    CWindowWnd();
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    WindowHandle GetHWND() const { return m_hWnd; }

    // Registers the class named by GetWindowClassName (a superclass when
    // GetSuperClassName names one); an existing class counts as success.
    bool RegisterWindowClass();
    bool RegisterSuperclass();
    // None when the class cannot be registered or the window not made.
    WindowHandle Create(WindowHandle parent, std::wstring_view name, std::uint32_t style,
                        std::uint32_t exStyle, int x = platform::ui::kUseDefault,
                        int y = platform::ui::kUseDefault, int cx = platform::ui::kUseDefault,
                        int cy = platform::ui::kUseDefault, std::intptr_t menu = 0);
    // Takes over an existing window's procedure; Unsubclass gives it back.
    WindowHandle Subclass(WindowHandle window);
    void Unsubclass();

    void ShowWindow(bool show = true, bool takeFocus = true);
    // Shows the window, disables its owner and runs the thread's messages
    // until the window is gone; returns the code given to Close.
    unsigned ShowModal();
    // Posts the close message with the code as wParam.
    void Close(unsigned ret = IDOK);
    // Over the owner, kept inside the work area.
    void CenterWindow();
    // The icon resource at the large and small icon sizes.
    void SetIcon(unsigned resourceId);

    MessageResult SendMessage(MessageId uMsg, WParam wParam = 0, LParam lParam = 0);
    bool PostMessage(MessageId uMsg, WParam wParam = 0, LParam lParam = 0);
    void ResizeClient(int cx = -1, int cy = -1);

protected:
    virtual std::wstring_view GetWindowClassName() const = 0;
    // Empty: no superclass.
    virtual std::wstring_view GetSuperClassName() const;
    virtual std::uint32_t GetClassStyle() const;
    virtual MessageResult HandleMessage(MessageId uMsg, WParam wParam, LParam lParam);
    // After the last message; the handle is already cleared.
    virtual void OnWindowDestroyed();

    static MessageResult ClassWindowProc(WindowHandle window, MessageId uMsg, WParam wParam,
                                         LParam lParam);
    static MessageResult SubclassWindowProc(WindowHandle window, MessageId uMsg, WParam wParam,
                                            LParam lParam);

    WindowHandle m_hWnd = WindowHandle::None;
    platform::ui::WindowProc m_OldWndProc = nullptr;
    bool m_bSubclassed = false;
};

}  // namespace SkinUI
