/*
 * Implements selectable buttons that can join a named group held by the window manager. Membership
 * follows SetManager, SetGroup and the destructor. Selected clears the group's other members when
 * one is chosen. While selected, painting uses the selected pictures, background and text colour
 * in place of the button's look. CCheckBoxUI reuses all of this under its own class name.
 */
#include "skinui/OptionUI.h"

#include "controls/AttributeTable.h"
#include "markup/AttributeValues.h"
#include "skinui/DrawEngine.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

COptionUI::~COptionUI() {
    // The option leaves its group so the manager keeps no pointer to it.
    if (m_pManager != nullptr && !m_sGroupName.empty()) {
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    }
}

std::wstring_view COptionUI::GetClass() const {
    return L"Option";
}

void* COptionUI::GetInterface(std::wstring_view name) {
    return name == L"Option" ? this : CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CWindowUIManager* manager, CControlUI* parent, bool init) {
    // Moving to another manager leaves the old manager's group first. Joining happens only on
    // init, and only with a manager.
    if (m_pManager != nullptr && m_pManager != manager && !m_sGroupName.empty()) {
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    }
    CButtonUI::SetManager(manager, parent, init);
    if (init && manager != nullptr && !m_sGroupName.empty()) {
        manager->AddOptionGroup(m_sGroupName, this);
    }
}

void COptionUI::SetGroup(std::wstring_view group) {
    if (group == m_sGroupName) {
        return;
    }
    if (m_pManager != nullptr && !m_sGroupName.empty()) {
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    }
    m_sGroupName = group;
    if (m_pManager != nullptr && !m_sGroupName.empty()) {
        m_pManager->AddOptionGroup(m_sGroupName, this);
    }
    Selected(m_bSelected, false);
}

void COptionUI::Selected(bool selected, bool notify) {
    // This early return also ends the recursion: unselecting members that are already unselected
    // does nothing.
    if (m_bSelected == selected) {
        return;
    }
    m_bSelected = selected;
    m_look.state =
        selected ? (m_look.state | UISTATE_SELECTED) : (m_look.state & ~UISTATE_SELECTED);
    if (m_pManager != nullptr) {
        if (!m_sGroupName.empty()) {
            if (m_bSelected) {
                // A copy: unselecting the others does not change the group.
                const std::vector<CControlUI*> group = m_pManager->GetOptionGroup(m_sGroupName);
                for (CControlUI* member : group) {
                    // Members are found through the "Option" interface, so check boxes in a group
                    // are cleared too and non-option members are skipped.
                    auto* option = static_cast<COptionUI*>(member->GetInterface(L"Option"));
                    if (option != nullptr && option != this) {
                        option->Selected(false, notify);
                    }
                }
                // A grouped option being unselected sends no notification of its own; only the
                // newly selected one does. Ungrouped options notify in both directions.
                if (notify) {
                    m_pManager->SendNotify(this, L"selectchanged");
                }
            }
        } else if (notify) {
            m_pManager->SendNotify(this, L"selectchanged");
        }
    }
    Invalidate();
}

bool COptionUI::Activate() {
    if (!CButtonUI::Activate()) {
        return false;
    }
    // In a group, a click only selects, so clicking the selected member keeps it selected. Alone,
    // the option toggles.
    Selected(m_sGroupName.empty() ? !m_bSelected : true);
    return true;
}

void COptionUI::SetEnabled(bool enabled) {
    // This is read before the base call changes the enabled state.
    const bool changed = enabled != IsEnabled();
    CButtonUI::SetEnabled(enabled);
    if (changed && !enabled) {
        // On disabling, only the selected bit of the look state is kept.
        m_look.state &= UISTATE_SELECTED;
    }
}

struct OptionAttributes {
    using O = COptionUI;
    using V = std::wstring_view;

    static constexpr AttributeEntry<O> kTable[] = {
        {L"group", [](O& o, V v) { o.SetGroup(v); }},
        {L"selected", [](O& o, V v) { o.Selected(ParseBool(v)); }},
        {L"selectedimage", [](O& o, V v) { o.SetPicture(o.m_diSelected, v); }},
        {L"selectedhotimage", [](O& o, V v) { o.SetPicture(o.m_diSelectedHot, v); }},
        {L"selectedbkcolor", [](O& o, V v) { o.m_dwSelectedBkColor = ParseColor(v); }},
        {L"selectedtextcolor", [](O& o, V v) { o.m_dwSelectedTextColor = ParseColor(v); }},
    };
};

void COptionUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (!ApplyFromTable<COptionUI>(OptionAttributes::kTable, *this, name, value)) {
        CButtonUI::SetAttribute(name, value);
    }
}

void COptionUI::PaintStatusImage(DeviceContext& dc) {
    RefreshFocusAndDisabledBits();
    bool drawn = false;
    if (m_bSelected) {
        // Fallback order: the selected-hot picture when hot, then the selected picture, then a
        // fill of m_rcPaint with a non-zero selected background colour.
        if ((m_look.state & UISTATE_HOT) != 0) {
            drawn = DrawImage(dc, m_diSelectedHot);
        }
        if (!drawn) {
            drawn = DrawImage(dc, m_diSelected);
        }
        if (!drawn && m_dwSelectedBkColor != 0) {
            CDrawEngine::DrawColor(dc, m_rcPaint, m_dwSelectedBkColor);
            drawn = true;
        }
    }
    if (drawn) {
        // The fore picture is drawn on top of whichever selected look was drawn.
        DrawImage(dc, m_diFore);
        return;
    }
    // The button painting draws the fore picture itself.
    PaintButtonStatus(dc, m_look.state & ~UISTATE_PUSHED);
}

void COptionUI::PaintText(DeviceContext& dc) {
    RefreshFocusAndDisabledBits();
    if (!m_bSelected) {
        // The pushed bit is masked out so an option never paints as pressed.
        PaintButtonText(dc, m_look.state & ~UISTATE_PUSHED);
        return;
    }
    if (m_sText.empty() || m_pManager == nullptr) {
        return;
    }
    const std::uint32_t color =
        IsEnabled() && m_dwSelectedTextColor != 0 ? m_dwSelectedTextColor : ResolvedTextColor();
    const Rect area = PaddedRect(m_rcItem, m_rcTextPadding);
    PaintTextIn(dc, area, color);
}

std::wstring_view CCheckBoxUI::GetClass() const {
    return L"CheckBox";
}

void* CCheckBoxUI::GetInterface(std::wstring_view name) {
    // Falling back to the Option interface is what lets group code treat check boxes as options.
    return name == L"CheckBox" ? this : COptionUI::GetInterface(name);
}

}  // namespace SkinUI
