#pragma once
// Quoting of arguments for a Windows command line, the inverse of the
// splitting rules, and the variable that hands a child its exact line.

#include <string>
#include <string_view>

namespace platform::detail {

// The variable carrying a child's Windows command line byte for byte (UTF-8);
// the child uses it when its argument vector matches it.
inline constexpr const char* kCommandLineVariable = "QUIBEX_COMMAND_LINE";

// An argument as CommandLineToArgvW reads it back unchanged.
std::wstring QuoteArgument(std::wstring_view argument);

}  // namespace platform::detail
