// The native edit's window procedure: one handler per message.

#include <algorithm>
#include <memory>
#include <optional>

#include "EditState.h"
#include "WindowSystem.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace platform::ui {

using namespace detail;
using namespace edit;

namespace {

// One handler per message the edit answers itself. A handler returns no
// result for a message it leaves to the default window procedure.
using EditResult = std::optional<MessageResult>;
using EditHandler = EditResult (*)(WindowHandle, EditState&, WParam, LParam);

// Paint draws the whole client area, so this message reports itself handled by returning zero.
EditResult OnPaint(WindowHandle window, EditState& e, WParam, LParam) {
    Paint(window, e);
    return 0;
}

// A nonzero result tells the caller the background is already erased, so the default procedure
// never clears it.
EditResult OnEraseBackground(WindowHandle, EditState&, WParam, LParam) {
    return 1;
}

// lParam is a null-terminated wide string, and null sets empty text. The caret, anchor and scroll
// all return to the start because the old indices may lie past the end of the new text.
EditResult OnSetText(WindowHandle window, EditState& e, WParam, LParam lParam) {
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    e.text = text ? std::wstring(text) : std::wstring();
    e.caret = e.anchor = 0;
    e.scroll = 0;
    Changed(window, e);
    // This is cleared after Changed, so text set by message leaves the edit unmodified.
    e.modified = false;
    return 1;
}

EditResult OnGetTextLength(WindowHandle, EditState& e, WParam, LParam) {
    return static_cast<MessageResult>(e.text.size());
}

// wParam is the buffer's capacity in characters, including the terminator. For the text "hello"
// with a capacity of 3, n is 2, the buffer receives "he" and a terminator, and the result is 2. A
// null buffer or zero capacity copies nothing.
EditResult OnGetText(WindowHandle, EditState& e, WParam wParam, LParam lParam) {
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    if (buffer == nullptr || wParam == 0) {
        return 0;
    }
    size_t n = std::min<size_t>(e.text.size(), wParam - 1);
    std::copy_n(e.text.data(), n, buffer);
    buffer[n] = L'\0';
    return static_cast<MessageResult>(n);
}

// wParam points at a Font, which is copied into the state; a null wParam restores a
// default-constructed Font. A nonzero lParam asks for an erasing repaint. The caret is rechecked
// because glyph widths change with the font.
EditResult OnSetFont(WindowHandle window, EditState& e, WParam wParam, LParam lParam) {
    if (const auto* font = reinterpret_cast<const Font*>(wParam)) {
        e.font = *font;
    } else {
        e.font = Font();
    }
    KeepCaretVisible(window, e);
    if (lParam != 0) {
        InvalidateRect(window, nullptr, true);
    }
    return 0;
}

// The result is the address of the state's own font, so it is only usable while this edit's state
// lives.
EditResult OnGetFont(WindowHandle, EditState& e, WParam, LParam) {
    return reinterpret_cast<MessageResult>(&e.font);
}

// Both out-pointers are optional. The result also packs start and end into one value, with start
// in the low half and end in the high half.
EditResult OnGetSelection(WindowHandle, EditState& e, WParam wParam, LParam lParam) {
    auto start = static_cast<unsigned>(SelectionStart(e));
    auto end = static_cast<unsigned>(SelectionEnd(e));
    if (wParam != 0) {
        *reinterpret_cast<std::uint32_t*>(wParam) = start;
    }
    if (lParam != 0) {
        *reinterpret_cast<std::uint32_t*>(lParam) = end;
    }
    return static_cast<MessageResult>(MakeWParam(start, end));
}

// A start of -1 collapses the selection onto the caret. Otherwise an end below zero or past the
// text becomes the text length, and start is clamped into range. For example, with 5 characters,
// start 2 and end -1 give anchor 2 and caret 5, which selects to the end. The anchor takes start
// and the caret takes end, so the caret sits at the second index.
EditResult OnSetSelection(WindowHandle window, EditState& e, WParam wParam, LParam lParam) {
    const int length = static_cast<int>(e.text.size());
    auto start = static_cast<std::intptr_t>(wParam);
    auto end = static_cast<std::intptr_t>(lParam);
    if (start == -1) {
        e.anchor = e.caret;
    } else {
        if (end < 0 || end > length) {
            end = length;
        }
        start = std::clamp<std::intptr_t>(start, 0, length);
        e.anchor = static_cast<int>(start);
        e.caret = static_cast<int>(end);
    }
    KeepCaretVisible(window, e);
    InvalidateRect(window, nullptr, false);
    return 0;
}

// A null lParam replaces the selection with nothing, which deletes it.
EditResult OnReplaceSelection(WindowHandle window, EditState& e, WParam, LParam lParam) {
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    ReplaceSelection(window, e, text ? std::wstring(text) : std::wstring());
    return 0;
}

// Zero restores the default limit. Larger values are capped so they fit in an int.
EditResult OnLimitText(WindowHandle, EditState& e, WParam wParam, LParam) {
    e.limit =
        wParam == 0 ? kEditDefaultLimit : static_cast<int>(std::min<WParam>(wParam, 0x7FFFFFFE));
    return 0;
}

EditResult OnGetLimitText(WindowHandle, EditState& e, WParam, LParam) {
    return e.limit;
}

// A zero character also clears the password style; any other character sets it. The repaint is
// needed because the displayed glyphs change.
EditResult OnSetPasswordChar(WindowHandle window, EditState& e, WParam wParam, LParam) {
    e.passwordChar = static_cast<wchar_t>(wParam);
    if (wParam == 0) {
        SetWindowStyle(window, Style(window) & ~kEditPassword);
    } else {
        SetWindowStyle(window, Style(window) | kEditPassword);
    }
    InvalidateRect(window, nullptr, true);
    return 0;
}

EditResult OnGetPasswordChar(WindowHandle, EditState& e, WParam, LParam) {
    return e.passwordChar;
}

// wParam nonzero sets the read-only style bit and zero clears it; the state is untouched.
EditResult OnSetReadOnly(WindowHandle window, EditState&, WParam wParam, LParam) {
    SetWindowStyle(
        window, wParam != 0 ? (Style(window) | kEditReadOnly) : (Style(window) & ~kEditReadOnly));
    InvalidateRect(window, nullptr, true);
    return 1;
}

EditResult OnGetModify(WindowHandle, EditState& e, WParam, LParam) {
    return e.modified ? 1 : 0;
}

EditResult OnSetModify(WindowHandle, EditState& e, WParam wParam, LParam) {
    e.modified = wParam != 0;
    return 0;
}

// wParam is a mask choosing which margins to set. The left margin comes from lParam's low word and
// the right from its high word, and an unselected margin keeps its value.
EditResult OnSetMargins(WindowHandle window, EditState& e, WParam wParam, LParam lParam) {
    if ((wParam & kEditMarginLeft) != 0) {
        e.marginLeft = static_cast<int>(LowWord(static_cast<std::uintptr_t>(lParam)));
    }
    if ((wParam & kEditMarginRight) != 0) {
        e.marginRight = static_cast<int>(HighWord(static_cast<std::uintptr_t>(lParam)));
    }
    InvalidateRect(window, nullptr, true);
    return 0;
}

EditResult OnKeyDown(WindowHandle window, EditState& e, WParam wParam, LParam) {
    return KeyDown(window, e, static_cast<unsigned>(wParam));
}

EditResult OnChar(WindowHandle window, EditState& e, WParam wParam, LParam) {
    return Character(window, e, static_cast<wchar_t>(wParam));
}

// The state parameter is ignored because SetFocus can send focus and activation messages whose
// handlers may destroy this window. The state is therefore looked up again afterwards.
EditResult OnLButtonDown(WindowHandle window, EditState&, WParam wParam, LParam lParam) {
    if (GetFocus() != window) {
        SetFocus(window);
    }
    // Taking the focus runs handlers that may have destroyed the edit.
    EditState* e = StateOf(window);
    if (e == nullptr) {
        return 0;
    }
    // Capturing keeps mouse moves arriving while the pointer leaves the edit during a drag. With
    // Shift held, the click extends the existing selection instead of collapsing it.
    SetCapture(window);
    e->dragging = true;
    int index = IndexAt(window, *e, PointFromLParam(lParam).x);
    MoveCaret(window, *e, index, (wParam & kMouseKeyShift) != 0);
    return 0;
}

EditResult OnMouseMove(WindowHandle window, EditState& e, WParam, LParam lParam) {
    // Moves only extend the selection while this edit both started a drag and still holds the
    // capture.
    if (e.dragging && GetCapture() == window) {
        MoveCaret(window, e, IndexAt(window, e, PointFromLParam(lParam).x), true);
    }
    return 0;
}

EditResult OnLButtonUp(WindowHandle window, EditState& e, WParam, LParam) {
    // Capture is released only if this window still owns it, so another window's capture taken
    // meanwhile survives.
    if (e.dragging) {
        e.dragging = false;
        if (GetCapture() == window) {
            ReleaseCapture();
        }
    }
    return 0;
}

// The handler scans outward from the clicked index while IsWordChar accepts each character. For
// "ab cd" clicked at 4, with the space rejected, start stops at 3 and end reaches 5. Setting the
// anchor before the extending MoveCaret selects exactly that span.
EditResult OnLButtonDoubleClick(WindowHandle window, EditState& e, WParam, LParam lParam) {
    int index = IndexAt(window, e, PointFromLParam(lParam).x);
    int start = index;
    int end = index;
    const int length = static_cast<int>(e.text.size());
    while (start > 0 && IsWordChar(e.text[static_cast<size_t>(start - 1)])) {
        --start;
    }
    while (end < length && IsWordChar(e.text[static_cast<size_t>(end)])) {
        ++end;
    }
    e.anchor = start;
    MoveCaret(window, e, end, true);
    return 0;
}

// caretOn starts true so the caret shows at once; the timer then toggles it.
EditResult OnSetFocus(WindowHandle window, EditState& e, WParam, LParam) {
    e.focused = true;
    e.caretOn = true;
    SetTimer(window, kCaretTimer, kCaretBlinkMs);
    InvalidateRect(window, nullptr, false);
    Notify(window, kEditNotifySetFocus);
    return 0;
}

// Dragging ends here, but the capture is left to OnLButtonUp or whoever takes it next.
EditResult OnKillFocus(WindowHandle window, EditState& e, WParam, LParam) {
    e.focused = false;
    e.dragging = false;
    KillTimer(window, kCaretTimer);
    InvalidateRect(window, nullptr, false);
    Notify(window, kEditNotifyKillFocus);
    return 0;
}

EditResult OnTimer(WindowHandle window, EditState& e, WParam wParam, LParam) {
    // Timers other than the caret's go to the default window procedure.
    if (wParam != kCaretTimer) {
        return std::nullopt;
    }
    e.caretOn = !e.caretOn;
    InvalidateRect(window, nullptr, false);
    return 0;
}

EditResult OnEnable(WindowHandle window, EditState&, WParam, LParam) {
    InvalidateRect(window, nullptr, true);
    return 0;
}

EditResult OnSize(WindowHandle window, EditState& e, WParam, LParam) {
    KeepCaretVisible(window, e);
    return 0;
}

// This entry maps one message identifier to its handler.
struct EditMessage {
    MessageId message;
    EditHandler handler;
};

// The table is scanned linearly and the first entry with a matching message wins. Messages not
// listed go to the default procedure.
const EditMessage kEditMessages[] = {
    {kMsgPaint, &OnPaint},
    {kMsgEraseBackground, &OnEraseBackground},
    {kMsgSetText, &OnSetText},
    {kMsgGetTextLength, &OnGetTextLength},
    {kMsgGetText, &OnGetText},
    {kMsgSetFont, &OnSetFont},
    {kMsgGetFont, &OnGetFont},
    {kEditGetSelection, &OnGetSelection},
    {kEditSetSelection, &OnSetSelection},
    {kEditReplaceSelection, &OnReplaceSelection},
    {kEditLimitText, &OnLimitText},
    {kEditGetLimitText, &OnGetLimitText},
    {kEditSetPasswordChar, &OnSetPasswordChar},
    {kEditGetPasswordChar, &OnGetPasswordChar},
    {kEditSetReadOnly, &OnSetReadOnly},
    {kEditGetModify, &OnGetModify},
    {kEditSetModify, &OnSetModify},
    {kEditSetMargins, &OnSetMargins},
    {kMsgKeyDown, &OnKeyDown},
    {kMsgChar, &OnChar},
    {kMsgLButtonDown, &OnLButtonDown},
    {kMsgMouseMove, &OnMouseMove},
    {kMsgLButtonUp, &OnLButtonUp},
    {kMsgLButtonDoubleClick, &OnLButtonDoubleClick},
    {kMsgSetFocus, &OnSetFocus},
    {kMsgKillFocus, &OnKillFocus},
    {kMsgTimer, &OnTimer},
    {kMsgEnable, &OnEnable},
    {kMsgSize, &OnSize},
};

// The state is created before any other message and stored as shared ownership in the window's
// record under the system lock. Initial text comes from the creation parameters' window name. A
// window created with the password style starts with the default password character. If no record
// is found, the state is released on return.
MessageResult OnNcCreate(WindowHandle window, LParam lParam) {
    auto state = std::make_shared<EditState>();
    const auto* params = reinterpret_cast<const CreateParams*>(lParam);
    if (params != nullptr && params->windowName != nullptr) {
        state->text = params->windowName;
    }
    if ((Style(window) & kEditPassword) != 0) {
        state->passwordChar = kDefaultPasswordChar;
    }
    Lock lock(Sys().mutex);
    if (WindowRecord* r = Find(window)) {
        r->controlState = state;
    }
    return 1;
}

// Messages arriving when there is no state go straight to the default procedure.
MessageResult EditProc(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    if (message == kMsgNcCreate) {
        return OnNcCreate(window, lParam);
    }
    EditState* e = StateOf(window);
    if (e == nullptr) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    for (const EditMessage& entry : kEditMessages) {
        if (entry.message == message) {
            // A handler that returns no result breaks out of the loop, so the message still
            // reaches DefWindowProc.
            if (EditResult result = entry.handler(window, *e, wParam, lParam)) {
                return *result;
            }
            break;
        }
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

namespace detail {

// The class asks for double-click messages, which OnLButtonDoubleClick relies on, and shows the
// I-beam cursor. A failed registration is ignored.
void RegisterEditClass() {
    WindowClass editClass;
    editClass.name = kEditClassName;
    editClass.style = kClassDoubleClicks;
    editClass.procedure = &EditProc;
    editClass.cursor = CursorShape::IBeam;
    (void)RegisterWindowClass(editClass);
}

}  // namespace detail

}  // namespace platform::ui
