#pragma once
// Conversions between the layer's UTF-16 wide strings and the host's UTF-8
// bytes, shared by every service of the layer. The strict forms fail on bad
// input (the Windows conversion with invalid-character checks); the lossy
// forms replace what cannot be converted with U+FFFD, for host data such as
// file names and environment values that must never vanish.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// Strict: nullopt when the bytes are not valid UTF-8 (overlong forms,
// surrogates and values above U+10FFFF included).
std::optional<std::wstring> Utf8ToWideStrict(std::string_view bytes);
// Strict: nullopt when the text holds an unpaired surrogate.
std::optional<std::string> WideToUtf8Strict(std::wstring_view text);

std::wstring Utf8ToWideLossy(std::string_view bytes);
std::string WideToUtf8Lossy(std::wstring_view text);

// Exact and reversible for any wide text, unpaired surrogates included
// (they become their three-byte forms); for stores that must keep names byte
// for byte.
std::string WideToWtf8(std::wstring_view text);
std::wstring Wtf8ToWide(std::string_view bytes);

// Upper-case folding used for names that Windows compares without regard to
// case (file names, registry keys, profile sections and keys).
wchar_t FoldCase(wchar_t c);
std::wstring FoldCase(std::wstring_view text);
bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b);

// Wide text from a string of ASCII letters (literals of the layer).
std::wstring Widen(std::string_view ascii);

}  // namespace platform::detail
