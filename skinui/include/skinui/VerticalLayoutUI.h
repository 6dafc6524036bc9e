#pragma once
// Stacks its visible, non-floating children along one axis: fixed children
// take their estimated size, flexible ones share what is left, the last
// flexible child taking the remainder so the row is filled exactly.
#include "skinui/ContainerUI.h"

namespace SkinUI {

class CVerticalLayoutUI : public CContainerUI {
public:
    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetPos(Rect rc, bool needInvalidate = true) override;
};

}  // namespace SkinUI
