#pragma once
// Pages of which only the current one is visible and laid out.
#include "skinui/ContainerUI.h"

namespace SkinUI {

class CTabLayoutUI : public CContainerUI {
public:
    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    // Adding at the end comes here too, through the container's Add.
    bool AddAt(std::unique_ptr<CControlUI> control, int index) override;
    // Removing by control comes here too, through the container's Remove.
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
