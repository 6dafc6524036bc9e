#pragma once
// The debugger output channel (OutputDebugString). QUIBEX_DEBUG_OUTPUT names
// a file (appended) or "-" (standard error); unset means no debugger listens
// and nothing is written. Each call is written whole, so lines from several
// threads never mix.

#include <string_view>

namespace platform {

void OutputDebugText(std::wstring_view text);
void OutputDebugTextNarrow(std::string_view ansiText);
bool IsDebugOutputAttached();

}  // namespace platform
