// The system message box, drawn with the window system's own windows.

#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Ui.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// Pixel sizes for LayOut. The text column is never narrower than 160 or wider than 480, so short
// text still gets a usable box and long text wraps.
constexpr int kMargin = 20;
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kMinTextWidth = 160;
constexpr int kMaxTextWidth = 480;
constexpr int kFontPixels = 14;
const Color kBackground = Color::rgb(0xF4, 0xF6, 0xF9);
const Color kButtonFace = Color::rgb(0xE8, 0xEC, 0xF1);
const Color kButtonBorder = Color::rgb(0x8A, 0x96, 0xA6);
const Color kTextColor = Color::rgb(0x20, 0x20, 0x20);
const Color kErrorRed = Color::rgb(0xD9, 0x30, 0x25);
constexpr wchar_t kOkText[] = L"确定";

// Lives on MessageBox's stack; its address is the window's create parameter, and MessageBox
// destroys the window before returning, so the pointer BoxProc reads never outlives it. The rects
// are client coordinates filled in by LayOut.
struct BoxState {
    std::wstring text;
    bool errorIcon = false;
    Rect textRect;
    Rect iconRect;
    Rect buttonRect;
    bool answered = false;
};

BoxState* StateOf(WindowHandle window) {
    return reinterpret_cast<BoxState*>(GetWindowUserData(window));
}

// Built on first use and shared by LayOut and Paint, so text is measured in the same font it is
// drawn in.
const Font& BoxFont() {
    static const Font font(FontAttributes{L"微软雅黑", kFontPixels});
    return font;
}

void Paint(WindowHandle window, const BoxState& box) {
    PaintStruct paint;
    DeviceContext* dc = BeginPaint(window, paint);
    if (dc == nullptr) {
        return;
    }
    const Rect client = GetClientRect(window);
    dc->fillRect(client, kBackground);
    if (box.errorIcon) {
        // Corners as large as the icon round the square into a disc; the cross is inset 10 pixels
        // per side, leaving a 12-pixel square for the two 3-pixel white diagonals.
        dc->drawRoundRect(box.iconRect, kIconSize, kIconSize, Pen{kErrorRed, 1}, kErrorRed);
        const Rect cross = box.iconRect.inflatedBy(-10, -10);
        const Pen white{Color::rgb(255, 255, 255), 3};
        dc->drawLine(cross.topLeft(), Point{cross.right, cross.bottom}, white);
        dc->drawLine(Point{cross.right, cross.top}, Point{cross.left, cross.bottom}, white);
    }
    Rect textRect = box.textRect;
    dc->drawText(box.text, textRect, kTextLeft | kTextWordBreak | kTextNoPrefix, BoxFont(),
                 kTextColor);
    dc->drawRect(box.buttonRect, Pen{kButtonBorder, 1}, kButtonFace);
    Rect buttonText = box.buttonRect;
    dc->drawText(kOkText, buttonText, kTextCenter | kTextVCenter | kTextSingleLine, BoxFont(),
                 kTextColor);
    EndPaint(window, paint);
}

// Every way of answering ends here; destroying the window is what ends the loop in MessageBox,
// which runs while IsWindow(window) holds.
void Answer(WindowHandle window, BoxState& box) {
    box.answered = true;
    DestroyWindow(window);
}

