#pragma once
// Native windows: classes with a class style and a window procedure, top-level
// and child windows, owners, styles, placement, visibility, activation, focus,
// capture, cursors, icons, regions, layered windows, monitors and painting.
// Every window belongs to the thread that created it: call these functions
// from that thread, except PostMessage/SendMessage/IsWindow (any thread).
// The message numbers and flag values are those of Messages.h and Styles.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Region.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Surface.h"

namespace platform::ui {

enum class CursorShape {
    Arrow,
    IBeam,
    Hand,
    Wait,
    SizeAll,
    SizeWestEast,
    SizeNorthSouth,
    SizeNorthWestSouthEast,
    SizeNorthEastSouthWest
};

struct WindowClass {
    std::wstring name;
    std::uint32_t style = 0;  // kClass* bits; kClassDoubleClicks turns presses into double clicks
    WindowProc procedure = nullptr;
    CursorShape cursor = CursorShape::Arrow;
    std::optional<Color> background;  // erased with this colour; none: not erased
};

enum class RegisterResult { Registered, AlreadyExists, Invalid };
[[nodiscard]] RegisterResult RegisterWindowClass(const WindowClass& windowClass);
// False when no class of that name exists (names ignore case).
bool GetWindowClassInfo(std::wstring_view name, WindowClass& out);

// Creates a window. For kStyleChild `parentOrOwner` is the parent, otherwise
// the owner (or none). The creation parameter reaches the procedure inside
// the CreateParams of kMsgNcCreate and kMsgCreate. Messages, in order:
// kMsgGetMinMaxInfo (top-level), kMsgNcCreate, kMsgNcCalcSize, kMsgCreate,
// kMsgSize, kMsgMove, then the show messages when kStyleVisible is set.
// None when the class is unknown or kMsgNcCreate answers 0 / kMsgCreate -1.
WindowHandle CreateWindowEx(std::uint32_t exStyle, std::wstring_view className,
                            std::wstring_view title, std::uint32_t style, int x, int y, int width,
                            int height, WindowHandle parentOrOwner, std::intptr_t menuOrId,
                            void* createParam);
// Owned windows go first; then kMsgDestroy to the window and its children
// (parents first) and kMsgNcDestroy (children first).
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

MessageResult DefWindowProc(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
MessageResult CallWindowProc(WindowProc procedure, WindowHandle window, MessageId message,
                             WParam wParam, LParam lParam);
// Replaces the procedure (subclassing); returns the previous one.
WindowProc SetWindowProc(WindowHandle window, WindowProc procedure);
WindowProc GetWindowProc(WindowHandle window);
LParam SetWindowUserData(WindowHandle window, LParam value);
LParam GetWindowUserData(WindowHandle window);
// Style changes take effect on the screen with SetWindowPos(kPosFrameChanged)
// (caption and frame) or at once (visibility and enablement keep their own calls).
std::uint32_t SetWindowStyle(WindowHandle window, std::uint32_t style);
std::uint32_t GetWindowStyle(WindowHandle window);
std::uint32_t SetWindowExStyle(WindowHandle window, std::uint32_t exStyle);
std::uint32_t GetWindowExStyle(WindowHandle window);
std::intptr_t GetWindowId(WindowHandle window);
std::wstring GetWindowClassName(WindowHandle window);

WindowHandle GetParentWindow(WindowHandle window);             // child windows only
WindowHandle GetOwnerWindow(WindowHandle window);              // top-level windows only
WindowHandle GetRootWindow(WindowHandle window);               // the top-level ancestor (or itself)
bool IsChildWindow(WindowHandle parent, WindowHandle window);  // any depth

bool SetWindowText(WindowHandle window, std::wstring_view text);
std::wstring GetWindowText(WindowHandle window);

// ShowWindow commands.
inline constexpr int kShowHide = 0;
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;
inline constexpr int kShowNoActivate = 4;
inline constexpr int kShowShow = 5;
inline constexpr int kShowMinimize = 6;
inline constexpr int kShowMinNoActive = 7;
inline constexpr int kShowNA = 8;
inline constexpr int kShowRestore = 9;
// Returns whether the window was visible before.
bool ShowWindow(WindowHandle window, int command);
bool IsWindowVisible(WindowHandle window);  // it and all its ancestors
// Visible, not minimised, and mapped by the display (kMsgOnScreenChanged
// tells when that changes).
bool IsWindowOnScreen(WindowHandle window);
// A top-level window of `windowClass` made by another process on this
// display (a second start of a program finding its first): restored when
// minimised and activated through the window manager. False when none.
bool BringOtherProcessWindowToFront(std::wstring_view windowClass);
bool IsIconic(WindowHandle window);
bool IsZoomed(WindowHandle window);

// SetWindowPos flags and insert-after values.
inline constexpr unsigned kPosNoSize = 0x0001;
inline constexpr unsigned kPosNoMove = 0x0002;
inline constexpr unsigned kPosNoZOrder = 0x0004;
inline constexpr unsigned kPosNoRedraw = 0x0008;
inline constexpr unsigned kPosNoActivate = 0x0010;
inline constexpr unsigned kPosFrameChanged = 0x0020;
inline constexpr unsigned kPosShowWindow = 0x0040;
inline constexpr unsigned kPosHideWindow = 0x0080;
inline constexpr WindowHandle kInsertTop = WindowHandle{0};
inline constexpr WindowHandle kInsertBottom = WindowHandle{1};
inline constexpr WindowHandle kInsertTopmost = WindowHandle{~std::uintptr_t{0}};
inline constexpr WindowHandle kInsertNoTopmost = WindowHandle{~std::uintptr_t{1}};
// Positions are screen coordinates for top-level windows and parent client
// coordinates for child windows. Sends kMsgWindowPosChanged, whose default
// processing sends kMsgMove and kMsgSize.
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width,
                  int height, unsigned flags);
bool MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);
Rect GetWindowRect(WindowHandle window);  // screen coordinates
Rect GetClientRect(WindowHandle window);  // (0, 0, width, height)
Point ClientToScreen(WindowHandle window, Point point);
Point ScreenToClient(WindowHandle window, Point point);
// The deepest visible window at a screen point, or none.
WindowHandle WindowFromPoint(Point screen);
// Every top-level window of the process, front first (shown or not).
std::vector<WindowHandle> GetTopLevelWindows();

