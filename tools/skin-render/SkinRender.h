#pragma once
// Builds one window of a skin, lays it out, selects tab pages, paints it
// offscreen and saves the client area as a PNG.
#include <string>

#include "RenderOptions.h"

namespace skin_render {

inline constexpr int kRendered = 0;
inline constexpr int kMarkupError = 1;
inline constexpr int kMissingFile = 2;
inline constexpr int kClippedText = 3;  // --check-fit found texts that do not fit

// One of the codes above; `message` says what went wrong.
int RenderSkinWindow(const RenderOptions& options, std::string& message);

}  // namespace skin_render
