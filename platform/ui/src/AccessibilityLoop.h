#pragma once
// The message loop's side of the accessibility bridge: the GLib main
// context's descriptors polled beside the display's, and the tasks the
// bridge's callbacks left for the loop. Everything is a no-op while the
// bridge is not running. User-interface thread only.

#include <poll.h>

#include <cstddef>
#include <vector>

namespace platform::ui::detail {

// Appends the context's descriptors to `fds` and shortens `timeoutMs`
// (-1: none) to its next due time; returns how many it appended.
std::size_t PrepareAccessibilityPoll(std::vector<pollfd>& fds, int& timeoutMs);
// After the poll: `added` descriptors from `first` on carry their results.
void FinishAccessibilityPoll(const pollfd* first, std::size_t added);
// Without waiting: bus work that is ready; with `runTasks`, also the tasks.
void RunAccessibilityWork(bool runTasks);

}  // namespace platform::ui::detail
