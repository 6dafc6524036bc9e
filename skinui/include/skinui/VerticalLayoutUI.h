#pragma once
// A column: children stacked from top to bottom (see LinearLayout).
#include "skinui/LinearLayout.h"

namespace SkinUI {

class CVerticalLayoutUI : public LinearLayout {
public:
    CVerticalLayoutUI() : LinearLayout(StackAxis::Vertical, L"VerticalLayout") {}
};

}  // namespace SkinUI
