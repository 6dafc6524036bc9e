/*
 * Pixel helpers for tests that render controls into a Surface. NearColour compares two 32-bit
 * colours channel by channel within a tolerance. CountNear counts the pixels of a half-open area
 * that are close to a colour. InkOf bounds every pixel that differs in any way from a background
 * colour.
 */
#pragma once
// Helpers for pixel checks of rendered controls.
#include <cstdint>
#include <cstdlib>

#include "platform/ui/Geometry.h"
#include "platform/ui/Surface.h"

namespace quibex::test {

// All four 8-bit channels, taken at shifts 0, 8, 16 and 24, must each be within `tolerance`. For
// example, 0xFF808080 against 0xFF7C8080 differs by 4 in one channel, so it passes at tolerance 8
// and fails at tolerance 3.
inline bool NearColour(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            return false;
        }
    }
    return true;
}

// Pixels of `area` within `tolerance` of `colour`.
inline int CountNear(const platform::ui::Surface& s, const platform::ui::Rect& area,
                     std::uint32_t colour, int tolerance = 24) {
    int count = 0;
    // The area is half-open: `right` and `bottom` are not counted, so an area of {0,0,2,2}
    // examines four pixels.
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            count += NearColour(s.pixel(x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return count;
}

// The smallest rectangle holding every pixel that differs from `background`.
inline platform::ui::Rect InkOf(const platform::ui::Surface& s, std::uint32_t background) {
    // The bounds start inverted so that the first differing pixel sets all four sides. If no pixel
    // differs, `left` stays above `right`. The comparison is exact, so one level of anti-aliasing
    // counts as ink.
    platform::ui::Rect ink{s.width(), s.height(), 0, 0};
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            if (s.pixel(x, y) != background) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                // The `+1` keeps `right` and `bottom` exclusive, like the Rects the tests compare
                // against.
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
    }
    return ink;
}

}  // namespace quibex::test
