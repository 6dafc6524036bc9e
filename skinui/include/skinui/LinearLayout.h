#pragma once
// Stacks its visible, non-floating children along one axis: fixed children
// take their estimated size, flexible ones share what is left, the last
// flexible child taking the remainder so the line is filled exactly. The
// vertical and the horizontal layout are this with their axis and class
// name; along the other axis a child sits by the container's alignment for
// that axis ("childalign" in a column, "childvalign" in a row).
#include <string_view>

#include "skinui/ContainerUI.h"

namespace SkinUI {

enum class StackAxis { Horizontal, Vertical };

class LinearLayout : public CContainerUI {
public:
    std::wstring_view GetClass() const override { return className_; }
    void* GetInterface(std::wstring_view name) override;
    void SetPos(Rect rc, bool needInvalidate = true) override;

protected:
    // `className` is a literal: the layout keeps the view.
    LinearLayout(StackAxis axis, std::wstring_view className)
        : axis_(axis), className_(className) {}

private:
    StackAxis axis_;
    std::wstring_view className_;
};

}  // namespace SkinUI
