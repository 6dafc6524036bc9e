#pragma once
// Notifications waiting for the user-interface thread, and whether the
// deferred-work message is already on its way. Any thread may append; the
// user-interface thread drains. Every operation takes the queue's lock.
#include <deque>
#include <mutex>
#include <optional>

#include "skinui/NotifyUI.h"

namespace SkinUI {

class NotifyQueue {
public:
    // Appends the record, or without `enableRepeat` updates a waiting record
    // of the same sender and type. True when the caller must post the
    // deferred-work message.
    [[nodiscard]] bool Push(const TNotifyMsg& msg, bool enableRepeat);
    // True when the caller must post the deferred-work message (for other
    // deferred work than notifications).
    [[nodiscard]] bool RequestPost();
    // The post failed: the next request posts again.
    void ClearPosted();
    // Starts a drain: later requests post again.
    void BeginDrain();
    std::optional<TNotifyMsg> PopFront();
    void ForgetSender(const CControlUI* sender);
    void Clear();
    std::size_t Size();

private:
    std::mutex mutex_;
    std::deque<TNotifyMsg> items_;
    bool posted_ = false;
};

}  // namespace SkinUI
