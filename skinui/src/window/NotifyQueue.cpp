/*
 * Keeps waiting notifications in arrival order under one lock, together with a flag recording that
 * a deferred-work post is pending. Push and RequestPost return true only when the flag goes from
 * clear to set. The drain clears the flag before popping, so records pushed mid-drain ask for a
 * new post.
 */
#include "window/NotifyQueue.h"

#include <utility>

namespace SkinUI {

bool NotifyQueue::Push(const TNotifyMsg& msg, bool enableRepeat) {
    std::lock_guard lock(mutex_);
    bool merged = false;
    if (!enableRepeat) {
        for (TNotifyMsg& waiting : items_) {
            // A merged record keeps its queue position, sender and type. Only its parameters,
            // mouse position and timestamp are replaced by the newest ones.
            if (waiting.pSender == msg.pSender && waiting.sType == msg.sType) {
                waiting.wParam = msg.wParam;
                waiting.lParam = msg.lParam;
                waiting.ptMouse = msg.ptMouse;
                waiting.dwTimestamp = msg.dwTimestamp;
                merged = true;
                break;
            }
        }
    }
    if (!merged) {
        items_.push_back(msg);
    }
    // Only the first request since the last drain posts.
    return !std::exchange(posted_, true);
}

bool NotifyQueue::RequestPost() {
    std::lock_guard lock(mutex_);
    return !std::exchange(posted_, true);
}

void NotifyQueue::ClearPosted() {
    std::lock_guard lock(mutex_);
    posted_ = false;
}

void NotifyQueue::BeginDrain() {
    ClearPosted();
}

std::optional<TNotifyMsg> NotifyQueue::PopFront() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) {
        return std::nullopt;
    }
    TNotifyMsg msg = std::move(items_.front());
    items_.pop_front();
    return msg;
}

void NotifyQueue::ForgetSender(const CControlUI* sender) {
    std::lock_guard lock(mutex_);
    // Removes every waiting record from this sender, so none is delivered after the control is
    // gone.
    std::erase_if(items_, [sender](const TNotifyMsg& m) { return m.pSender == sender; });
}

void NotifyQueue::Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
}

std::size_t NotifyQueue::Size() {
    std::lock_guard lock(mutex_);
    return items_.size();
}

}  // namespace SkinUI
