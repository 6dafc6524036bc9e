// The native single-line edit control.

#include "platform/ui/Edit.h"

#include <algorithm>
#include <cwctype>

#include "EditState.h"
#include "WindowSystem.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace edit {

constexpr Color kEditBackground = Color::rgb(255, 255, 255);
constexpr Color kEditInactiveBackground = Color::rgb(240, 240, 240);
constexpr Color kEditText = Color::rgb(0, 0, 0);
constexpr Color kEditDisabledText = Color::rgb(109, 109, 109);
constexpr Color kSelectionBackground = Color::rgb(0, 120, 215);
constexpr Color kSelectionText = Color::rgb(255, 255, 255);

// Looks up the window record under the system mutex; null when the window has no record.
EditState* StateOf(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r ? static_cast<EditState*>(r->controlState.get()) : nullptr;
}

std::uint32_t Style(WindowHandle window) {
    return GetWindowStyle(window);
}

std::wstring Displayed(const EditState& e) {
    // Each character is replaced by the password character, so the length and caret indices stay
    // the same as the real text.
    return e.passwordChar != 0 ? std::wstring(e.text.size(), e.passwordChar) : e.text;
}

// Pixel width of the first `index` characters of the shown text; 0 for index 0 or below.
int PrefixWidth(const EditState& e, const std::wstring& shown, int index) {
    if (index <= 0) {
        return 0;
    }
    return e.font.measure(std::wstring_view(shown).substr(0, static_cast<size_t>(index))).width;
}

// Where the text starts in client coordinates.
int TextLeft(WindowHandle window, const EditState& e, const std::wstring& shown) {
    Rect client = GetClientRect(window);
    int areaLeft = client.left + e.marginLeft;
    int areaWidth = client.width() - e.marginLeft - e.marginRight;
    int textWidth = PrefixWidth(e, shown, static_cast<int>(shown.size()));
    std::uint32_t style = Style(window);
    // Centre and right alignment apply only while the text fits. Example: area 100 and text 40,
    // centred, start 30 pixels into the area. Longer text is left aligned and shifted by the
    // scroll.
    if (textWidth < areaWidth) {
        if ((style & kEditCenter) != 0) {
            return areaLeft + (areaWidth - textWidth) / 2;
        }
        if ((style & kEditRight) != 0) {
            return areaLeft + areaWidth - textWidth;
        }
    }
    return areaLeft - e.scroll;
}

