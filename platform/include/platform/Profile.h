#pragma once
// Profile (INI) files with the Windows profile-function semantics: section
// and key names match without regard to case, the first of duplicate keys
// wins, blanks around names and values are trimmed, a missing file or key
// gives the default, results are cut to the caller's buffer. Writes replace
// the file atomically. Files are read as UTF-16 when they start with its
// byte-order mark, else in the ANSI code page; new files are written in the
// ANSI code page.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// GetPrivateProfileString: copies at most size-1 characters and a zero into
// `buffer`; returns the number of characters copied (size-1 when cut).
// `defaultValue` may be null (empty default).
uint32_t GetProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                          wchar_t* buffer, uint32_t size, std::wstring_view file);
// Convenience form with a buffer of `bufferSize` characters.
std::wstring GetProfileString(std::wstring_view section, std::wstring_view key,
                              std::wstring_view defaultValue, std::wstring_view file,
                              uint32_t bufferSize = 1024);
// GetPrivateProfileInt: the leading decimal digits of the value (optional
// sign), `defaultValue` when the key is missing, 0 when it has no digits.
uint32_t GetProfileInt(std::wstring_view section, std::wstring_view key, int32_t defaultValue,
                       std::wstring_view file);
// WritePrivateProfileString: creates file, section and key as needed; a null
// `value` deletes the key, a null `key` deletes the section. A line break in
// any of them is refused (kErrorInvalidParameter): it would forge lines.
bool WriteProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                        std::wstring_view file);

}  // namespace platform
