#pragma once
// The X11 backend's class, shared by its files: X11Backend.cpp (opening and
// closing the display, reading events), X11Windows.cpp (native windows and
// their pixels), X11Events.cpp (X events into the window system's events),
// X11WindowManager.cpp (what a running window manager is asked or told).
// Used on the user-interface thread only.

// Our headers come before Xlib's, whose macros (None, Bool, Status) would
// otherwise rewrite them.
#include "platform/ui/Backend.h"

// X.h takes the name CursorShape for a macro.
namespace platform::ui {
using UiCursor = CursorShape;
}

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "X11Clipboard.h"

namespace platform::ui::x11 {

inline constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                   ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                                   LeaveWindowMask | StructureNotifyMask | FocusChangeMask;

// Modifier keys and mouse buttons of an X event's state.
InputModifiers ModifiersOf(unsigned state);

// One property of a window, read whole and freed with this object.
class WindowProperty {
public:
    WindowProperty(Display* display, Window window, Atom property, long longs, Atom type);
    ~WindowProperty();
    WindowProperty(const WindowProperty&) = delete;
    WindowProperty& operator=(const WindowProperty&) = delete;

    // The property exists (of the asked type, or with no items).
    bool exists() const { return data_ != nullptr; }
    // The property exists with this format (8, 16 or 32).
    bool has(int format) const { return exists() && format_ == format; }
    unsigned long count() const { return count_; }
    template <typename T>
    const T* items() const {
        return reinterpret_cast<const T*>(data_);
    }

private:
    int format_ = 0;
    unsigned long count_ = 0;
    unsigned char* data_ = nullptr;
};

class X11Backend : public Backend {
public:
    explicit X11Backend(Display* display);
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    const char* name() const override { return "x11"; }
    int eventFd() const override { return ConnectionNumber(display_); }
    void dispatchEvents(BackendEvents& sink) override;
    Rect screenRect() const override;
    bool layeredWindowsAvailable() override;
    std::optional<std::wstring> clipboardText() override { return clipboard_->text(); }
    bool setClipboardText(const std::wstring& text) override { return clipboard_->setText(text); }

    // Native windows (X11Windows.cpp).
    NativeId createWindow(const NativeWindowOptions& options) override;
    void destroyWindow(NativeId native) override;
    void showWindow(NativeId native, bool visible, bool activate) override;
    void setMinimized(NativeId native, bool minimized) override;
    void setGeometry(NativeId native, const Rect& rect) override;
    void setTitle(NativeId native, const std::wstring& title) override;
    void setDecorated(NativeId native, bool decorated) override;
    void setShape(NativeId native, const Region* region) override;
    void setIcons(NativeId native, const std::vector<const Surface*>& icons) override;
    void setOpacity(NativeId native, std::uint8_t alpha) override;
    void setCursor(NativeId native, UiCursor shape) override;
    void present(NativeId native, const Surface& pixels, const Rect& dirty) override;

    // The window manager (X11WindowManager.cpp).
    Rect workArea() const override;
    std::optional<double> resourceDpi() const override;
    void activate(NativeId native) override;
    void restack(const std::vector<NativeId>& frontToBack) override;
    bool beginMove(NativeId native, Point screen) override;
    bool bringForeignWindowToFront(const std::wstring& windowClass) override;

private:
    struct Native {
        Window xid = 0;
        GC gc = nullptr;
        int depth = 24;
        bool argb = false;
        bool unmanaged = false;
        bool mapped = false;
        bool wantFocus = false;
        Rect rect;
        UiCursor cursor = UiCursor::Arrow;
    };

    Atom atom(const char* name) const { return atoms_.at(name); }
    Cursor cursorFor(UiCursor shape);
    Native* find(NativeId id);
    bool hasWindowManager() const;
    bool supports(const char* feature) const;
    // The window manager's frame around a window (the window when none).
    Window frameOf(Window window) const;
    // A client window of class `windowClass` under `parent` whose process is not this one.
    Window findForeign(Window parent, const std::string& windowClass, int depth) const;
    // The phases of createWindow(): the X window itself, then what the window
    // manager and other clients read from it.
    Window createXWindow(Native& w, const NativeWindowOptions& options);
    void describeToWindowManager(Window xid, const NativeWindowOptions& options);
    // One X event into the window system's events (X11Events.cpp).
    void handle(XEvent& event, BackendEvents& sink);
    // The phases of handle() that need the display or the window's record.
    void handleConfigure(Native& w, NativeId id, const XConfigureEvent& event, BackendEvents& sink);
    void handleMap(Native& w, NativeId id, BackendEvents& sink);
    void handleMotion(NativeId id, XEvent& event, BackendEvents& sink);
    void handleClientMessage(NativeId id, const XClientMessageEvent& event, BackendEvents& sink);

    Display* display_;
    int screen_ = 0;
    Window root_ = 0;
    Window helper_ = 0;
    bool hasShape_ = false;
    bool argbFound_ = false;
    XVisualInfo argb_{};
    Colormap argbColormap_ = 0;
    std::unordered_map<std::string, Atom> atoms_;
    // By shape, in the order of CursorShape; 0 until first shown.
    static constexpr std::size_t kCursorShapes = 9;
    Cursor cursors_[kCursorShapes] = {};
    std::unordered_map<NativeId, Native> windows_;
    std::unordered_map<Window, NativeId> byXid_;
    NativeId lastId_ = 0;
    std::unique_ptr<X11Clipboard> clipboard_;
};

}  // namespace platform::ui::x11
