#pragma once
// Window messages: handles, the message record, the message numbers and the
// codes carried in their parameters. The numbers are the ones the installer's
// window code compares, so they keep the values that code was written for.

#include <cstdint>

#include "platform/ui/Geometry.h"

namespace platform::ui {

using MessageId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using MessageResult = std::intptr_t;

// A window; WindowHandle::None is no window. Handles are never reused while
// the process runs, so a stale handle simply names no window.
enum class WindowHandle : std::uintptr_t { None = 0 };

using WindowProc = MessageResult (*)(WindowHandle window, MessageId message, WParam wParam,
                                     LParam lParam);

// One message as a queue delivers it.
struct Message {
    WindowHandle window = WindowHandle::None;
    MessageId message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::uint32_t time = 0;  // tick count in milliseconds when it was made
    Point point;             // cursor position in screen coordinates at that time
    // Characters a key press produces; TranslateMessage turns them into
    // character messages.
    char16_t keyChars[4] = {};
    std::uint8_t keyCharCount = 0;
};

constexpr WParam MakeWParam(unsigned low, unsigned high) {
    return static_cast<WParam>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr LParam MakeLParam(int low, int high) {
    return static_cast<LParam>(
        static_cast<std::int32_t>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                                  ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16)));
}
constexpr unsigned LowWord(std::uintptr_t v) {
    return static_cast<unsigned>(v & 0xFFFFu);
}
constexpr unsigned HighWord(std::uintptr_t v) {
    return static_cast<unsigned>((v >> 16) & 0xFFFFu);
}
// Signed coordinates packed into an lParam by mouse messages.
constexpr Point PointFromLParam(LParam lParam) {
    return Point{static_cast<std::int16_t>(LowWord(static_cast<std::uintptr_t>(lParam))),
                 static_cast<std::int16_t>(HighWord(static_cast<std::uintptr_t>(lParam)))};
}
constexpr LParam LParamFromPoint(Point p) {
    return MakeLParam(p.x, p.y);
}

// Message numbers.
inline constexpr MessageId kMsgNull = 0x0000;
inline constexpr MessageId kMsgCreate = 0x0001;
inline constexpr MessageId kMsgDestroy = 0x0002;
inline constexpr MessageId kMsgMove = 0x0003;
inline constexpr MessageId kMsgSize = 0x0005;
inline constexpr MessageId kMsgActivate = 0x0006;
inline constexpr MessageId kMsgSetFocus = 0x0007;
inline constexpr MessageId kMsgKillFocus = 0x0008;
inline constexpr MessageId kMsgEnable = 0x000A;
inline constexpr MessageId kMsgSetText = 0x000C;
inline constexpr MessageId kMsgGetText = 0x000D;
inline constexpr MessageId kMsgGetTextLength = 0x000E;
inline constexpr MessageId kMsgPaint = 0x000F;
inline constexpr MessageId kMsgClose = 0x0010;
inline constexpr MessageId kMsgQuit = 0x0012;
inline constexpr MessageId kMsgEraseBackground = 0x0014;
inline constexpr MessageId kMsgShowWindow = 0x0018;
inline constexpr MessageId kMsgSetCursor = 0x0020;
inline constexpr MessageId kMsgMouseActivate = 0x0021;
inline constexpr MessageId kMsgGetMinMaxInfo = 0x0024;
inline constexpr MessageId kMsgSetFont = 0x0030;
inline constexpr MessageId kMsgGetFont = 0x0031;
inline constexpr MessageId kMsgWindowPosChanged = 0x0047;
inline constexpr MessageId kMsgNotify = 0x004E;
inline constexpr MessageId kMsgSetIcon = 0x0080;
inline constexpr MessageId kMsgNcCreate = 0x0081;
inline constexpr MessageId kMsgNcDestroy = 0x0082;
inline constexpr MessageId kMsgNcCalcSize = 0x0083;
inline constexpr MessageId kMsgNcHitTest = 0x0084;
inline constexpr MessageId kMsgNcPaint = 0x0085;
inline constexpr MessageId kMsgNcActivate = 0x0086;
inline constexpr MessageId kMsgNcMouseMove = 0x00A0;
inline constexpr MessageId kMsgNcLButtonDown = 0x00A1;
inline constexpr MessageId kMsgNcLButtonUp = 0x00A2;
inline constexpr MessageId kMsgNcLButtonDoubleClick = 0x00A3;
inline constexpr MessageId kMsgNcRButtonDown = 0x00A4;
inline constexpr MessageId kMsgNcRButtonUp = 0x00A5;
inline constexpr MessageId kMsgKeyFirst = 0x0100;
inline constexpr MessageId kMsgKeyDown = 0x0100;
inline constexpr MessageId kMsgKeyUp = 0x0101;
inline constexpr MessageId kMsgChar = 0x0102;
inline constexpr MessageId kMsgSysKeyDown = 0x0104;
inline constexpr MessageId kMsgSysKeyUp = 0x0105;
inline constexpr MessageId kMsgSysChar = 0x0106;
inline constexpr MessageId kMsgKeyLast = 0x0109;
inline constexpr MessageId kMsgCommand = 0x0111;
inline constexpr MessageId kMsgSysCommand = 0x0112;
inline constexpr MessageId kMsgTimer = 0x0113;
inline constexpr MessageId kMsgCtlColorEdit = 0x0133;
inline constexpr MessageId kMsgCtlColorStatic = 0x0138;
inline constexpr MessageId kMsgMouseFirst = 0x0200;
inline constexpr MessageId kMsgMouseMove = 0x0200;
inline constexpr MessageId kMsgLButtonDown = 0x0201;
inline constexpr MessageId kMsgLButtonUp = 0x0202;
inline constexpr MessageId kMsgLButtonDoubleClick = 0x0203;
inline constexpr MessageId kMsgRButtonDown = 0x0204;
inline constexpr MessageId kMsgRButtonUp = 0x0205;
inline constexpr MessageId kMsgRButtonDoubleClick = 0x0206;
inline constexpr MessageId kMsgMButtonDown = 0x0207;
inline constexpr MessageId kMsgMButtonUp = 0x0208;
inline constexpr MessageId kMsgMButtonDoubleClick = 0x0209;
inline constexpr MessageId kMsgMouseWheel = 0x020A;
inline constexpr MessageId kMsgMouseLast = 0x020A;
inline constexpr MessageId kMsgCaptureChanged = 0x0215;
inline constexpr MessageId kMsgEnterSizeMove = 0x0231;
inline constexpr MessageId kMsgExitSizeMove = 0x0232;
inline constexpr MessageId kMsgMouseHover = 0x02A1;
inline constexpr MessageId kMsgMouseLeave = 0x02A3;
inline constexpr MessageId kMsgContextMenu = 0x007B;
// First number free for a window class's own messages, and first number free
// for an application's own messages.
// The layer's own: the display mapped (wParam 1) or unmapped (0) the
// window; posted to top-level windows.
inline constexpr MessageId kMsgOnScreenChanged = 0x03E0;
inline constexpr MessageId kMsgUser = 0x0400;
inline constexpr MessageId kMsgApp = 0x8000;
// Messages from native child windows are reflected back to them at this offset.
inline constexpr MessageId kMsgReflectBase = 0x2000;

