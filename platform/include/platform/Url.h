#pragma once
// Escapes in addresses and stored names, and "file:///" addresses, which
// name Windows paths of the emulated machine: one copy for every layer.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The value of a hexadecimal digit (either case); -1 for any other character.
[[nodiscard]] int HexDigitValue(char c);

// %XX escapes replaced by their bytes; a '%' not followed by two hex digits
// stays as it is.
std::string PercentDecode(std::string_view text);

// Whether the address starts with "file:///" (in these letters, as the
// transfer client compares).
bool IsFileUrl(std::wstring_view url);
bool IsFileUrl(std::string_view url);

// The Windows path a "file:///" address names: what follows the three
// slashes (the scheme in any case), %XX escapes decoded, read in `codePage`.
std::wstring FileUrlPath(std::string_view url, uint32_t codePage);

}  // namespace platform
