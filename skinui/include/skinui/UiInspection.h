#pragma once
// The inspection file: with QUIBEX_UI_INSPECT=<file> set, a JSON description
// of every open skinned window and its controls (screen rectangles, text,
// visibility, state), rewritten atomically whenever what a window shows
// changes. A window counts as visible once the display has mapped it and it
// has painted; a control's change is written once the message that made it
// is handled, so the file never shows a change half made (a page selected and
// its title buttons not yet updated). Tests, tools and accessibility work
// find controls by name in it. Without the variable every call returns at once and nothing is
// computed. User-interface thread only.

#include <cstdint>

namespace SkinUI {

class CWindowUIManager;

class CUiInspection {
public:
    // The variable is read once per process.
    static bool IsEnabled();
    // A manager's native window joins or leaves the description; the windows
    // described are those of the live managers, front first.
    static void WindowOpened(CWindowUIManager& manager);
    static void WindowClosed(CWindowUIManager& manager);
    // After a layout or a paint: rewrites the file when anything shown changed.
    static void Refresh();
    // A control of the manager's window changed (text, state, visibility,
    // page, focus): a refresh is posted to the window, once however many
    // changes the message being handled makes.
    static void NoteChange(CWindowUIManager& manager);
    // The posted refresh: the pending layout is done and the file rewritten.
    static void RefreshNotedChanges(CWindowUIManager& manager);
    // A message of the manager's window: its move shifts every rectangle,
    // hiding or showing it changes its visibility (the message comes just
    // before the change), its destruction closes it.
    static void NoteWindowMessage(CWindowUIManager& manager, unsigned message,
                                  std::uintptr_t wParam);
};

}  // namespace SkinUI
