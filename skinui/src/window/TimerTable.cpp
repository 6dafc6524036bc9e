/*
 * Keeps the timer records of a window's controls in one vector, searched linearly. Find matches an
 * exact control, key and window triple, killed or not. FindRunning maps a firing native id back to
 * its live record. NextNativeId hands out ids that no record holds, and Remove drops records and
 * returns copies to the caller.
 */
#include "window/TimerTable.h"

#include <algorithm>

namespace SkinUI {

TTimerInfo* TimerTable::Find(const CControlUI* control, unsigned key,
                             platform::ui::WindowHandle window) {
    for (TTimerInfo& timer : timers_) {
        if (timer.pSender == control && timer.nLocalID == key && timer.hWnd == window) {
            return &timer;
        }
    }
    return nullptr;
}

const TTimerInfo* TimerTable::FindRunning(platform::ui::WindowHandle window,
                                          std::uintptr_t nativeId) const {
    for (const TTimerInfo& timer : timers_) {
        if (timer.hWnd == window && timer.uWinTimer == nativeId && !timer.bKilled) {
            return &timer;
        }
    }
    return nullptr;
}

bool TimerTable::InUse(std::uintptr_t nativeId) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [nativeId](const TTimerInfo& t) { return t.uWinTimer == nativeId; });
}

// From 4096 the first id is 4097 % 255 = 17, then 18 and so on. After 254 the counter reaches 0,
// which is skipped, so the next id is 1. Each of the 255 residues is tried at most once.
std::uintptr_t TimerTable::NextNativeId() {
    for (std::uintptr_t tries = 0; tries < kIdModulus; ++tries) {
        counter_ = (counter_ + 1) % kIdModulus;
        // 0 is the platform's answer for a timer that did not start.
        if (counter_ != 0 && !InUse(counter_)) {
            return counter_;
        }
    }
    return 0;
}

std::vector<TTimerInfo> TimerTable::Remove(const CControlUI* control) {
    std::vector<TTimerInfo> removed;
    // Matching records are copied out in their original order as they are erased.
    std::erase_if(timers_, [&](const TTimerInfo& t) {
        if (control != nullptr && t.pSender != control) {
            return false;
        }
        removed.push_back(t);
        return true;
    });
    return removed;
}

}  // namespace SkinUI
