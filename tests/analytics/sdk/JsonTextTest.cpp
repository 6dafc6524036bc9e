// The compact JSON form of values and objects.

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "FreshMachine.h"
#include "analytics/sdk/JsonText.h"
#include "analytics/sdk/ObjectNode.h"
#include "analytics/sdk/PropertiesNode.h"

namespace quibex::test {
namespace {

using usage_analytics::AppendJsonNumber;
using usage_analytics::AppendJsonString;
using usage_analytics::FormatLocalDateTime;
using usage_analytics::PropertiesNode;
using usage_analytics::ValueNode;

// Renders one number through AppendJsonNumber into a fresh string.
std::string Number(double value) {
    std::string out;
    AppendJsonNumber(out, value);
    return out;
}

// Renders one string through AppendJsonString, surrounding quotes included.
std::string Quoted(const std::string& text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

struct NumberCase {
    double value;
    const char* json;
};

// The expected texts follow the %g style: six significant digits and no trailing zeros, with
// exponent form once the exponent is below -4 or at least 6. For example, 1234567 rounds to
// 1.23457e+06, and 999999.5 rounds up to 1.00000e+06, which prints as 1e+06.
TEST(NumberForm, SixSignificantDigits) {
    const NumberCase kCases[] = {
        {0.5, "0.5"},
        {12.25, "12.25"},
        {1e6, "1e+06"},
        {0.0, "0"},
        {-2.5, "-2.5"},
        {100.0, "100"},
        {123456.0, "123456"},
        {1234567.0, "1.23457e+06"},
        {3.14159265, "3.14159"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1e100, "1e+100"},
        {-1.5e-7, "-1.5e-07"},
        {2.0 / 3.0, "0.666667"},
        {999999.5, "1e+06"},
    };
    for (const NumberCase& c : kCases) {
        EXPECT_EQ(Number(c.value), c.json) << "for " << c.value;
    }
}

struct EscapeCase {
    const char* what;
    std::string text;
    std::string json;
};

TEST(StringForm, EscapesAndBytesKeptAsTheyAre) {
    const EscapeCase kCases[] = {
        {"plain", "Quibex", "\"Quibex\""},
        {"double quote", "say \"hi\"", R"("say \"hi\"")"},
        {"backslash", "C:\\Program Files", R"("C:\\Program Files")"},
        {"tab", "a\tb", R"("a\tb")"},
        {"line feed", "a\nb", R"("a\nb")"},
        {"carriage return", "a\rb", R"("a\rb")"},
        {"backspace", "a\bb", R"("a\bb")"},
        {"form feed", "a\fb", R"("a\fb")"},
        {"slash is not escaped", "a/b", R"("a/b")"},
        {"UTF-8 bytes unchanged", "\xe4\xb8\xad", "\"\xe4\xb8\xad\""},
        {"byte 0x7F unchanged", "a\x7f", "\"a\x7f\""},
        {"other control bytes as \\u00XX", std::string("a\x01\x1f", 3), R"("a\u0001\u001f")"},
        {"empty", "", "\"\""},
    };
    for (const EscapeCase& c : kCases) {
        EXPECT_EQ(Quoted(c.text), c.json) << c.what;
    }
}

class LocalTime : public FreshMachine {};

struct DateTimeCase {
    const char* zone;
    int64_t seconds;
    int32_t milliseconds;
    const char* text;
};

// POSIX TZ strings: "CST-8" is eight hours east of UTC and "EST5" is five hours west, so second 0
// there shows as 19:00 on the previous day.
TEST_F(LocalTime, DateTimesAreWrittenInTheLocalZone) {
    const DateTimeCase kCases[] = {
        {"UTC0", 0, 5, "1970-01-01 00:00:00.005"},
        {"UTC0", 1700000000, 250, "2023-11-14 22:13:20.250"},
        {"CST-8", 1700000000, 999, "2023-11-15 06:13:20.999"},
        {"EST5", 0, 0, "1969-12-31 19:00:00.000"},
    };
    for (const DateTimeCase& c : kCases) {
        setEnv("TZ", c.zone);
        // tzset makes the C library reread TZ; without it, a case could be formatted in the
        // previous case's zone.
        tzset();
        EXPECT_EQ(FormatLocalDateTime(c.seconds, c.milliseconds), c.text) << "zone " << c.zone;
    }
    // Back to UTC, so the PropertiesNode texts below do not depend on the last case's zone.
    setEnv("TZ", "UTC0");
    tzset();
    PropertiesNode properties;
    // 1250 ms is split into one more second plus 250 ms.
    properties.SetDateTime("kt_when", 1700000000, 1250);  // the extra second is carried
    EXPECT_EQ(properties.ToJson(), R"({"kt_when":"2023-11-14 22:13:21.250"})");
    // Setting the same key again replaces the value; -1 ms borrows one second, giving the previous
    // second with .999.
    properties.SetDateTime("kt_when", 1700000000, -1);
    EXPECT_EQ(properties.ToJson(), R"({"kt_when":"2023-11-14 22:13:19.999"})");
}

// Keys come out in byte order, not in insertion order: '$' (0x24) < 'A' (0x41) < '_' (0x5F) < 'a'
// (0x61).
TEST(ObjectForm, KeysInByteOrder) {
    PropertiesNode properties;
    properties.SetBool("b", true);
    properties.SetBool("_a", true);
    properties.SetBool("A", true);
    properties.SetBool("$x", true);
    properties.SetBool("a", true);
    properties.SetBool("$lib", false);
    EXPECT_EQ(properties.ToJson(),
              R"({"$lib":false,"$x":true,"A":true,"_a":true,"a":true,"b":true})");
}

// Integers print with no decimal point, an empty list prints as [], and a node with no keys prints
// as "{}".
TEST(ObjectForm, EveryKindOfValue) {
    PropertiesNode properties;
    properties.SetNumber("n", 0.5);
    properties.SetNumber("i", int32_t{-42});
    EXPECT_TRUE(properties.SetString("s", "tab\there"));
    properties.SetBool("t", true);
    properties.SetBool("f", false);
    properties.SetList("l", {"one", "two \"2\""});
    properties.SetList("e", {});
    EXPECT_EQ(
        properties.ToJson(),
        R"({"e":[],"f":false,"i":-42,"l":["one","two \"2\""],"n":0.5,"s":"tab\there","t":true})");
    EXPECT_EQ(PropertiesNode().ToJson(), "{}");
}

// Setting an existing key replaces it in place, so the size stays 2. Merge copies every key of
// over, and its values win on clashes. Remove reports whether the key was present.
TEST(ObjectForm, SetReplacesAndMergeOverrides) {
    PropertiesNode base;
    base.SetNumber("kt_count", int32_t{1});
    EXPECT_TRUE(base.SetString("kt_name", "first"));
    base.SetNumber("kt_count", int32_t{2});
    EXPECT_EQ(base.size(), 2u);

    PropertiesNode over;
    EXPECT_TRUE(over.SetString("kt_name", "second"));
    over.SetBool("kt_new", true);
    base.Merge(over);
    EXPECT_EQ(base.ToJson(), R"({"kt_count":2,"kt_name":"second","kt_new":true})");
    EXPECT_TRUE(base.Remove("kt_new"));
    EXPECT_FALSE(base.Remove("kt_new"));
    // A default ValueNode holds nothing and reports kUnset.
    EXPECT_EQ(ValueNode().tag(), ValueNode::kUnset);
}

}  // namespace
}  // namespace quibex::test
