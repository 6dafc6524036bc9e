/*
 * Decides when and how the accessibility bridge starts: at once through PublishWindows, or once
 * the first frame has painted. Until the bridge runs, texts are parked in one shared record. The
 * tree must be started before the bridge, and once the bridge runs, new texts go straight to the
 * tree.
 */
#include "skinui/access/Accessibility.h"

#include "AccessibleTree.h"
#include "AtkImports.h"
#include "platform/ui/AccessibilityBus.h"
#include "platform/ui/FirstPaint.h"

namespace SkinUI::Access {

namespace {

// The texts to publish with, until the tree has them.
AccessibleTexts& WaitingTexts() {
    static AccessibleTexts texts;
    return texts;
}

// Makes sure only one after-first-paint callback is ever queued; later calls only replace the
// waiting texts.
bool scheduled = false;

}  // namespace

bool PublishWindows(const AccessibleTexts& texts) {
    if (!platform::ui::AccessibilityBusPresent()) {
        return false;
    }
    // When the bridge is already running, only the texts change; the tree is not started a second
    // time.
    if (platform::ui::AccessibilityBridgeRunning()) {
        CAccessibleTree::Get().SetTexts(texts);
        return true;
    }
    // Without the toolkit's functions nothing is started, and the result is false even though a
    // bus is present.
    if (!ImportAccessibilityToolkit()) {
        return false;
    }
    // The bridge asks for the application object as it starts.
    CAccessibleTree::Get().Start(texts);
    return platform::ui::StartAccessibilityBridge();
}

void PublishWindowsAfterFirstPaint(const AccessibleTexts& texts) {
    WaitingTexts() = texts;
    if (scheduled) {
        return;
    }
    scheduled = true;
    // The callback reads the waiting texts when it runs, so the latest texts given before the
    // first paint are the ones published.
    platform::ui::RunAfterFirstPaint([] { static_cast<void>(PublishWindows(WaitingTexts())); });
}

void SetAccessibleTexts(const AccessibleTexts& texts) {
    if (platform::ui::AccessibilityBridgeRunning()) {
        CAccessibleTree::Get().SetTexts(texts);
    } else {
        // Before the bridge runs, the texts are kept for a publish that is still pending.
        WaitingTexts() = texts;
    }
}

}  // namespace SkinUI::Access
