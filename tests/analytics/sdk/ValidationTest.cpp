// The checks of names, ids and string values, and the lines they write.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "AnalyticsWorld.h"
#include "analytics/sdk/PropertiesNode.h"
#include "analytics/sdk/Validation.h"

namespace quibex::test {
namespace {

using usage_analytics::CheckId;
using usage_analytics::CheckIdentifier;
using usage_analytics::CheckProperties;
using usage_analytics::IsStrictUtf8;
using usage_analytics::PropertiesNode;
using usage_analytics::ValueNode;

// Exact lines on standard error, trailing newline included; the label passed to CheckIdentifier
// ("Event Name") is put into the text.
constexpr char kTooLong[] = "The Event Name is empty or too long, max length is 100\n";
constexpr char kNotAName[] = "The Event Name need to be a valid variable name.\n";

struct IdentifierCase {
    std::string text;
    bool passes;
    // An empty message means nothing may be written when the check passes.
    const char* message;  // the line on standard error when it fails
};

TEST(Identifier, LengthAndCharacterRules) {
    // Length 100 passes and 101 fails, and the empty name shares the length message; the first
    // character may be a letter, '_' or '$', later ones also digits, as the 100-byte "$" plus 99
    // digits shows, while '-', space, '.', a leading digit and non-ASCII bytes are refused.
    const IdentifierCase kCases[] = {
        {std::string(100, 'a'), true, ""},
        {std::string(101, 'a'), false, kTooLong},
        {"", false, kTooLong},
        {"a", true, ""},
        {"$SignUp", true, ""},
        {"_private", true, ""},
        {"Z9_$", true, ""},
        {"9lives", false, kNotAName},
        {"kt-task", false, kNotAName},
        {"kt task", false, kNotAName},
        {"caf\xc3\xa9", false, kNotAName},
        {"a.b", false, kNotAName},
        {"$" + std::string(99, '1'), true, ""},
    };
    for (const IdentifierCase& c : kCases) {
        bool passed = false;
        // The result is captured inside the lambda, because StderrOf returns only the captured
        // text.
        const std::string err = StderrOf([&] { passed = CheckIdentifier(c.text, "Event Name"); });
        EXPECT_EQ(passed, c.passes) << "name of " << c.text.size() << " bytes: " << c.text;
        EXPECT_EQ(err, c.message) << "name: " << c.text;
    }
}

struct IdCase {
    std::string text;
    bool passes;
    const char* message;
};

TEST(Id, EmptyAndLengthRules) {
    // Ids are only checked for being empty or longer than 255 bytes; control bytes and non-UTF-8
    // bytes are accepted as they are.
    const IdCase kCases[] = {
        {"", false, "The Distinct ID is empty.\n"},
        {"x", true, ""},
        {std::string(255, 'd'), true, ""},
        {std::string(256, 'd'), false, "The Distinct ID is too long, max length is 255.\n"},
        {"any bytes \x01 \xff go", true, ""},
    };
    for (const IdCase& c : kCases) {
        bool passed = false;
        const std::string err = StderrOf([&] { passed = CheckId(c.text, "Distinct ID"); });
        EXPECT_EQ(passed, c.passes) << "id of " << c.text.size() << " bytes";
        EXPECT_EQ(err, c.message);
    }
}

struct Utf8Case {
    const char* what;
    std::string bytes;
    bool valid;
};

TEST(StrictUtf8, AcceptsOnlyWellFormedPrintableText) {
    // Accepted text must be well-formed UTF-8 with no control character except tab, line feed and
    // carriage return; overlong forms, surrogates, code points above the largest one, stray
    // continuation bytes and truncated sequences are refused, with each boundary tested on both
    // sides.
    const Utf8Case kCases[] = {
        {"empty", "", true},
        {"plain ASCII", "Quibex 1.0 (x64)", true},
        {"tab, line feed, carriage return", "a\tb\nc\rd", true},
        {"DEL 0x7F", "a\x7f", false},
        {"control byte 0x01", std::string("a\x01", 2), false},
        {"NUL byte", std::string("a\0b", 3), false},
        {"escape 0x1B", "\x1b[0m", false},
        {"lone 0xE9 (Latin-1 e acute)", "caf\xe9", false},
        {"two-byte e acute", "caf\xc3\xa9", true},
        {"lone continuation byte", "\x80", false},
        {"overlong slash C0 AF", "\xc0\xaf", false},
        {"overlong C1 BF", "\xc1\xbf", false},
        {"smallest two-byte C2 80", "\xc2\x80", true},
        {"largest two-byte DF BF", "\xdf\xbf", true},
        {"overlong three-byte E0 80 AF", "\xe0\x80\xaf", false},
        {"overlong three-byte E0 9F BF", "\xe0\x9f\xbf", false},
        {"smallest three-byte E0 A0 80", "\xe0\xa0\x80", true},
        {"Chinese text", "\xe5\xbe\xae\xe8\xbd\xaf\xe9\x9b\x85\xe9\xbb\x91", true},
        {"last before surrogates ED 9F BF", "\xed\x9f\xbf", true},
        {"first surrogate ED A0 80", "\xed\xa0\x80", false},
        {"last surrogate ED BF BF", "\xed\xbf\xbf", false},
        {"EE 80 80 private use", "\xee\x80\x80", true},
        {"truncated three-byte", "\xe4\xb8", false},
        {"three-byte with bad second", "\xe4\x28\xad", false},
        {"overlong four-byte F0 8F BF BF", "\xf0\x8f\xbf\xbf", false},
        {"smallest four-byte F0 90 80 80", "\xf0\x90\x80\x80", true},
        {"emoji F0 9F 98 80", "\xf0\x9f\x98\x80", true},
        {"F3 BF BF BF", "\xf3\xbf\xbf\xbf", true},
        {"largest code point F4 8F BF BF", "\xf4\x8f\xbf\xbf", true},
        {"above U+10FFFF F4 90 80 80", "\xf4\x90\x80\x80", false},
        {"F5 lead byte", "\xf5\x80\x80\x80", false},
        {"FF byte", "\xff", false},
        {"truncated four-byte", "\xf0\x9f\x98", false},
    };
    for (const Utf8Case& c : kCases) {
        EXPECT_EQ(IsStrictUtf8(c.bytes), c.valid) << c.what;
    }
}

// 8192 bytes is the longest string value accepted; 8193 is refused.
TEST(StringProperty, RefusedValuesLeaveTheObjectUnchanged) {
    PropertiesNode properties;
    const std::string longest(8192, 'x');
    const std::string tooLong(8193, 'x');
    EXPECT_TRUE(properties.SetString("kt_fits", longest));
    std::string err = StderrOf([&] { EXPECT_FALSE(properties.SetString("kt_long", tooLong)); });
    // The refused value is echoed in full in the message, so this line holds all 8193 bytes.
    EXPECT_EQ(err, "String property 'kt_long' is too long, value: " + tooLong + "\n");
    err = StderrOf([&] { EXPECT_FALSE(properties.SetString("kt_latin1", "caf\xe9")); });
    // Invalid bytes are written to the message raw, not escaped.
    EXPECT_EQ(err, "String property 'kt_latin1' is not valid UTF-8 string, value: caf\xe9\n");
    err = StderrOf([&] { EXPECT_FALSE(properties.SetString("kt_del", "a\x7f")); });
    EXPECT_EQ(err, "String property 'kt_del' is not valid UTF-8 string, value: a\x7f\n");

    // size counts keys, so only one of the four attempts left an entry.
    ASSERT_EQ(properties.size(), 1u) << "only the value of 8192 bytes should be stored";
    EXPECT_EQ(properties.Find("kt_fits")->text(), longest);

    // A refused value does not replace what the key held before.
    EXPECT_TRUE(properties.SetString("kt_fits", "short"));
    (void)StderrOf([&] { EXPECT_FALSE(properties.SetString("kt_fits", tooLong)); });
    EXPECT_EQ(properties.Find("kt_fits")->text(), "short");
    // The cast selects the const char* overload; a null pointer is refused and creates no key.
    EXPECT_FALSE(properties.SetString("kt_null", static_cast<const char*>(nullptr)));
    EXPECT_FALSE(properties.Contains("kt_null"));
}

TEST(NumberProperty, NonFiniteNumbersAreRefused) {
    PropertiesNode properties;
    // NaN and both infinities each give the same message, and none of them adds the key.
    const double kValues[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (const double value : kValues) {
        const std::string err =
            StderrOf([&] { EXPECT_FALSE(properties.SetNumber("kt_ratio", value)); });
        EXPECT_EQ(err, "Number property 'kt_ratio' is not a finite number.\n");
    }
    EXPECT_TRUE(properties.empty());
    // After the refusals the same key still accepts a finite value, stored as a number.
    EXPECT_TRUE(properties.SetNumber("kt_ratio", 0.25));
    EXPECT_EQ(properties.Find("kt_ratio")->tag(), ValueNode::kNumber);
}

TEST(Setters, StoreTheirTags) {
    PropertiesNode properties;
    // The double overload stores a number, while the int32_t overload stores an integer.
    properties.SetNumber("n", 1.5);
    properties.SetNumber("i", int32_t{-7});
    EXPECT_TRUE(properties.SetString("s", "text"));
    properties.SetBool("b", true);
    properties.SetList("l", {"x", "y"});
    properties.SetDateTime("d", 1700000000, 250);
    usage_analytics::utils::ObjectNode nested;
    nested.SetValue("k", ValueNode::Integer(1));
    properties.SetObject("o", nested);

    EXPECT_EQ(properties.Find("n")->tag(), ValueNode::kNumber);
    EXPECT_EQ(properties.Find("i")->tag(), ValueNode::kInteger);
    EXPECT_EQ(properties.Find("i")->integer(), -7) << "a 32-bit integer is sign-extended";
    EXPECT_EQ(properties.Find("s")->tag(), ValueNode::kString);
    EXPECT_EQ(properties.Find("b")->tag(), ValueNode::kBoolean);
    EXPECT_EQ(properties.Find("l")->tag(), ValueNode::kList);
    EXPECT_EQ(properties.Find("d")->tag(), ValueNode::kDateTime);
    // SetObject on a properties node stores nothing, while the plain ObjectNode below keeps the
    // nested object.
    EXPECT_FALSE(properties.Contains("o")) << "properties never hold nested objects";

    usage_analytics::utils::ObjectNode plain;
    plain.SetObject("o", nested);
    ASSERT_TRUE(plain.Contains("o"));
    EXPECT_EQ(plain.Find("o")->tag(), ValueNode::kObject);
    // ToJson writes compact JSON with no spaces.
    EXPECT_EQ(plain.ToJson(), R"({"o":{"k":1}})");
}

struct PropertyCheckCase {
    const char* what;
    PropertiesNode properties;
    bool passes;
    const char* message;
};

// Builds and returns a node filled by the lambda, so filled nodes can be written inline in the
// case array.
PropertiesNode With(const std::function<void(PropertiesNode&)>& fill) {
    PropertiesNode properties;
    fill(properties);
    return properties;
}

TEST(PropertyCheck, KeysTimeAndProject) {
    // CheckProperties applies the identifier rules to each key under the label "Property Key", and
    // also checks the types of reserved keys: $time must be a date-time and $project a string; an
    // empty node passes.
    const PropertyCheckCase kCases[] = {
        {"empty properties", PropertiesNode(), true, ""},
        {"ordinary keys", With([](auto& p) { p.SetNumber("kt_count", int32_t{3}); }), true, ""},
        {"key that begins with a digit", With([](auto& p) { p.SetNumber("1st", int32_t{1}); }),
         false, "The Property Key need to be a valid variable name.\n"},
        {"key of 101 bytes", With([](auto& p) { p.SetBool(std::string(101, 'k'), true); }), false,
         "The Property Key is empty or too long, max length is 100\n"},
        {"$time as a date-time", With([](auto& p) { p.SetDateTime("$time", 1, 2); }), true, ""},
        {"$time as a string", With([](auto& p) { p.SetString("$time", "2024-01-01"); }), false,
         "The property '$time' should be DateTime type.\n"},
        {"$time as an integer", With([](auto& p) { p.SetNumber("$time", int32_t{5}); }), false,
         "The property '$time' should be DateTime type.\n"},
        {"$project as a string", With([](auto& p) { p.SetString("$project", "demo"); }), true, ""},
        {"$project as a number", With([](auto& p) { p.SetNumber("$project", 2.0); }), false,
         "The property '$project' should be String type.\n"},
    };
    for (const PropertyCheckCase& c : kCases) {
        bool passed = false;
        const std::string err = StderrOf([&] { passed = CheckProperties(c.properties); });
        EXPECT_EQ(passed, c.passes) << c.what;
        EXPECT_EQ(err, c.message) << c.what;
    }
}

}  // namespace
}  // namespace quibex::test
