#pragma once
// Work that need not delay the first frame: run from the user-interface
// thread's message loop once the first frame of any window is on the
// screen, in the order given, one at a time. User-interface thread only.

#include <functional>

namespace platform::ui {

// Runs `task` after the first frame; soon from the loop when it is shown already.
void RunAfterFirstPaint(std::function<void()> task);

}  // namespace platform::ui
