#pragma once
// Text conversions and URL helpers. Wide text is UTF-16; narrow text carries
// the code page the caller names (the ANSI code page unless said otherwise).
// No state; any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Text.h"

namespace Utils {

// The platform's conversions; the empty text when they fail.
std::string WideToMultiByte(std::wstring_view text, uint32_t codePage = platform::kCodePageAnsi);
std::wstring MultiByteToWide(std::string_view text, uint32_t codePage = platform::kCodePageAnsi);
// UTF-8 to UTF-16, then UTF-16 to the ANSI code page.
std::string Utf8ToAnsi(std::string_view utf8);

// Bytes 0x21..0x7E stay, the blank becomes "+", every other byte "%XX"
// (upper-case hexadecimal). "/", "&", "=", "?" are not encoded.
std::string UrlEncode(std::string_view text);
// UTF-16 to UTF-8, UrlEncode, back from UTF-8.
std::wstring UrlEncodeWide(std::wstring_view text);

// Replaces the first occurrence from the start, again and again, until none
// is left. A replacement that contains the search text gets a single pass
// from left to right instead; an empty search text changes nothing.
std::wstring ReplaceAll(std::wstring text, std::wstring_view search, std::wstring_view replacement);

// The text between the last two "/" (the digest directory of a package
// address); empty when there are fewer than two "/".
std::string UrlDigestSegment(std::string_view url);

// Decimal digits of an unsigned value: no sign, no padding.
std::wstring UIntToWString(uint32_t value);

}  // namespace Utils
