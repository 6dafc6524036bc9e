#pragma once
// The wizard's texts in the interface language: each has an id in the
// skin's language table, which gives the text when it has one; otherwise
// the built-in Chinese text, the skin's own language, is shown.

#include <functional>
#include <optional>
#include <string>

namespace quibex {

// Looks a text up by id in the language table; nullopt when it has none.
using LanguageTextLookup = std::function<std::optional<std::wstring>(int id)>;

// The table's text for `id` when it gives a non-empty one, else `builtIn`.
[[nodiscard]] std::wstring LanguageTextOr(const LanguageTextLookup& lookup, int id,
                                          const wchar_t* builtIn);

}  // namespace quibex
