#pragma once
// Routes a notification by type and sender name to a handler of the window
// object. Each window class has a map of entries chained to the map of its
// base class; the first map with a matching entry ends the search. Virtual
// windows (named sub-pumps) get the first chance at records that name them.
// Used on the user-interface thread.
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/Messages.h"
#include "skinui/NotifyUI.h"

namespace SkinUI {

class CNotifyPump;

// Kind 1 calls handler(wParam, lParam); kind 2 calls handler(record).
enum class NotifyHandlerKind { WordParams = 1, Record = 2 };

struct TNotifyMapEntry {
    std::wstring_view sMsgType;
    std::wstring_view sCtrlName;  // empty: any control
    NotifyHandlerKind kind = NotifyHandlerKind::Record;
    void (*pfnRecord)(CNotifyPump& pump, TNotifyMsg& msg) = nullptr;
    void (*pfnWords)(CNotifyPump& pump, platform::ui::WParam wParam,
                     platform::ui::LParam lParam) = nullptr;
};

struct TNotifyMap {
    const TNotifyMap* pBaseMap = nullptr;
    std::span<const TNotifyMapEntry> entries;
};

// Adapts a member function of a pump-derived class to a map entry.
template <class Pump, void (Pump::*Handler)(TNotifyMsg&)>
constexpr TNotifyMapEntry NotifyOnRecord(std::wstring_view type, std::wstring_view control = {}) {
    return TNotifyMapEntry{
        type, control, NotifyHandlerKind::Record,
        [](CNotifyPump& pump, TNotifyMsg& msg) { (static_cast<Pump&>(pump).*Handler)(msg); },
        nullptr};
}
template <class Pump, void (Pump::*Handler)(platform::ui::WParam, platform::ui::LParam)>
constexpr TNotifyMapEntry NotifyOnWords(std::wstring_view type, std::wstring_view control = {}) {
    return TNotifyMapEntry{
        type, control, NotifyHandlerKind::WordParams, nullptr,
        [](CNotifyPump& pump, platform::ui::WParam wParam, platform::ui::LParam lParam) {
            (static_cast<Pump&>(pump).*Handler)(wParam, lParam);
        }};
}

class CNotifyPump {
public:
    CNotifyPump() = default;
    virtual ~CNotifyPump() = default;
    CNotifyPump(const CNotifyPump&) = delete;
    CNotifyPump& operator=(const CNotifyPump&) = delete;

    // A named sub-pump; false when the name is taken.
    bool AddVirtualWnd(std::wstring_view name, CNotifyPump* pump);
    bool RemoveVirtualWnd(std::wstring_view name);
    // Hands the record to the virtual window it names, then to the maps.
    void NotifyPump(TNotifyMsg& msg);
    // The maps only; true when a handler ran.
    bool LoopDispatch(TNotifyMsg& msg);

    virtual const TNotifyMap* GetNotifyMap() const;

    // Empty; the root of every chain.
    static const TNotifyMap kNotifyMap;

private:
    std::map<std::wstring, CNotifyPump*, std::less<>> virtualWnds_;
};

}  // namespace SkinUI
