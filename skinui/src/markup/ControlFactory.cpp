/*
 * Maps element names in skin markup to control classes. Each table pairs a name with a function
 * that makes a fresh control of one class. MakeNamed walks a table in order, compares names
 * ignoring case, and hands the caller sole ownership of the first match. Framework names and
 * sequence names sit in separate tables, each reached through its own entry point.
 */
#include <cstddef>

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

// There is one instantiation per control class, so each table entry can hold a plain function
// pointer.
template <typename Control>
std::unique_ptr<CControlUI> Make() {
    return std::make_unique<Control>();
}

struct FrameworkElement {
    std::wstring_view name;
    std::unique_ptr<CControlUI> (*make)();
};

// Several names can make the same class; VBox and VerticalLayout both make a vertical layout.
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

// A new control for the element name, compared ignoring case; none for a
// name not in the list.
template <std::size_t N>
std::unique_ptr<CControlUI> MakeNamed(const FrameworkElement (&elements)[N],
                                      std::wstring_view elementName) {
    for (const FrameworkElement& element : elements) {
        if (platform::EqualsIgnoreCase(element.name, elementName)) {
            return element.make();
        }
    }
    // For framework names, a null here sends the skin builder on to its callback's custom factory.
    return nullptr;
}

}  // namespace

std::unique_ptr<CControlUI> CreateFrameworkControl(std::wstring_view elementName) {
    return MakeNamed(kFrameworkElements, elementName);
}

std::unique_ptr<CControlUI> CreateSequenceControl(std::wstring_view elementName) {
    return MakeNamed(kSequenceElements, elementName);
}

}  // namespace SkinUI
