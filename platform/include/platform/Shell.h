#pragma once
// The shell's "open" verb: programs are started, documents and addresses go
// to xdg-open. With QUIBEX_SHELL_OPEN_LOG set, each request is appended to
// that file as one line ("open<TAB>target<TAB>parameters<TAB>folder")
// instead of being carried out.

#include <string_view>

namespace platform {

bool ShellOpen(std::wstring_view target, std::wstring_view parameters, std::wstring_view directory);

}  // namespace platform
