#pragma once
// Refusals and upload failures are reported as whole lines on standard
// error, one write each, so lines of several threads never mix.

#include <string_view>

namespace usage_analytics {

void WriteErrorLine(std::string_view text);

}  // namespace usage_analytics
