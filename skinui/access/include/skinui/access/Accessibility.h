#pragma once
// Publishes every skinned window and its controls on the desktop's
// accessibility bus (AT-SPI, through ATK and its bridge), so a screen reader
// can read and operate the windows. Without a bus, or with QUIBEX_A11Y=0,
// nothing is loaded and every call returns at once.
// User-interface thread only.

#include <map>
#include <set>
#include <string>

namespace SkinUI::Access {

// What the skin's controls do not say themselves, in the language shown.
struct AccessibleTexts {
    std::wstring applicationName;
    // Control name → accessible name, for controls without text (pictures).
    std::map<std::wstring, std::wstring> controlNames;
    // Control names of each page's main button: the default button, which
    // takes the focus when its page appears without a focused control.
    std::set<std::wstring> defaultButtons;
};

// Publishes the windows open now and every later one; false when no bus is
// there. The texts may be replaced later (the language changed); a new
// application name is announced.
bool PublishWindows(const AccessibleTexts& texts);
// The same once the first frame is on the screen: finding the bus and
// loading the bridge never delay it. The latest texts given by then are used.
void PublishWindowsAfterFirstPaint(const AccessibleTexts& texts);
void SetAccessibleTexts(const AccessibleTexts& texts);

}  // namespace SkinUI::Access
