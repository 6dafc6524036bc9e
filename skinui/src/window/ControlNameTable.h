#pragma once
// The controls of one window by name, and its option groups. Holds no
// control: the tree owns them, and tells the table to forget one before it
// goes. User-interface thread only.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace SkinUI {

class CControlUI;

class ControlNameTable {
public:
    // Enters every named control of the tree under `control`, its children
    // and covers included; a later control of the same name replaces an
    // earlier one.
    void RegisterTree(CControlUI* control);
    CControlUI* Find(std::wstring_view name) const;
    void ClearNames();

    void AddToGroup(std::wstring_view group, CControlUI* option);
    // The members in the order they joined; empty for an unknown group.
    const std::vector<CControlUI*>& Group(std::wstring_view group) const;
    void RemoveFromGroup(std::wstring_view group, CControlUI* option);

    // Drops the control from the names and from every group.
    void Forget(const CControlUI* control);

private:
    std::map<std::wstring, CControlUI*, std::less<>> names_;
    std::map<std::wstring, std::vector<CControlUI*>, std::less<>> groups_;
};

}  // namespace SkinUI
