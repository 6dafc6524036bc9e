/*
 * Picks the lookup's text for an id, or the built-in text when there is no lookup, no entry or
 * only empty text.
 */
#include "flow/LanguageTexts.h"

namespace quibex {

std::wstring LanguageTextOr(const LanguageTextLookup& lookup, int id, const wchar_t* builtIn) {
    std::optional<std::wstring> found = lookup ? lookup(id) : std::nullopt;
    return found && !found->empty() ? std::move(*found) : std::wstring(builtIn);
}

}  // namespace quibex
