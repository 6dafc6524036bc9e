#pragma once
// The timers of one window's controls: which (control, key) owns which
// native timer id. Native ids count on from 4096 modulo 255 (a window's
// first timer gets 17), skipping 0 and every id a record still holds, so a
// wrapped counter never meets a live timer.
#include <cstdint>
#include <vector>

#include "platform/ui/Messages.h"

namespace SkinUI {

class CControlUI;

struct TTimerInfo {
    CControlUI* pSender = nullptr;
    unsigned nLocalID = 0;
    platform::ui::WindowHandle hWnd = platform::ui::WindowHandle::None;
    std::uintptr_t uWinTimer = 0;
    bool bKilled = false;
};

class TimerTable {
public:
    TTimerInfo* Find(const CControlUI* control, unsigned key, platform::ui::WindowHandle window);
    // The running timer with that native id, or null.
    const TTimerInfo* FindRunning(platform::ui::WindowHandle window, std::uintptr_t nativeId) const;
    // The next free native id; 0 when every id is taken.
    std::uintptr_t NextNativeId();
    void Add(const TTimerInfo& timer) { timers_.push_back(timer); }
    // Removes the records of a control (all of them when null), returning them.
    std::vector<TTimerInfo> Remove(const CControlUI* control);
    std::size_t Count() const { return timers_.size(); }

private:
    bool InUse(std::uintptr_t nativeId) const;

    static constexpr std::uintptr_t kFirstCounter = 4096;
    static constexpr std::uintptr_t kIdModulus = 255;

    std::uintptr_t counter_ = kFirstCounter;
    std::vector<TTimerInfo> timers_;
};

}  // namespace SkinUI
