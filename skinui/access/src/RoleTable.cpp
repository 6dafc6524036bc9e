/*
 * Maps a control to the role entry its accessible object uses by matching the control's class name
 * against a fixed table; the first match wins. Two entries outside the table can replace a match:
 * an option with an empty group becomes a check box, and a matched edit in password mode becomes
 * password text. The returned pointers refer to static constexpr storage, so callers may keep
 * them.
 */
#include "RoleTable.h"

#include <array>

#include "skinui/ControlUI.h"
#include "skinui/EditUI.h"
#include "skinui/OptionUI.h"

namespace SkinUI::Access {

namespace {

// Class names are compared exactly. Different names can share a role; for example, "Label" and
// "Text" both become labels.
constexpr std::array kRoles = {
    RoleEntry{L"Button", ATK_ROLE_PUSH_BUTTON, AccessibleKind::Action, "click"},
    RoleEntry{L"SequenceButton", ATK_ROLE_PUSH_BUTTON, AccessibleKind::Action, "click"},
    RoleEntry{L"CheckBox", ATK_ROLE_CHECK_BOX, AccessibleKind::Action, "toggle"},
    RoleEntry{L"Option", ATK_ROLE_RADIO_BUTTON, AccessibleKind::Action, "toggle"},
    RoleEntry{L"Label", ATK_ROLE_LABEL, AccessibleKind::Text, nullptr},
    RoleEntry{L"Text", ATK_ROLE_LABEL, AccessibleKind::Text, nullptr},
    RoleEntry{L"Edit", ATK_ROLE_ENTRY, AccessibleKind::Entry, nullptr},
    RoleEntry{L"Progress", ATK_ROLE_PROGRESS_BAR, AccessibleKind::Value, nullptr},
};

constexpr RoleEntry kUngroupedOption{L"Option", ATK_ROLE_CHECK_BOX, AccessibleKind::Action,
                                     "toggle"};
constexpr RoleEntry kPassword{L"Edit", ATK_ROLE_PASSWORD_TEXT, AccessibleKind::Entry, nullptr};

}  // namespace

const RoleEntry* FindRole(const CControlUI& control) {
    const std::wstring_view cls = control.GetClass();
    for (const RoleEntry& entry : kRoles) {
        if (entry.controlClass != cls) {
            continue;
        }
        // The role test limits this to the "Option" entry, so a COptionUI matched under another
        // class name keeps its own entry.
        if (const auto* option = dynamic_cast<const COptionUI*>(&control);
            option != nullptr && entry.role == ATK_ROLE_RADIO_BUTTON &&
            option->GetGroup().empty()) {
            return &kUngroupedOption;
        }
        if (const auto* edit = dynamic_cast<const CEditUI*>(&control);
            edit != nullptr && edit->IsPasswordMode()) {
            return &kPassword;
        }
        return &entry;
    }
    // Null for class names not in the table, such as layouts.
    return nullptr;
}

}  // namespace SkinUI::Access
