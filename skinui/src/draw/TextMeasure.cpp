/*
 * Measures text with a calculate-only draw on a 1x1 scratch surface and returns the size of the
 * resulting rectangle. Vertical centring and bottom alignment are removed first, and prefix
 * handling is off.
 */
#include "draw/TextMeasure.h"

#include "platform/ui/DeviceContext.h"

namespace SkinUI {

platform::ui::Size MeasureText(const platform::ui::Font& font, std::wstring_view text, int width,
                               unsigned style) {
    // Empty text still takes one line of the font's height.
    if (text.empty()) {
        return platform::ui::Size{0, font.metrics().height};
    }
    platform::ui::Surface scratch(1, 1);
    platform::ui::DeviceContext dc(scratch);
    platform::ui::Rect rc{0, 0, width, 9999};
    dc.drawText(text, rc,
                (style & ~(platform::ui::kTextVCenter | platform::ui::kTextBottom)) |
                    platform::ui::kTextCalcRect | platform::ui::kTextNoPrefix,
                font, platform::ui::Color{});
    return rc.size();
}

}  // namespace SkinUI
