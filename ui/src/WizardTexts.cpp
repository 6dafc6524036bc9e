/*
 * Looks up interface texts among the strings registered for the loaded language, each lookup
 * copying the text found.
 */
#include "ui/WizardTexts.h"

#include "skinui/WindowUIManager.h"

std::wstring WizardText(int id, const wchar_t* builtIn) {
    // The lookup and the builtIn text are handed to LanguageTextOr together.
    return quibex::LanguageTextOr(RegisteredLanguageTexts(), id, builtIn);
}

quibex::LanguageTextLookup RegisteredLanguageTexts() {
    return [](int id) -> std::optional<std::wstring> {
        const std::wstring* text = SkinUI::CWindowUIManager::GetMultiLanguageString(id);
        // An id with nothing registered yields none.
        return text != nullptr ? std::optional<std::wstring>(*text) : std::nullopt;
    };
}
