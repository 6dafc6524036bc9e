#pragma once
// File names of numbered frames ("res\anim\%.3d.png" with 7 → "res\anim\007.png").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace SkinUI {

// The longest frame name kept; longer results are cut.
inline constexpr std::size_t kMaxFrameNameLength = 259;

// Formats `pattern` with `frame` as the argument of its one integer
// conversion (d, i, u, x, X or o with flags, width, precision and length
// modifiers; "%%" is a percent sign). Nullopt when the pattern has no
// integer conversion, more than one, or any other conversion: a pattern
// from a skin is never handed to printf.
std::optional<std::wstring> FormatFrameName(std::wstring_view pattern, std::uint32_t frame);

}  // namespace SkinUI
