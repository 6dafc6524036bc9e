#pragma once
// What a screen reader hears of the installer's windows beyond the skin's
// own texts: the application's name, the names of the picture-only
// controls, and each page's main button, in the interface language.

#include <string_view>

#include "skinui/access/Accessibility.h"

// "en-US" gives the English texts; every other code the Chinese ones, the
// language of the skin's own texts.
SkinUI::Access::AccessibleTexts AccessibleTextsFor(std::wstring_view languageCode);
