#pragma once
// A button that stays selected: alone it toggles (a check box), in a group
// selecting one unselects the others. Selected pictures and colours replace
// the button's while selected.
#include "skinui/ButtonUI.h"

namespace SkinUI {

class COptionUI : public CButtonUI {
public:
    ~COptionUI() override;

    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetManager(CWindowUIManager* manager, CControlUI* parent, bool init = true) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void SetEnabled(bool enabled = true) override;
    // The button's "click", then: in a group, selected; alone, toggled.
    bool Activate() override;
    void PaintStatusImage(DeviceContext& dc) override;
    void PaintText(DeviceContext& dc) override;

    bool IsSelected() const { return m_bSelected; }
    // Sends "selectchanged" when `notify` is on, except for an option of a
    // group that becomes unselected.
    virtual void Selected(bool selected, bool notify = true);
    const std::wstring& GetGroup() const { return m_sGroupName; }
    void SetGroup(std::wstring_view group);

protected:
    bool m_bSelected = false;
    std::wstring m_sGroupName;
    std::uint32_t m_dwSelectedBkColor = 0;
    std::uint32_t m_dwSelectedTextColor = 0;
    TImageDraw m_diSelected;
    TImageDraw m_diSelectedHot;

    friend struct OptionAttributes;
};

class CCheckBoxUI : public COptionUI {
public:
    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
};

}  // namespace SkinUI
