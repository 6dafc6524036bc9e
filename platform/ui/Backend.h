#pragma once
// The seam between the window system and a display: native top-level
// windows, presenting their pixels, and the events that come back. The
// window system (src/) is the only caller; x11/ and headless/ implement it.
// Called on the user-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Region.h"
#include "platform/ui/Surface.h"
#include "platform/ui/Window.h"

namespace platform::ui {

using NativeId = std::uint64_t;

struct NativeWindowOptions {
    Rect rect;  // screen coordinates
    std::wstring title;
    std::wstring className;      // the window class, for finding it from another process
    bool perPixelAlpha = false;  // layered at creation: a 32-bit ARGB visual
    bool clickThrough = false;   // input passes to what is below
    bool unmanaged = false;      // not placed, framed or focused by a window manager
    bool decorated = false;      // the window manager draws a frame
    NativeId owner = 0;
};

struct InputModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool left = false;  // buttons held before this event
    bool right = false;
    bool middle = false;
};

enum class MouseAction { Move, Press, Release, Wheel, Leave };
enum class MouseButton { None, Left, Right, Middle };

struct MouseEvent {
    NativeId native = 0;
    Point screen;
    MouseAction action = MouseAction::Move;
    MouseButton button = MouseButton::None;
    int wheelDelta = 0;
    InputModifiers modifiers;
    std::uint32_t time = 0;
};

struct KeyEvent {
    NativeId native = 0;
    unsigned virtualKey = 0;
    unsigned scanCode = 0;
    bool extended = false;
    bool down = true;
    InputModifiers modifiers;
    char16_t chars[4] = {};
    std::uint8_t charCount = 0;
    std::uint32_t time = 0;
};

// What a backend reports; implemented by the window system.
class BackendEvents {
public:
    virtual ~BackendEvents() = default;
    virtual void mouse(const MouseEvent& event) = 0;
    virtual void key(const KeyEvent& event) = 0;
    virtual void closeRequested(NativeId native) = 0;
    virtual void configured(NativeId native, const Rect& screenRect) = 0;
    virtual void focusChanged(NativeId native, bool focused) = 0;
    virtual void exposed(NativeId native, const Rect& windowRect) = 0;
    // The display mapped (shows) or unmapped the window; a window manager
    // restoring a minimised window maps it too.
    virtual void mapped(NativeId native, bool onScreen) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    virtual Rect screenRect() const = 0;
    virtual Rect workArea() const = 0;
    // The desktop's font resolution (the X resource Xft.dpi), when it has one.
    virtual std::optional<double> resourceDpi() const = 0;
    // Whether windows with per-pixel alpha show blended over what is below
    // them; without that a layered window would show its transparent pixels
    // as black.
    virtual bool layeredWindowsAvailable() = 0;

    virtual NativeId createWindow(const NativeWindowOptions& options) = 0;
    virtual void destroyWindow(NativeId native) = 0;
    virtual void showWindow(NativeId native, bool visible, bool activate) = 0;
    virtual void setMinimized(NativeId native, bool minimized) = 0;
    virtual void setGeometry(NativeId native, const Rect& screenRect) = 0;
    virtual void setTitle(NativeId native, const std::wstring& title) = 0;
    virtual void setDecorated(NativeId native, bool decorated) = 0;
    virtual void setShape(NativeId native, const Region* region) = 0;
    // Icons as premultiplied surfaces, any number of sizes.
    virtual void setIcons(NativeId native, const std::vector<const Surface*>& icons) = 0;
    virtual void setOpacity(NativeId native, std::uint8_t alpha) = 0;
    virtual void setCursor(NativeId native, CursorShape shape) = 0;
    virtual void activate(NativeId native) = 0;
    // Our top-level windows, front first.
    virtual void restack(const std::vector<NativeId>& frontToBack) = 0;
    // Shows `dirty` (window coordinates) of the window's pixels.
    virtual void present(NativeId native, const Surface& pixels, const Rect& dirty) = 0;
    // Hands a caption drag to the window manager; false when there is none
    // (the window system then moves the window itself).
    virtual bool beginMove(NativeId native, Point screen) = 0;
    // A top-level window of class `windowClass` made by another process of
    // ours on the same display: restored when minimised and activated (by
    // the window manager when one runs). False when there is none.
    virtual bool bringForeignWindowToFront(const std::wstring& windowClass) = 0;

    // A descriptor to wait on for events, or -1.
    virtual int eventFd() const = 0;
    // Reports every pending event; never blocks.
    virtual void dispatchEvents(BackendEvents& sink) = 0;

    virtual std::optional<std::wstring> clipboardText() = 0;
    virtual bool setClipboardText(const std::wstring& text) = 0;
};

// Null with `error` set when no display can be opened.
std::unique_ptr<Backend> CreateX11Backend(std::string& error);
std::unique_ptr<Backend> CreateHeadlessBackend();

}  // namespace platform::ui
