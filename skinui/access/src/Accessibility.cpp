#include "skinui/access/Accessibility.h"

#include "AccessibleTree.h"
#include "platform/ui/AccessibilityBus.h"

namespace SkinUI::Access {

bool PublishWindows(const AccessibleTexts& texts) {
    if (!platform::ui::AccessibilityBusPresent()) {
        return false;
    }
    if (platform::ui::AccessibilityBridgeRunning()) {
        CAccessibleTree::Get().SetTexts(texts);
        return true;
    }
    // The bridge asks for the application object as it starts.
    CAccessibleTree::Get().Start(texts);
    return platform::ui::StartAccessibilityBridge();
}

void SetAccessibleTexts(const AccessibleTexts& texts) {
    if (platform::ui::AccessibilityBridgeRunning()) {
        CAccessibleTree::Get().SetTexts(texts);
    }
}

}  // namespace SkinUI::Access
