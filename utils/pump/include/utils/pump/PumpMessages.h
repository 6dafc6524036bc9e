#pragma once
// Dispatching the calling thread's window messages for a short while, from
// the thread that owns the windows (a modal wait that keeps them alive).

#include "platform/ui/Messages.h"

namespace Utils {

// Dispatches messages for about 100 ms, also when none comes (an idle
// window never holds the caller longer). True when the time ran out; false
// when `window` (unless None) no longer exists or a quit message came, which
// is then posted again so the caller's own loop ends too.
bool PumpMessages(platform::ui::WindowHandle window);

}  // namespace Utils
