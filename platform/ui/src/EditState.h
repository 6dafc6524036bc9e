#pragma once
// The native edit's state and the operations its message handlers share
// (EditProc.cpp answers the messages; Edit.cpp edits, measures and paints).
// Called on the window's thread, with the system lock not held.

#include <cstdint>
#include <string>

#include "platform/ui/Edit.h"
#include "platform/ui/Font.h"
#include "platform/ui/Messages.h"

namespace platform::ui::edit {

inline constexpr std::uintptr_t kCaretTimer = 0xCA7;
inline constexpr std::uint32_t kCaretBlinkMs = 530;
inline constexpr wchar_t kDefaultPasswordChar = L'*';

struct EditState {
    std::wstring text;
    int caret = 0;
    int anchor = 0;
    int scroll = 0;  // pixels of text scrolled out on the left
    int limit = kEditDefaultLimit;
    wchar_t passwordChar = 0;
    bool modified = false;
    int marginLeft = 0;
    int marginRight = 0;
    Font font;
    bool focused = false;
    bool caretOn = false;
    bool dragging = false;
};

// The edit's state; null once the window is gone.
EditState* StateOf(WindowHandle window);
std::uint32_t Style(WindowHandle window);

// The character index nearest to a client x coordinate.
int IndexAt(WindowHandle window, const EditState& e, int x);
void KeepCaretVisible(WindowHandle window, EditState& e);
// Sends a notification code to the parent.
void Notify(WindowHandle window, unsigned code);
// Repaints and tells the parent the text changed.
void Changed(WindowHandle window, EditState& e);
int SelectionStart(const EditState& e);
int SelectionEnd(const EditState& e);
bool ReplaceSelection(WindowHandle window, EditState& e, std::wstring insert);
bool IsWordChar(wchar_t c);
void MoveCaret(WindowHandle window, EditState& e, int to, bool extend);
MessageResult KeyDown(WindowHandle window, EditState& e, unsigned key);
MessageResult Character(WindowHandle window, EditState& e, wchar_t c);
void Paint(WindowHandle window, EditState& e);

}  // namespace platform::ui::edit
