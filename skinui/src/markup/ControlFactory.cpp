#include "platform/Text.h"
#include "skinui/ButtonUI.h"
#include "skinui/ContainerUI.h"
#include "skinui/EditUI.h"
#include "skinui/HorizontalLayoutUI.h"
#include "skinui/LabelUI.h"
#include "skinui/OptionUI.h"
#include "skinui/ProgressUI.h"
#include "skinui/SequenceButtonUI.h"
#include "skinui/SequenceLabelUI.h"
#include "skinui/SkinBuilder.h"
#include "skinui/TabLayoutUI.h"
#include "skinui/VerticalLayoutUI.h"

namespace SkinUI {
namespace {

template <typename Control>
std::unique_ptr<CControlUI> Make() {
    return std::make_unique<Control>();
}

struct FrameworkElement {
    std::wstring_view name;
    std::unique_ptr<CControlUI> (*make)();
};

const FrameworkElement kFrameworkElements[] = {
    {L"Control", &Make<CControlUI>},
    {L"Label", &Make<CLabelUI>},
    {L"Container", &Make<CContainerUI>},
    {L"VerticalLayout", &Make<CVerticalLayoutUI>},
    {L"VBox", &Make<CVerticalLayoutUI>},
    {L"HorizontalLayout", &Make<CHorizontalLayoutUI>},
    {L"HBox", &Make<CHorizontalLayoutUI>},
    {L"TabLayout", &Make<CTabLayoutUI>},
    {L"Button", &Make<CButtonUI>},
    {L"Option", &Make<COptionUI>},
    {L"CheckBox", &Make<CCheckBoxUI>},
    {L"Progress", &Make<CProgressUI>},
    {L"Edit", &Make<CEditUI>},
};

// Asked of the windows' custom-control factories, not known to the builder.
const FrameworkElement kSequenceElements[] = {
    {L"SequenceLabel", &Make<CSequenceLabelUI>},
    {L"SequenceButton", &Make<CSequenceButtonUI>},
};

}  // namespace

std::unique_ptr<CControlUI> CreateFrameworkControl(std::wstring_view elementName) {
    for (const FrameworkElement& element : kFrameworkElements) {
        if (platform::EqualsIgnoreCase(element.name, elementName)) {
            return element.make();
        }
    }
    return nullptr;
}

std::unique_ptr<CControlUI> CreateSequenceControl(std::wstring_view elementName) {
    for (const FrameworkElement& element : kSequenceElements) {
        if (platform::EqualsIgnoreCase(element.name, elementName)) {
            return element.make();
        }
    }
    return nullptr;
}

}  // namespace SkinUI
