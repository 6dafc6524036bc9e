#pragma once
// Message queues: one per thread, made on first use. Posting from any thread
// wakes the owning thread at once. GetMessage delivers, in this order:
// messages sent from other threads (handled inside the call), posted
// messages and input in arrival order, the quit message, paint messages,
// then due timers. Message numbers kMsgUser and above pass through untouched.

#include <cstdint>

#include "platform/ui/Messages.h"

namespace platform::ui {

// 1 for a message, 0 for the quit message, -1 for a bad window filter.
int GetMessage(Message& out, WindowHandle filter = WindowHandle::None, MessageId first = 0,
               MessageId last = 0);
inline constexpr unsigned kPeekNoRemove = 0;
inline constexpr unsigned kPeekRemove = 1;
bool PeekMessage(Message& out, WindowHandle filter, MessageId first, MessageId last,
                 unsigned remove);
// Posts the character messages a key press carries.
bool TranslateMessage(const Message& message);
MessageResult DispatchMessage(const Message& message);

// To WindowHandle::None: a message for the calling thread itself. False when
// the window does not exist.
bool PostMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
// Calls the procedure directly on its own thread; from another thread, waits
// while that thread handles it (handling messages sent to the caller meanwhile).
MessageResult SendMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);

// A timer of the window: kMsgTimer with wParam = id every `milliseconds`.
// Setting an id again restarts it with the new interval. Returns the id, or 0.
std::uintptr_t SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t milliseconds);
bool KillTimer(WindowHandle window, std::uintptr_t id);

std::uint32_t GetTickCount();
std::uint32_t GetMessageTime();  // time of the last message GetMessage/PeekMessage returned

// Dispatches every message that is ready now, paint and due timers
// included, without waiting; returns how many it dispatched. A quit message
// is left in the queue. For tests and tools.
int DispatchPendingMessages();

}  // namespace platform::ui
