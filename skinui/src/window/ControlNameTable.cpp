/*
 * Maps control names to controls, and group names to their member controls. RegisterTree fills the
 * name map from a control, its container children and its cover, recursively; groups gain and lose
 * one member at a time; Forget removes a control from both maps.
 */
#include "window/ControlNameTable.h"

#include <algorithm>

#include "skinui/ContainerUI.h"
#include "skinui/ControlUI.h"

namespace SkinUI {

void ControlNameTable::RegisterTree(CControlUI* control) {
    if (!control->GetName().empty()) {
        // A duplicate name is overwritten, so the control registered last wins; unnamed controls
        // are skipped.
        names_.insert_or_assign(control->GetName(), control);
    }
    // Only controls offering the IContainer interface have children walked.
    if (auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            RegisterTree(container->GetItemAt(i));
        }
    }
    if (control->GetCover() != nullptr) {
        RegisterTree(control->GetCover());
    }
}

CControlUI* ControlNameTable::Find(std::wstring_view name) const {
    const auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

void ControlNameTable::ClearNames() {
    names_.clear();
}

void ControlNameTable::AddToGroup(std::wstring_view group, CControlUI* option) {
    auto it = groups_.find(group);
    if (it == groups_.end()) {
        it = groups_.emplace(std::wstring(group), std::vector<CControlUI*>{}).first;
    }
    std::vector<CControlUI*>& members = it->second;
    // Adding the same option twice keeps one entry.
    if (std::find(members.begin(), members.end(), option) == members.end()) {
        members.push_back(option);
    }
}

const std::vector<CControlUI*>& ControlNameTable::Group(std::wstring_view group) const {
    // Unknown groups return a shared empty list; the returned reference stays valid only until
    // that group changes.
    static const std::vector<CControlUI*> kNone;
    const auto it = groups_.find(group);
    return it == groups_.end() ? kNone : it->second;
}

void ControlNameTable::RemoveFromGroup(std::wstring_view group, CControlUI* option) {
    const auto it = groups_.find(group);
    if (it == groups_.end()) {
        return;
    }
    std::erase(it->second, option);
    // Empty groups are removed, so Group then returns the empty list.
    if (it->second.empty()) {
        groups_.erase(it);
    }
}

void ControlNameTable::Forget(const CControlUI* control) {
    std::erase_if(names_, [control](const auto& entry) { return entry.second == control; });
    for (auto it = groups_.begin(); it != groups_.end();) {
        std::erase(it->second, control);
        // Erasing returns the next iterator, so the walk stays valid while groups are dropped.
        it = it->second.empty() ? groups_.erase(it) : std::next(it);
    }
}

}  // namespace SkinUI
