#include <algorithm>

#include "skinui/WindowUIManager.h"

namespace SkinUI {

void CWindowUIManager::AddOptionGroup(std::wstring_view group, CControlUI* option) {
    auto it = optionGroups_.find(group);
    if (it == optionGroups_.end()) {
        it = optionGroups_.emplace(std::wstring(group), std::vector<CControlUI*>{}).first;
    }
    std::vector<CControlUI*>& members = it->second;
    if (std::find(members.begin(), members.end(), option) == members.end()) {
        members.push_back(option);
    }
}

const std::vector<CControlUI*>& CWindowUIManager::GetOptionGroup(std::wstring_view group) const {
    static const std::vector<CControlUI*> kNone;
    const auto it = optionGroups_.find(group);
    return it == optionGroups_.end() ? kNone : it->second;
}

void CWindowUIManager::RemoveOptionGroup(std::wstring_view group, CControlUI* option) {
    const auto it = optionGroups_.find(group);
    if (it == optionGroups_.end()) {
        return;
    }
    std::erase(it->second, option);
    if (it->second.empty()) {
        optionGroups_.erase(it);
    }
}

}  // namespace SkinUI
