#pragma once
// The desktop's display scale: how many device pixels one logical pixel of a
// skin takes. Chosen once, in this order: QUIBEX_SCALE (1 to 3); GDK_SCALE
// times GDK_DPI_SCALE (either alone counts, the other as 1); the X resource
// Xft.dpi / 96 from the root window (X11 backend only); 1. A value outside
// 1 to 3, or one that is not a number, is passed over for the next source.
// Read and set on the user-interface thread.

#include <optional>
#include <string_view>

namespace platform::ui {

inline constexpr double kMinDisplayScale = 1.0;
inline constexpr double kMaxDisplayScale = 3.0;
inline constexpr double kReferenceDpi = 96.0;

// The scale in use. Chosen at the first call once the window system runs;
// before that only the environment counts and nothing is started.
double DisplayScale();

// Replaces the chosen scale (a tool's --scale); false, changing nothing,
// outside 1 to 3.
[[nodiscard]] bool SetDisplayScale(double scale);

// A scale written as a decimal number, when it lies in 1 to 3.
std::optional<double> ParseDisplayScale(std::string_view text);

// The choice from the environment and an Xft.dpi value (absent when the
// display has none), without a backend: the rule above as a pure function.
double ChooseDisplayScale(const char* quibexScale, const char* gdkScale, const char* gdkDpiScale,
                          std::optional<double> xftDpi);

}  // namespace platform::ui
