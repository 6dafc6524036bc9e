/*
 * Appends a line feed, writes the line with one fwrite and flushes standard error at once.
 */
#include "ErrorStream.h"

#include <cstdio>
#include <string>

namespace usage_analytics {

void WriteErrorLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace usage_analytics
