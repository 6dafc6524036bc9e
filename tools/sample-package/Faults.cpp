/*
 * Turns a comma-separated fault list into a set of names. The list comes from the switch when it
 * is present, even if empty, and otherwise from the environment variable. Empty items such as the
 * middle of "a,,b" are skipped.
 */
#include "Faults.h"

#include <cstdlib>
#include <sstream>

namespace quibex::sample {

Faults::Faults(const std::optional<std::string>& fromSwitch, const char* environmentVariable) {
    std::string list;
    if (fromSwitch) {
        list = *fromSwitch;
    } else if (const char* value = std::getenv(environmentVariable)) {
        list = value;
    }
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        if (!item.empty()) {
            names_.insert(item);
        }
    }
}

}  // namespace quibex::sample
