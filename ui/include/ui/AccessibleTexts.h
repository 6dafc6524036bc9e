#pragma once
// What a screen reader hears of the installer's windows beyond the skin's
// own texts: the application's name, the names of the picture-only
// controls, and each page's main button, in the interface language.

#include "skinui/access/Accessibility.h"

// The texts of the registered language strings; the Chinese ones, the
// language of the skin's own texts, where none is registered.
SkinUI::Access::AccessibleTexts RegisteredAccessibleTexts();
