#pragma once
// Whether a window's texts fit their controls, measured with the window's
// own fonts as they are drawn: a one-line text must fit the width and the
// height of its control's text area; a multi-line label must hold each
// word on one line and all its lines in its height. A translation that is
// longer than the skin was drawn for shows up here instead of as a cut word.
// User-interface thread only, after the window was laid out.

#include <string>
#include <vector>

namespace SkinUI {

class CWindowUIManager;

struct ClippedText {
    std::wstring control;  // its name, or its class when it has none
    std::wstring text;     // as shown
    int needed = 0;        // pixels the text needs (width, or height for lines)
    int available = 0;     // pixels the control gives it
    bool height = false;   // true: the lines are too tall; false: too wide
};

// The shown texts of the shown controls that do not fit; empty when all fit.
// Edits are left out: their contents scroll.
std::vector<ClippedText> FindClippedTexts(CWindowUIManager& manager);

}  // namespace SkinUI
