#pragma once
// The variable that hands a child its exact Windows command line.

#include <string>
#include <string_view>

namespace platform::detail {

// The variable carrying a child's Windows command line byte for byte (UTF-8);
// the child uses it when its argument vector matches it.
inline constexpr const char* kCommandLineVariable = "QUIBEX_COMMAND_LINE";

}  // namespace platform::detail
