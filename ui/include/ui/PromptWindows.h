#pragma once
// The message window of one prompt of the installation flow, shown modally
// over the main window: the skin of the prompt's window, and for the two
// generic message boxes its caption and text. Main thread.

#include "flow/FlowDecision.h"
#include "platform/ui/Messages.h"

namespace quibex {

// The window's result: 0 "okBtn", 1 "cancelBtn" or closed without a button, 2 "closebtn".
int ShowPromptWindow(platform::ui::WindowHandle owner, const Prompt& prompt);

}  // namespace quibex
