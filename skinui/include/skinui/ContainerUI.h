#pragma once
// A control that owns children, in order, and paints them inside its
// content rectangle (the item rectangle less the inset). The stacking
// layouts and the tab layout derive from it.
#include <memory>
#include <vector>

#include "skinui/ControlUI.h"

namespace SkinUI {

class IContainerUI {
public:
    virtual CControlUI* GetItemAt(int index) const = 0;
    virtual int GetItemIndex(CControlUI* control) const = 0;
    virtual int GetCount() const = 0;
    virtual bool Add(std::unique_ptr<CControlUI> control) = 0;
    virtual bool AddAt(std::unique_ptr<CControlUI> control, int index) = 0;
    virtual bool Remove(CControlUI* control) = 0;
    virtual bool RemoveAt(int index) = 0;
    virtual void RemoveAll() = 0;
    virtual ~IContainerUI() = default;
};

enum class ChildAlign { Left, Center, Right };
enum class ChildVAlign { Top, Center, Bottom };

class CContainerUI : public CControlUI, public IContainerUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(CControlUI* control) const override;
    int GetCount() const override;
    bool Add(std::unique_ptr<CControlUI> control) override;
    bool AddAt(std::unique_ptr<CControlUI> control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;

    void SetManager(CWindowUIManager* manager, CControlUI* parent, bool init = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetPos(Rect rc, bool needInvalidate = true) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    bool DoPaint(DeviceContext& dc, const Rect& paint) override;
    CControlUI* FindControlAt(Point point) override;

    const Rect& GetInset() const { return m_rcInset; }
    int GetChildPadding() const { return m_iChildPadding; }

protected:
    // The item rectangle less the inset.
    Rect ContentRect() const;
    // Places a floating child by its fixed position and size or by its
    // percentages of this container.
    void SetFloatPos(int index);

    std::vector<std::unique_ptr<CControlUI>> m_items;
    Rect m_rcInset;
    int m_iChildPadding = 0;
    ChildAlign m_iChildAlign = ChildAlign::Left;
    ChildVAlign m_iChildVAlign = ChildVAlign::Top;
    bool m_bMouseChildEnabled = true;

    friend struct ContainerAttributes;
};

}  // namespace SkinUI
