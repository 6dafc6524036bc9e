#pragma once
// Where the keyboard moves the focus in a tree of controls: Tab and
// Shift+Tab through the tab stops, and Alt with a control's shortcut
// character. Reads the tree only; the manager moves the focus.
#include "skinui/ControlUI.h"

namespace SkinUI {

// The first visible, enabled, keyboard-enabled tab stop at or under
// `control` in tree order; null when none.
CControlUI* FirstTabStop(CControlUI* control);

// The tab stop after (or before) `current` under `root`, wrapping around;
// the first (or last) when `current` is no tab stop. Null when there is none.
CControlUI* NextTabStop(CControlUI* root, const CControlUI* current, bool forward);

// The first visible, enabled control under `root` whose shortcut, upper-cased,
// is `wanted`.
CControlUI* FindShortcut(CControlUI* root, wchar_t wanted);

}  // namespace SkinUI
