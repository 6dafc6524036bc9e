#pragma once
// REG_SZ values of the installation record key (HKEY_CURRENT_USER
// "Software\KeltoSoft\Quibex").

#include <string>
#include <string_view>

namespace Utils {

// Stores the text without a terminating zero (2 bytes per character).
[[nodiscard]] bool RegWriteString(std::wstring_view valueName, std::wstring_view text);
// Reads a string value, with or without its terminating zero.
[[nodiscard]] bool RegReadString(std::wstring_view valueName, std::wstring& text);

}  // namespace Utils