// Returns the character boundary nearest to x. Ties go to the lower index because the comparison
// is strict.
int IndexAt(WindowHandle window, const EditState& e, int x) {
    std::wstring shown = Displayed(e);
    int left = TextLeft(window, e, shown);
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i <= static_cast<int>(shown.size()); ++i) {
        int d = std::abs(left + PrefixWidth(e, shown, i) - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void KeepCaretVisible(WindowHandle window, EditState& e) {
    std::wstring shown = Displayed(e);
    Rect client = GetClientRect(window);
    int areaWidth = std::max(1, client.width() - e.marginLeft - e.marginRight);
    int textWidth = PrefixWidth(e, shown, static_cast<int>(shown.size()));
    int caretX = PrefixWidth(e, shown, e.caret);
    // Text that fits needs no scroll.
    if (textWidth < areaWidth) {
        e.scroll = 0;
        return;
    }
    // Keeps the caret column within 0..areaWidth - 1 of the visible area. Area 100 with caretX 150
    // and scroll 0 gives scroll 51, so the caret lands at column 99.
    if (caretX - e.scroll > areaWidth - 1) {
        e.scroll = caretX - areaWidth + 1;
    } else if (caretX - e.scroll < 0) {
        e.scroll = caretX;
    }
    // The upper limit leaves one column after the last character for the caret.
    e.scroll = std::clamp(e.scroll, 0, std::max(0, textWidth - areaWidth + 1));
}

// Sends a command message to the parent, or the owner when there is no parent. The control id and
// code go in wparam and the window in lparam; with neither window, nothing is sent.
void Notify(WindowHandle window, unsigned code) {
    WindowHandle parent = GetParentWindow(window);
    if (parent == WindowHandle::None) {
        parent = GetOwnerWindow(window);
    }
    if (parent != WindowHandle::None) {
        Send(parent, kMsgCommand, MakeWParam(static_cast<unsigned>(GetWindowId(window)), code),
             static_cast<LParam>(window));
    }
}

// Marks the text modified and repaints with erase, then sends the update notification before the
// change notification.
void Changed(WindowHandle window, EditState& e) {
    e.modified = true;
    KeepCaretVisible(window, e);
    InvalidateRect(window, nullptr, true);
    Notify(window, kEditNotifyUpdate);
    Notify(window, kEditNotifyChange);
}

bool HasSelection(const EditState& e) {
    return e.caret != e.anchor;
}
int SelectionStart(const EditState& e) {
    return std::min(e.caret, e.anchor);
}
int SelectionEnd(const EditState& e) {
    return std::max(e.caret, e.anchor);
}

// Replaces the selection with `insert`, within the character limit.
bool ReplaceSelection(WindowHandle window, EditState& e, std::wstring insert) {
    int start = SelectionStart(e);
    int end = SelectionEnd(e);
    // Room = limit - length + selected count. Limit 10, text 8 and a 2-character selection give
    // room 4.
    size_t room =
        static_cast<size_t>(std::max(0, e.limit - static_cast<int>(e.text.size()) + (end - start)));
    bool cut = insert.size() > room;
    if (cut) {
        insert.resize(room);
    }
    // When nothing is selected and nothing is left to insert, the text is unchanged and the call
    // returns false.
    if (insert.empty() && start == end) {
        if (cut) {
            Notify(window, kEditNotifyMaxText);
        }
        return false;
    }
    e.text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
    e.caret = e.anchor = start + static_cast<int>(insert.size());
    Changed(window, e);
    // The max-text notification follows the change notifications.
    if (cut) {
        Notify(window, kEditNotifyMaxText);
    }
    return true;
}

void CopySelection(const EditState& e) {
    // Nothing is copied for a password field; any failure to set the clipboard is ignored.
    if (HasSelection(e) && e.passwordChar == 0) {
        (void)SetClipboardText(std::wstring_view(e.text).substr(
            static_cast<size_t>(SelectionStart(e)),
            static_cast<size_t>(SelectionEnd(e) - SelectionStart(e))));
    }
}

bool ReadOnly(WindowHandle window) {
    return (Style(window) & kEditReadOnly) != 0;
}

void Paste(WindowHandle window, EditState& e) {
    if (ReadOnly(window)) {
        return;
    }
    auto text = GetClipboardText();
    if (!text) {
        return;
    }
    // A single line: the text up to its first line break.
    std::wstring line = text->substr(0, text->find_first_of(L"\r\n"));
    // In a number field a paste holding any non-digit is dropped whole.
    if ((Style(window) & kEditNumber) != 0 &&
        !std::all_of(line.begin(), line.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        return;
    }
    ReplaceSelection(window, e, line);
}

bool IsWordChar(wchar_t c) {
    return std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'_' || c > 0x2E80;
}

void MoveCaret(WindowHandle window, EditState& e, int to, bool extend) {
    // Clamped to 0..length. Without extend the anchor follows, which clears the selection.
    e.caret = std::clamp(to, 0, static_cast<int>(e.text.size()));
    if (!extend) {
        e.anchor = e.caret;
    }
    // Shows the caret at once after a move. The repaint does not erase the background.
    e.caretOn = true;
    KeepCaretVisible(window, e);
    InvalidateRect(window, nullptr, false);
}

// Left or right: a selection collapses to its own edge before the caret moves.
void StepCaret(WindowHandle window, EditState& e, int step, bool shift) {
    // Without Shift, left goes to the selection's start and right to its end.
    if (!shift && HasSelection(e)) {
        MoveCaret(window, e, step < 0 ? SelectionStart(e) : SelectionEnd(e), false);
    } else {
        MoveCaret(window, e, e.caret + step, shift);
    }
}

// Delete removes the selection or the character after the caret; with Shift
// it cuts.
void DeleteForward(WindowHandle window, EditState& e, bool shift) {
    if (ReadOnly(window)) {
        return;
    }
    if (shift) {
        CopySelection(e);
    }
    // With no selection, the next character becomes the selection and is then replaced by nothing.
    // At the end of the text nothing changes.
    if (!HasSelection(e) && e.caret < static_cast<int>(e.text.size())) {
        e.anchor = e.caret + 1;
    }
    ReplaceSelection(window, e, L"");
}

// Ctrl+A, C, X and V.
void ControlShortcut(WindowHandle window, EditState& e, unsigned key) {
    switch (key) {
        case 'A':
            // Select all: anchor at 0, caret at the end.
            e.anchor = 0;
            MoveCaret(window, e, static_cast<int>(e.text.size()), true);
            break;
        case 'C':
            CopySelection(e);
            break;
        case 'X':
            // A password is never put on the clipboard, so it is never cut either.
            if (!ReadOnly(window) && e.passwordChar == 0) {
                CopySelection(e);
                ReplaceSelection(window, e, L"");
            }
            break;
        case 'V':
            Paste(window, e);
            break;
        default:
            break;
    }
}

MessageResult KeyDown(WindowHandle window, EditState& e, unsigned key) {
    // A negative key state is treated as the key being held.
    const bool shift = GetKeyState(kKeyShift) < 0;
    const bool control = GetKeyState(kKeyControl) < 0;
    switch (key) {
        case kKeyLeft:
            StepCaret(window, e, -1, shift);
            break;
        case kKeyRight:
            StepCaret(window, e, 1, shift);
            break;
        case kKeyHome:
            MoveCaret(window, e, 0, shift);
            break;
        case kKeyEnd:
            MoveCaret(window, e, static_cast<int>(e.text.size()), shift);
            break;
        case kKeyDelete:
            DeleteForward(window, e, shift);
            break;
        // Shift+Insert pastes and Ctrl+Insert copies.
        case kKeyInsert:
            if (shift) {
                Paste(window, e);
            } else if (control) {
                CopySelection(e);
            }
            break;
        case kKeyReturn:
            // Return changes no text; it only notifies.
            Notify(window, kEditNotifyReturn);
            break;
        default:
            // Letter shortcuts need Control without Shift.
            if (control && !shift) {
                ControlShortcut(window, e, key);
            }
            break;
    }
    return 0;
}

MessageResult Character(WindowHandle window, EditState& e, wchar_t c) {
    if (c == L'\b') {
        if (ReadOnly(window)) {
            return 0;
        }
        // Backspace selects the previous character when nothing is selected, then deletes the
        // selection.
        if (!HasSelection(e) && e.caret > 0) {
            e.anchor = e.caret - 1;
        }
        ReplaceSelection(window, e, L"");
        return 0;
    }
    // Other control characters and DEL are dropped, as is every character in a read-only control.
    if (c < 0x20 || c == 0x7F || ReadOnly(window)) {
        return 0;
    }
    if ((Style(window) & kEditNumber) != 0 && (c < L'0' || c > L'9')) {
        return 0;
    }
    ReplaceSelection(window, e, std::wstring(1, c));
    return 0;
}

void Paint(WindowHandle window, EditState& e) {
    PaintStruct paint;
    // With no context there is nothing to paint.
    DeviceContext* dc = BeginPaint(window, paint);
    if (dc == nullptr) {
        return;
    }
    const bool enabled = IsWindowEnabled(window);
    // Disabled or read-only controls get the grey background and ask the parent for the static
    // colour instead of the edit one.
    const bool inactive = !enabled || ReadOnly(window);
    dc->setTextColor(enabled ? kEditText : kEditDisabledText);
    dc->setBackgroundColor(inactive ? kEditInactiveBackground : kEditBackground);
    dc->setBackgroundMode(BackgroundMode::Opaque);
    WindowHandle parent = GetParentWindow(window);
    MessageResult brush = 0;
    if (parent != WindowHandle::None) {
        // A non-zero reply is used as a pointer to the parent's Brush for the background.
        brush = Send(parent, inactive ? kMsgCtlColorStatic : kMsgCtlColorEdit,
                     reinterpret_cast<WParam>(dc), static_cast<LParam>(window));
    }
    Rect client = GetClientRect(window);
    if (brush != 0) {
        dc->fillRect(client, *reinterpret_cast<const Brush*>(brush));
    } else {
        dc->fillRect(client, dc->backgroundColor());
    }
    const Color textColor = dc->textColor();
    std::wstring shown = Displayed(e);
    Rect area{client.left + e.marginLeft, client.top, client.right - e.marginRight, client.bottom};
    int left = TextLeft(window, e, shown);
    int lineHeight = e.font.metrics().height;
    // Centres the single line vertically in the client area.
    int top = area.top + (area.height() - lineHeight) / 2;
    int textWidth = PrefixWidth(e, shown, static_cast<int>(shown.size()));
    // The saved state is restored below, which undoes both clip narrowings and the transparent
    // background mode.
    int saved = dc->save();
    dc->intersectClipRect(area);
    constexpr unsigned kFlags = kTextSingleLine | kTextNoPrefix | kTextNoClip;
    Rect textRect{left, top, left + textWidth + 1, top + lineHeight};
    // Transparent so the text does not repaint the background already filled.
    dc->setBackgroundMode(BackgroundMode::Transparent);
    dc->drawText(shown, textRect, kFlags, e.font, textColor);
    // The selection shows when focused or with the no-hide-selection style. It is filled, then the
    // text is drawn again in the selection colour, clipped to the highlight.
    if (HasSelection(e) && (e.focused || (Style(window) & kEditNoHideSelection) != 0)) {
        int x0 = left + PrefixWidth(e, shown, SelectionStart(e));
        int x1 = left + PrefixWidth(e, shown, SelectionEnd(e));
        Rect highlight{x0, top, x1, top + lineHeight};
        dc->fillRect(highlight, kSelectionBackground);
        dc->intersectClipRect(highlight);
        Rect again = textRect;
        dc->drawText(shown, again, kFlags, e.font, kSelectionText);
    }
    dc->restore(saved);
    if (e.focused && e.caretOn) {
        int x = left + PrefixWidth(e, shown, e.caret);
        // Keeps the one-pixel caret inside the text area, even when the area is narrower than one
        // pixel.
        x = std::clamp(x, area.left, std::max(area.left, area.right - 1));
        dc->fillRect(Rect{x, top, x + 1, top + lineHeight}, textColor);
    }
    EndPaint(window, paint);
}

}  // namespace edit

}  // namespace platform::ui
