#pragma once
// Pages of which only the current one is visible and laid out.
#include "skinui/ContainerUI.h"

namespace SkinUI {

class CTabLayoutUI : public CContainerUI {
public:
    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    bool Add(std::unique_ptr<CControlUI> control) override;
    bool AddAt(std::unique_ptr<CControlUI> control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    int GetCurSel() const { return m_iCurSel; }
    // False for an index outside the pages; the current page again changes
    // nothing and sends nothing.
    bool SelectItem(int index, bool triggerEvent = true);

    void SetPos(Rect rc, bool needInvalidate = true) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

private:
    int m_iCurSel = -1;
};

}  // namespace SkinUI