MessageResult BoxProc(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    if (message == kMsgNcCreate) {
        const auto* params = reinterpret_cast<const CreateParams*>(lParam);
        // Storing the BoxState address here lets every later message find the box through StateOf.
        SetWindowUserData(window, reinterpret_cast<LParam>(params->createParam));
        return DefWindowProc(window, message, wParam, lParam);
    }
    BoxState* box = StateOf(window);
    if (box == nullptr) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    switch (message) {
        case kMsgPaint:
            Paint(window, *box);
            return 0;
        case kMsgLButtonUp:
            if (box->buttonRect.contains(PointFromLParam(lParam))) {
                Answer(window, *box);
            }
            return 0;
        case kMsgKeyDown:
            if (wParam == kKeyReturn || wParam == kKeyEscape || wParam == kKeySpace) {
                Answer(window, *box);
            }
            return 0;
        case kMsgClose:
            Answer(window, *box);
            return 0;
        case kMsgNcDestroy:
            // Clearing the pointer means no message arriving after destruction can reach the stack
            // BoxState.
            SetWindowUserData(window, 0);
            break;
        default:
            break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

bool RegisterBoxClass() {
    WindowClass boxClass;
    boxClass.name = std::wstring(kMessageBoxClassName);
    boxClass.procedure = &BoxProc;
    boxClass.background = kBackground;
    return RegisterWindowClass(boxClass) != RegisterResult::Invalid;
}

// Places the text, icon and button; returns the client size.
Size LayOut(BoxState& box) {
    // Single-line width picks the column: a 100-pixel line is widened to 160, a 700-pixel one held
    // at 480. The kTextCalcRect pass on a 1x1 scratch surface then gives wrapped's height for that
    // width without drawing into any window.
    Size text = BoxFont().measure(box.text);
    int textWidth = std::clamp(text.width, kMinTextWidth, kMaxTextWidth);
    Surface scratch(1, 1);
    DeviceContext measure(scratch);
    Rect wrapped{0, 0, textWidth, 0};
    measure.drawText(box.text, wrapped, kTextLeft | kTextWordBreak | kTextNoPrefix | kTextCalcRect,
                     BoxFont(), kTextColor);
    const int textHeight = std::max(wrapped.height(), text.height);
    const int iconWidth = box.errorIcon ? kIconSize + kIconGap : 0;
    const int bodyHeight = std::max(textHeight, box.errorIcon ? kIconSize : 0);
    box.iconRect = Rect::fromSize(kMargin, kMargin, kIconSize, kIconSize);
    // Example with the error icon and 17-pixel text in a 160 column: iconWidth 46, bodyHeight 32,
    // text top 20+(32-17)/2=27, width 246, buttonTop 72, button left 246-20-88=138, client height
    // 120.
    box.textRect = Rect::fromSize(kMargin + iconWidth, kMargin + (bodyHeight - textHeight) / 2,
                                  textWidth, textHeight);
    const int width = kMargin * 2 + iconWidth + textWidth;
    const int buttonTop = kMargin + bodyHeight + kMargin;
    box.buttonRect =
        Rect::fromSize(width - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    return Size{width, buttonTop + kButtonHeight + kMargin};
}

// Fallback when no window can be shown: the caption and text go to debug output and, as UTF-8, to
// a flushed stderr, and kIdOk is reported as if answered.
int LogInstead(std::wstring_view text, std::wstring_view caption) {
    const std::wstring line = L"message box: " + std::wstring(caption) + L": " + std::wstring(text);
    OutputDebugText(line + L"\n");
    std::fprintf(stderr, "%s\n", WideToUtf8(line).c_str());
    std::fflush(stderr);
    return kIdOk;
}

}  // namespace

int MessageBox(WindowHandle owner, std::wstring_view text, std::wstring_view caption,
               unsigned type) {
    if (!IsUiInitialized()) {
        UiStartResult started = InitializeUi();
        if (!started.ok) {
            return LogInstead(text, caption);
        }
    }
    if (ActiveBackend() == BackendKind::Headless) {
        return LogInstead(text, caption);
    }
    // Registration is tried once per process; after a failure every later call returns 0 without
    // retrying.
    static const bool registered = RegisterBoxClass();
    if (!registered) {
        return 0;
    }
    BoxState box;
    box.text = std::wstring(text);
    box.errorIcon = (type & 0xF0) == kMessageBoxIconError;
    const Size client = LayOut(box);
    // The box is centred over the owner's window rect when the owner is a window, otherwise over a
    // monitor work area.
    const Rect area = IsWindow(owner) ? GetWindowRect(owner)
                                      : GetMonitorInfoForWindow(WindowHandle::None).workArea;
    const int x = area.left + (area.width() - client.width) / 2;
    const int y = area.top + (area.height() - client.height) / 2;
    WindowHandle window = CreateWindowEx(0, kMessageBoxClassName, caption,
                                         kStylePopup | kStyleCaption | kStyleSysMenu, x, y,
                                         client.width, client.height, owner, 0, &box);
    if (window == WindowHandle::None) {
        return 0;
    }
    // Set only when the owner exists and disabling it returns false; only then is the owner
    // re-enabled and activated afterwards.
    const bool ownerWasEnabled = IsWindow(owner) && !EnableWindow(owner, false);
    ShowWindow(window, kShowNormal);
    SetForegroundWindow(window);
    int quitCode = 0;
    bool quit = false;
    Message message;
    while (IsWindow(window)) {
        const int got = GetMessage(message);
        // A result of 0 means a quit message was taken, with its code in wParam, and it is posted
        // again after cleanup; a negative result just stops the loop.
        if (got <= 0) {
            quit = got == 0;
            quitCode = static_cast<int>(message.wParam);
            break;
        }
        TranslateMessage(message);
        DispatchMessage(message);
    }
    if (ownerWasEnabled) {
        EnableWindow(owner, true);
        SetActiveWindow(owner);
    }
    // The window is still alive here only when the loop ended on GetMessage's result.
    if (IsWindow(window)) {
        DestroyWindow(window);
    }
    if (quit) {
        PostQuitMessage(quitCode);  // for the loop around ours
    }
    return kIdOk;
}

}  // namespace platform::ui
