#pragma once

#include <string>

// Waits up to ten seconds for a compositing manager to own the selection of
// screen 0 of `display`; true once one does.
bool WaitForCompositor(const std::string& display);
