#pragma once
// A colour as 32-bit ARGB (alpha in the high byte), the way skins write them.
// Drawing functions that take an opaque colour ignore the alpha byte.

#include <cstdint>

namespace platform::ui {

struct Color {
    std::uint32_t argb = 0xFF000000;

    static constexpr Color fromArgb(std::uint32_t value) { return Color{value}; }
    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return Color{0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b};
    }
    // A Windows colour reference 0x00BBGGRR, opaque.
    static constexpr Color fromColorRef(std::uint32_t bgr) {
        return rgb(static_cast<std::uint8_t>(bgr & 0xFF), static_cast<std::uint8_t>(bgr >> 8),
                   static_cast<std::uint8_t>(bgr >> 16));
    }
    constexpr std::uint8_t alpha() const { return static_cast<std::uint8_t>(argb >> 24); }
    constexpr std::uint8_t red() const { return static_cast<std::uint8_t>(argb >> 16); }
    constexpr std::uint8_t green() const { return static_cast<std::uint8_t>(argb >> 8); }
    constexpr std::uint8_t blue() const { return static_cast<std::uint8_t>(argb); }
    constexpr Color opaque() const { return Color{argb | 0xFF000000u}; }
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform::ui
