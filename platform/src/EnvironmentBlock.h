#pragma once
// The environment block a child process receives: the host environment with
// the installer's own changes and the Windows variables of the machine.

#include <string>
#include <vector>

namespace platform::detail {

// "NAME=value" entries in UTF-8.
std::vector<std::string> ChildEnvironment();

}  // namespace platform::detail
