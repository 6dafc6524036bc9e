// Notification routing by type and sender name through chained maps.
#include "skinui/NotifyPump.h"

#include "platform/Text.h"
#include "skinui/ControlUI.h"

namespace SkinUI {

// The base map has no base and no entries; it ends every chain.
const TNotifyMap CNotifyPump::kNotifyMap{nullptr, {}};

namespace {

void Call(const TNotifyMapEntry& entry, CNotifyPump& pump, TNotifyMsg& msg) {
    // A word-parameter entry without a word function falls back to the record function. An entry
    // with neither does nothing.
    if (entry.kind == NotifyHandlerKind::WordParams && entry.pfnWords != nullptr) {
        entry.pfnWords(pump, msg.wParam, msg.lParam);
    } else if (entry.pfnRecord != nullptr) {
        entry.pfnRecord(pump, msg);
    }
}

}  // namespace

const TNotifyMap* CNotifyPump::GetNotifyMap() const {
    return &kNotifyMap;
}

bool CNotifyPump::AddVirtualWnd(std::wstring_view name, CNotifyPump* pump) {
    // Names are unique: an existing name keeps its pump and a null pump is refused.
    if (pump == nullptr || virtualWnds_.contains(name)) {
        return false;
    }
    virtualWnds_.emplace(std::wstring(name), pump);
    return true;
}

bool CNotifyPump::RemoveVirtualWnd(std::wstring_view name) {
    const auto it = virtualWnds_.find(name);
    if (it == virtualWnds_.end()) {
        return false;
    }
    virtualWnds_.erase(it);
    return true;
}

void CNotifyPump::NotifyPump(TNotifyMsg& msg) {
    // The virtual-window name is compared ignoring case. The first matching pump that handles the
    // record ends the dispatch. Otherwise the record falls through to this pump's own maps.
    if (!msg.sVirtualWnd.empty()) {
        for (auto& [name, pump] : virtualWnds_) {
            if (platform::EqualsIgnoreCase(name, msg.sVirtualWnd) && pump->LoopDispatch(msg)) {
                return;
            }
        }
    }
    LoopDispatch(msg);
}

// Maps are walked from this pump's map through its bases. In each map, an entry naming the sender
// wins at once; failing that, the last nameless entry of the type is used. Only the first map with
// any match is called. For example, with {click, ""} and {click, "ok"}, sender "ok" gets the
// second and "cancel" the first.
bool CNotifyPump::LoopDispatch(TNotifyMsg& msg) {
    const std::wstring_view sender =
        msg.pSender != nullptr ? std::wstring_view(msg.pSender->GetName()) : std::wstring_view();
    for (const TNotifyMap* map = GetNotifyMap(); map != nullptr; map = map->pBaseMap) {
        const TNotifyMapEntry* match = nullptr;
        const TNotifyMapEntry* anyControl = nullptr;
        for (const TNotifyMapEntry& entry : map->entries) {
            if (entry.sMsgType != msg.sType) {
                continue;
            }
            if (!entry.sCtrlName.empty() && entry.sCtrlName == sender) {
                match = &entry;
                break;
            }
            if (entry.sCtrlName.empty()) {
                anyControl = &entry;
            }
        }
        if (match == nullptr) {
            match = anyControl;
        }
        if (match != nullptr) {
            Call(*match, *this, msg);
            return true;
        }
    }
    return false;
}

}  // namespace SkinUI
