#pragma once
// Font warming: fontconfig reads its configuration and caches, and pango
// loads the fonts a program will draw with first, on a thread of its own
// from the start of the program, while everything else starts. The first
// thread that draws text waits for the warming to end and takes its fonts
// over; no two threads ever use them at once.

#include <vector>

#include "platform/ui/Font.h"

namespace platform::ui {

// Starts warming `fonts` (once per process; later calls do nothing).
void StartFontWarmup(const std::vector<FontAttributes>& fonts);

}  // namespace platform::ui