// kMsgActivate wParam (low word).
inline constexpr unsigned kActivateInactive = 0;
inline constexpr unsigned kActivateActive = 1;
inline constexpr unsigned kActivateClick = 2;

// kMsgSize wParam.
inline constexpr WParam kSizeRestored = 0;
inline constexpr WParam kSizeMinimized = 1;
inline constexpr WParam kSizeMaximized = 2;

// kMsgSysCommand wParam (the low four bits are ignored).
inline constexpr WParam kSysCommandSize = 0xF000;
inline constexpr WParam kSysCommandMove = 0xF010;
inline constexpr WParam kSysCommandMinimize = 0xF020;
inline constexpr WParam kSysCommandMaximize = 0xF030;
inline constexpr WParam kSysCommandClose = 0xF060;
inline constexpr WParam kSysCommandRestore = 0xF120;

// kMsgNcHitTest answers.
inline constexpr MessageResult kHitError = -2;
inline constexpr MessageResult kHitTransparent = -1;
inline constexpr MessageResult kHitNowhere = 0;
inline constexpr MessageResult kHitClient = 1;
inline constexpr MessageResult kHitCaption = 2;
inline constexpr MessageResult kHitSysMenu = 3;
inline constexpr MessageResult kHitMinButton = 8;
inline constexpr MessageResult kHitMaxButton = 9;
inline constexpr MessageResult kHitLeft = 10;
inline constexpr MessageResult kHitRight = 11;
inline constexpr MessageResult kHitTop = 12;
inline constexpr MessageResult kHitTopLeft = 13;
inline constexpr MessageResult kHitTopRight = 14;
inline constexpr MessageResult kHitBottom = 15;
inline constexpr MessageResult kHitBottomLeft = 16;
inline constexpr MessageResult kHitBottomRight = 17;
inline constexpr MessageResult kHitBorder = 18;
inline constexpr MessageResult kHitClose = 20;

// kMsgMouseActivate answers.
inline constexpr MessageResult kMouseActivate = 1;
inline constexpr MessageResult kMouseActivateAndEat = 2;
inline constexpr MessageResult kMouseNoActivate = 3;
inline constexpr MessageResult kMouseNoActivateAndEat = 4;

// Key-state bits in the wParam of mouse messages.
inline constexpr WParam kMouseKeyLButton = 0x0001;
inline constexpr WParam kMouseKeyRButton = 0x0002;
inline constexpr WParam kMouseKeyShift = 0x0004;
inline constexpr WParam kMouseKeyControl = 0x0008;
inline constexpr WParam kMouseKeyMButton = 0x0010;

// One notch of the wheel.
inline constexpr int kWheelDelta = 120;

// kMsgNcCalcSize, kMsgGetMinMaxInfo and kMsgWindowPosChanged carry pointers to these.
struct NcCalcSizeParams {
    Rect proposed[3];  // [0]: the new window rectangle in, the client rectangle out
};
struct MinMaxInfo {
    Point reserved;
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};
struct WindowPos {
    WindowHandle window = WindowHandle::None;
    WindowHandle insertAfter = WindowHandle::None;
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned flags = 0;
};

// kMsgNotify carries a pointer to this header, which opens a native child
// window's notification record.
struct NotifyHeader {
    WindowHandle from = WindowHandle::None;
    std::uintptr_t idFrom = 0;
    unsigned code = 0;
};

// kMsgNcCreate and kMsgCreate carry a pointer to this.
struct CreateParams {
    void* createParam = nullptr;
    std::intptr_t menuOrId = 0;
    WindowHandle parent = WindowHandle::None;
    int cy = 0, cx = 0, y = 0, x = 0;
    std::uint32_t style = 0;
    const wchar_t* windowName = nullptr;
    const wchar_t* className = nullptr;
    std::uint32_t exStyle = 0;
};

}  // namespace platform::ui
