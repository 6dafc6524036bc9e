/*
 * Finds visible labels whose text does not fit their padded rectangle, and reports each with the
 * size it needs and the size available. Every control under the root is walked, skipping edits and
 * controls not shown. Single-line text is measured once. Wrapped text first has each unbreakable
 * run checked against the width, then its wrapped height checked against the height.
 */
#include "skinui/TextFit.h"

#include <algorithm>

#include "draw/TextMeasure.h"
#include "skinui/ControlFacts.h"
#include "skinui/EditUI.h"
#include "skinui/LabelUI.h"
#include "skinui/WindowUIManager.h"

namespace ui = platform::ui;

namespace SkinUI {

namespace {

// Wide enough that measuring never wraps.
constexpr int kUnbounded = 9999;
// Ideographs, kana, hangul and their punctuation: a line may break at each.
constexpr wchar_t kFirstBreakableScript = 0x2E80;

bool BreaksBetween(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// The runs a line cannot break inside: words between spaces, and no run
// across an ideograph.
std::vector<std::wstring> Unbreakable(const std::wstring& text) {
    std::vector<std::wstring> runs;
    std::wstring run;
    for (const wchar_t c : text) {
        // Whitespace ends a run and is dropped. A character at or above the script start ends a
        // run and forms a run of its own, so ab 漢c gives ab, 漢 and c.
        if (BreaksBetween(c) || c >= kFirstBreakableScript) {
            if (!run.empty()) {
                runs.push_back(run);
                run.clear();
            }
            if (c >= kFirstBreakableScript) {
                runs.emplace_back(1, c);
            }
            continue;
        }
        run.push_back(c);
    }
    if (!run.empty()) {
        runs.push_back(run);
    }
    return runs;
}

void CheckLabel(CWindowUIManager& manager, const CLabelUI& label,
                std::vector<ClippedText>& clipped) {
    const std::wstring text = label.GetShownText();
    if (text.empty()) {
        return;
    }
    const ui::Rect& pos = label.GetPos();
    const ui::Rect& padding = label.GetTextPadding();
    // The available space is the position minus the padding, and may be negative.
    const int width = pos.width() - padding.left - padding.right;
    const int height = pos.height() - padding.top - padding.bottom;
    const ui::Font& font = manager.GetFontInfo(label.GetFont()).hFont;
    const unsigned style = label.GetTextStyle();
    std::wstring name(label.GetName());
    // Unnamed labels are reported by their class.
    if (name.empty()) {
        name = label.GetClass();
    }
    auto report = [&](int needed, int available, bool tall) {
        clipped.push_back(ClippedText{name, text, needed, available, tall});
    };
    if ((style & ui::kTextSingleLine) != 0) {
        const ui::Size size = MeasureText(font, text, kUnbounded, style);
        // Width is checked first, so a single line reports at most one overflow.
        if (size.width > width) {
            report(size.width, width, false);
        } else if (size.height > height) {
            report(size.height, height, true);
        }
        return;
    }
    for (const std::wstring& run : Unbreakable(text)) {
        const int runWidth = MeasureText(font, run, kUnbounded, ui::kTextSingleLine).width;
        if (runWidth > width) {
            report(runWidth, width, false);
            // One overlong run is enough, and the height is not checked after it.
            return;
        }
    }
    // The width is clamped to zero so that measuring never gets a negative width.
    const int linesHeight = MeasureText(font, text, std::max(0, width), style).height;
    if (linesHeight > height) {
        report(linesHeight, height, true);
    }
}

}  // namespace

std::vector<ClippedText> FindClippedTexts(CWindowUIManager& manager) {
    std::vector<ClippedText> clipped;
    if (manager.GetRoot() == nullptr) {
        return clipped;
    }
    WalkControls(*manager.GetRoot(), [&](const CControlUI& control) {
        const auto* label = dynamic_cast<const CLabelUI*>(&control);
        // Only labels that are not edits and are shown get checked; the window handle is not
        // needed for shown.
        if (label == nullptr || dynamic_cast<const CEditUI*>(&control) != nullptr ||
            !DescribeControl(ui::WindowHandle::None, control).shown) {
            return;
        }
        CheckLabel(manager, *label, clipped);
    });
    return clipped;
}

}  // namespace SkinUI