// Returns whether the window was disabled before. A disabled window gets no
// mouse or keyboard input; disabling the focus window takes the focus away.
bool EnableWindow(WindowHandle window, bool enable);
bool IsWindowEnabled(WindowHandle window);

WindowHandle SetActiveWindow(WindowHandle window);
WindowHandle GetActiveWindow();
bool SetForegroundWindow(WindowHandle window);
WindowHandle GetForegroundWindow();
// Returns the previous focus window; a disabled window does not take focus.
WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();
WindowHandle SetCapture(WindowHandle window);
bool ReleaseCapture();
WindowHandle GetCapture();

// The cursor shown while the pointer is over this thread's windows.
void SetCursor(CursorShape shape);
CursorShape GetCursorShape();
Point GetCursorPos();  // screen coordinates
// kKeyStateDown when the key (a virtual-key code) is down.
std::int16_t GetKeyState(unsigned virtualKey);

// TrackMouseEvent flags; the hover time 0xFFFFFFFF means the default (400 ms).
inline constexpr unsigned kTrackHover = 0x01;
inline constexpr unsigned kTrackLeave = 0x02;
inline constexpr unsigned kTrackCancel = 0x80000000;
inline constexpr std::uint32_t kHoverDefault = 0xFFFFFFFF;
bool TrackMouseEvent(WindowHandle window, unsigned flags, std::uint32_t hoverTime);

// The window region in window coordinates; none removes it. Only the region's
// pixels are shown and receive the mouse.
bool SetWindowRegion(WindowHandle window, std::optional<Region> region, bool redraw);
RegionKind GetWindowRegion(WindowHandle window, Region& out);

// The window icon from 8-bit RGBA pixels (straight alpha).
enum class IconSize { Small = 0, Big = 1 };
bool SetWindowIcon(WindowHandle window, IconSize size, const std::uint8_t* rgba, int width,
                   int height);
// The same from premultiplied pixels (icons from resources: Icon.h).
bool SetWindowIcon(WindowHandle window, IconSize size, const Surface& premultiplied);
// The icon last set, premultiplied; an empty surface when none.
Surface GetWindowIcon(WindowHandle window, IconSize size);

struct MonitorInfo {
    Rect monitor;
    Rect workArea;
};
MonitorInfo GetMonitorInfoForWindow(WindowHandle window);
MonitorInfo GetMonitorInfoForPoint(Point screen);

// Whether layered windows show blended over what lies below them (on X11:
// the server has an ARGB visual and a compositing manager runs). Without
// them a program leaves out what needs translucency, such as drop shadows.
bool LayeredWindowsAvailable();
// Layered windows (kExStyleLayered): the whole window surface is replaced by
// `source` (per-pixel alpha), optionally moving and resizing the window.
bool UpdateLayeredWindow(WindowHandle window, const std::optional<Point>& position,
                         const std::optional<Size>& size, const Surface& source, Point sourceOrigin,
                         BlendFunction blend);
// Whole-window opacity for kExStyleLayered windows that are painted normally.
bool SetLayeredWindowOpacity(WindowHandle window, std::uint8_t alpha);

// Painting. The invalid area collects in client coordinates; kMsgPaint comes
// when a thread has no other messages.
bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase);
bool InvalidateRegion(WindowHandle window, const Region& region, bool erase);
bool ValidateRect(WindowHandle window, const Rect* rect);
bool GetUpdateRect(WindowHandle window, Rect& out);
// Paints the window (and its children) now when anything is invalid.
bool UpdateWindow(WindowHandle window);

struct PaintStruct {
    std::unique_ptr<DeviceContext> dc;
    Rect paintRect;  // client coordinates
    bool erase = false;
};
// Sends kMsgEraseBackground when erasing was asked for; validates the area.
DeviceContext* BeginPaint(WindowHandle window, PaintStruct& paint);
void EndPaint(WindowHandle window, PaintStruct& paint);
// A context for the client area outside painting; what it draws is shown
// when it is released.
std::unique_ptr<DeviceContext> GetDC(WindowHandle window);
void ReleaseDC(WindowHandle window, std::unique_ptr<DeviceContext> dc);

}  // namespace platform::ui
