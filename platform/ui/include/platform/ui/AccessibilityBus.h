#pragma once
// The desktop's accessibility bus (AT-SPI) and the bridge that publishes a
// toolkit's accessible objects on it. The bridge is loaded only when a bus
// is present; its GLib main context is then driven from this thread's
// message loop (its descriptors are polled beside the display's), so a
// screen reader's questions are answered between paints and never hold one
// up. Without a bus nothing is loaded and nothing waits.
// User-interface thread only.

#include <functional>

namespace platform::ui {

// Decided once per process, without waiting on anything that may hang:
// QUIBEX_A11Y=0 or NO_AT_BRIDGE=1 say no, QUIBEX_A11Y=1 says yes; otherwise
// yes when AT_SPI_BUS_ADDRESS names a bus or the accessibility bus launcher
// (org.a11y.Bus) runs on the session bus.
bool AccessibilityBusPresent();

// Loads the bridge, which asks the toolkit for its root object at once, so
// the caller has made that answer first. False (with a line on the debugger
// output) when there is no bus or the bridge cannot be loaded; true when it
// already runs.
bool StartAccessibilityBridge();
// The accessibility toolkit (libatk), whose objects the bridge publishes:
// loaded only when a bus is present, before the objects are made; false
// when there is no bus or no library.
bool LoadAccessibilityToolkit();
// A function of the loaded toolkit by name; null when it has none.
void* AccessibilityToolkitFunction(const char* name);
bool AccessibilityBridgeRunning();

// Runs `task` from the message loop soon, outside the bridge's callbacks:
// an accessible action may open a modal window, whose loop must not run
// inside the bus's dispatching.
void RunFromMessageLoop(std::function<void()> task);

}  // namespace platform::ui
