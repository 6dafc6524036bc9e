#pragma once
// Caller texts reach the tracker as UTF-8 or in the system's ANSI code page.
// Normalisation keeps valid UTF-8 (and the empty text) as it is and converts
// anything else from the ANSI code page to UTF-8.

#include <string>
#include <string_view>

namespace kelto::usage {

std::string NormalizeUtf8(std::string_view text);
// UTF-16 text of the installer to UTF-8, and the ANSI code page both ways.
std::string WideToUtf8(std::wstring_view text);
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

}  // namespace kelto::usage
