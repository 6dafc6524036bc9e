#pragma once
// A row: children stacked from left to right (see LinearLayout).
#include "skinui/LinearLayout.h"

namespace SkinUI {

class CHorizontalLayoutUI : public LinearLayout {
public:
    CHorizontalLayoutUI() : LinearLayout(StackAxis::Horizontal, L"HorizontalLayout") {}
};

}  // namespace SkinUI
