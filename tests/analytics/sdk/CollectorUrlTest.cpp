// Where records go without a collector URL from the tracker.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FreshMachine.h"
#include "analytics/sdk/CollectorUrl.h"

namespace quibex::test {
namespace {

// Checks how DefaultCollectorUrl picks the upload address from QUIBEX_COLLECTOR_URL. When the
// variable is unset or empty, it falls back to the production endpoint; any other value is used
// exactly as given, project query included.
class CollectorUrl : public FreshMachine {};

struct UrlCase {
    std::optional<std::string> variable;  // QUIBEX_COLLECTOR_URL, nullopt: unset
    const char* url;
};

TEST_F(CollectorUrl, VariableReplacesTheProductionEndpoint) {
    const UrlCase kCases[] = {
        {std::nullopt, "https://collect.quibex.invalid/sa?project=pc"},
        {"http://127.0.0.1:8123/sa?project=pc", "http://127.0.0.1:8123/sa?project=pc"},
        {"", "https://collect.quibex.invalid/sa?project=pc"},
        {"https://collector.example.invalid/sa?project=beta",
         "https://collector.example.invalid/sa?project=beta"},
    };
    for (const UrlCase& c : kCases) {
        // The variable is set or unset again before every call, so no case depends on the one
        // before it.
        setEnv("QUIBEX_COLLECTOR_URL", c.variable);
        EXPECT_EQ(usage_analytics::DefaultCollectorUrl(), c.url)
            << "with the variable " << (c.variable ? "\"" + *c.variable + "\"" : "unset");
    }
}

}  // namespace
}  // namespace quibex::test
