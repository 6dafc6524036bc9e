// The manager's option groups: forwards to its name table.
#include "skinui/WindowUIManager.h"
#include "window/ControlNameTable.h"

namespace SkinUI {

void CWindowUIManager::AddOptionGroup(std::wstring_view group, CControlUI* option) {
    names_->AddToGroup(group, option);
}

const std::vector<CControlUI*>& CWindowUIManager::GetOptionGroup(std::wstring_view group) const {
    return names_->Group(group);
}

void CWindowUIManager::RemoveOptionGroup(std::wstring_view group, CControlUI* option) {
    names_->RemoveFromGroup(group, option);
}

}  // namespace SkinUI
