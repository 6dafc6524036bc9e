/*
 * The collector endpoint comes from an environment variable when it is set and non-empty,
 * converted to UTF-8; otherwise it is the built-in default.
 */
#include "analytics/sdk/CollectorUrl.h"

#include <optional>

#include "platform/Environment.h"
#include "platform/Text.h"

namespace usage_analytics {

std::string DefaultCollectorUrl() {
    // Each byte of the narrow name becomes one wide character; sizeof minus one leaves out the
    // terminator.
    const std::wstring name(kCollectorUrlVariable,
                            kCollectorUrlVariable + sizeof kCollectorUrlVariable - 1);
    const std::optional<std::wstring> value = platform::GetEnvironmentVariable(name);
    if (value && !value->empty()) {
        return platform::WideToMultiByte(*value, platform::kCodePageUtf8);
    }
    return kDefaultCollectorUrl;
}

}  // namespace usage_analytics
