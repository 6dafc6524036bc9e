#pragma once
// The texts of one language out of a "language.json" document: a top-level
// array (or object) of entries {"id": <integer>, "<code>": "<UTF-8 text>", ...}.
// Entries that are not objects, ids that are not integers and texts that are
// not strings are skipped: a translator's slip must not stop the window that
// asks for the texts. No state; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A table must hold something and stay within 4 MiB.
inline constexpr std::size_t kMaxLanguageDocumentBytes = 0x400000;

using LanguageText = std::pair<int, std::wstring>;  // id, UTF-16 text

// The texts for `code`, in document order (a later id replaces an earlier
// one when registered); an entry without that code gives the empty text.
// None when the document is not JSON.
std::optional<std::vector<LanguageText>> ReadLanguageTexts(std::string_view document,
                                                           std::string_view code);

// True when an entry of the document has a text (a string) for `code`: the
// table speaks that language. False when the document is not JSON.
bool DocumentHasLanguage(std::string_view document, std::string_view code);
