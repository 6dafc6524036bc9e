// Pure rules of the tracker: the A/B group, context registration, the
// enumeration texts, version names and user agents, GUID and time texts.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "analytics/tracker/DeviceProperties.h"
#include "analytics/tracker/KtContextProperties.h"
#include "analytics/tracker/KtEnums.h"
#include "analytics/tracker/KtException.h"

namespace quibex::test {
using namespace kelto::usage;

namespace {

// The message of the KtException `call` raises, or "" when it raises none.
template <typename Call>
std::string RaisedMessage(Call&& call) {
    // Only KtException is caught; any other exception escapes to the test.
    try {
        call();
    } catch (const KtException& e) {
        return e.what();
    }
    return "";
}

struct AbCase {
    const char* value;
    bool valid;
    const char* message;  // the refusal, "" when none
};
// Valid values have one to three characters: the first is A to Z, the rest A to Z or 0 to 9. An
// empty value returns false without throwing, and every other refusal throws with the exact
// message shown.
const AbCase kAbCases[] = {
    {"IN", true, ""},
    {"A1", true, ""},
    {"A", true, ""},
    {"Z99", true, ""},
    {"", false, ""},
    {"ABCD", false, "value's length is great than 3."},
    {"in", false, "First char is not in A to Z"},
    {"1A", false, "First char is not in A to Z"},
    {"A-", false, "second char is not in A to Z and 0 to 9"},
    {"Ab", false, "second char is not in A to Z and 0 to 9"},
    {"AB-", false, "third char is not in A to Z and 0 to 9"},
};

TEST(AbGroupRule, AcceptsOnlyShortUpperCaseGroups) {
    for (const AbCase& c : kAbCases) {
        bool valid = false;
        // If the call throws, the assignment never runs, so valid stays false.
        const std::string message = RaisedMessage([&] { valid = isValidABValue(c.value); });
        EXPECT_EQ(message, c.message) << "A/B value \"" << c.value << "\"";
        EXPECT_EQ(valid, c.valid) << "A/B value \"" << c.value << "\"";
    }
}

TEST(ContextProperties, RegistersTheGroupForTheNamedEventTypesOnly) {
    KtContextProperties context;
    // The group is stored as the string property ktc_ab, only for the event types listed.
    context.setProperty("IN", {KtEventTypeTask, KtEventTypeClick});
    for (int32_t type = 0; type < kKtEventTypeCount; ++type) {
        const auto& entries = context.getEventProperties(type);
        if (type == KtEventTypeTask || type == KtEventTypeClick) {
            ASSERT_EQ(entries.size(), 1u) << "event type " << type;
            EXPECT_EQ(entries[0].key, "ktc_ab");
            EXPECT_EQ(entries[0].type, KtPropertyEntry::String);
            EXPECT_EQ(std::get<std::string>(*entries[0].value), "IN");
        } else {
            EXPECT_TRUE(entries.empty()) << "event type " << type;
        }
    }
}

TEST(ContextProperties, RefusesASecondGroupAndIndexesOutOfRange) {
    KtContextProperties context;
    context.setProperty("IN", {KtEventTypeView});
    // ktc_ab can be set only once per context, even with another group and the same event type.
    EXPECT_EQ(RaisedMessage([&] { context.setProperty("A1", {KtEventTypeView}); }),
              "Property[ktc_ab] already exist!");
    KtContextProperties other;
    // In these checks, indexes 0 through 14 are accepted. Both 15 and -1 are refused with the
    // index in the message.
    EXPECT_EQ(RaisedMessage([&] { other.setProperty("IN", {15}); }), "KtEvent[15] overflow!");
    EXPECT_EQ(RaisedMessage([&] { (void)other.getEventProperties(15); }), "KtEvent[15] overflow!");
    EXPECT_EQ(RaisedMessage([&] { (void)other.getEventProperties(-1); }), "KtEvent[-1] overflow!");
    EXPECT_EQ(RaisedMessage([&] { (void)other.getEventProperties(14); }), "");
}

TEST(ContextProperties, ExceptionsNameTheirOperation) {
    try {
        KtContextProperties().getEventProperties(20);
        FAIL() << "an index of 20 must be refused";
    } catch (const KtException& e) {
        // An out-of-range index reports the operation's name, with -1 for both the error code and
        // the sub-code.
        EXPECT_EQ(e.functionName(), "getEventProperties");
        EXPECT_EQ(e.errorCode, -1);
        EXPECT_EQ(e.subCode, -1);
    }
}

struct EnumCase {
    std::string text;
    std::string expected;
};

TEST(EnumerationTexts, KnownValuesHaveTheirWireTexts) {
    // The wire texts are compared exactly as listed, including the spelling "UpgrateStart".
    const EnumCase cases[] = {
        {toString(KtEditionChina), "china"},
        {toString(KtEditionOverseas), "overseas"},
        {toString(KtEventTypeLaunch), "PaLaunchPal"},
        {toString(KtEventTypeAppOpenNotification), "AppOpenNotification"},
        {toString(KtUserTypeKeltoUserId), "keltouserid"},
        {toString(KtUserTypeFacebook), "facebook"},
        {toString(KtResultCancelled), "Cancelled"},
        {toString(KtResultUnknown), "Unknown"},
        {toString(ClickTypeButton), "Button"},
        {toString(ClickTypeOthers), "Others"},
        {toString(KtIoTypeOutput), "Output"},
        {toString(KtCurrencyMOP), "MOP"},
        {toString(KtCurrencyGBP), "GBP"},
        {toString(KtPaidPlatformChinaUnionPay), "ChinaUnionPay"},
        {toString(KtIapTypeNonRenewable), "NonRenewable"},
        {toString(KtUpdateOpUpgrateStart), "UpgrateStart"},
        {toString(KtUpdateResultUpdateable), "Updateable"},
    };
    for (const EnumCase& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(EnumerationTexts, UnknownValuesAreRefusedWithTheirMessages) {
    // Every out-of-range value throws. Most messages name the type and the value, but the I/O
    // type's message does not.
    const EnumCase cases[] = {
        {RaisedMessage([] { toString(static_cast<KtEdition>(2)); }), "Unknown edition [2]!"},
        {RaisedMessage([] { toString(static_cast<KtEventType>(15)); }), "Unknown Event [15]!"},
        {RaisedMessage([] { toString(static_cast<KtUserType>(12)); }), "Unknown user type [12]!"},
        {RaisedMessage([] { toString(static_cast<KtResult>(4)); }), "Unknown task result [4]!"},
        {RaisedMessage([] { toString(static_cast<ClickType>(-1)); }), "Unknown ClickType [-1]!"},
        {RaisedMessage([] { toString(static_cast<KtIoType>(2)); }), "the io type is invalid"},
        {RaisedMessage([] { toString(static_cast<KtCurrency>(11)); }), "Unknown currency [11]!"},
        {RaisedMessage([] { toString(static_cast<KtPaidPlatform>(10)); }),
         "Unknown paid platform [10]!"},
        {RaisedMessage([] { toString(static_cast<KtIapType>(4)); }), "Unknown ktIapType [4]!"},
        {RaisedMessage([] { toString(static_cast<KtUpdateOp>(5)); }), "Unknown KtUpdateOp [5]!"},
        {RaisedMessage([] { toString(static_cast<KtUpdateResult>(6)); }),
         "Unknown KtUpdateResult [6]!"},
    };
    for (const EnumCase& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

struct VersionCase {
    uint32_t major, minor, build;
    bool is64Bit;
    bool serverR2;
    const char* name;
};
// Versions below 5.0 give "XP-". 5.2 depends on the word size and R2. At 10.0, builds below 22000
// give "10" and from 22000 give "11". Versions past the table print as numbers.
const VersionCase kVersionCases[] = {
    {4, 10, 1998, false, false, "XP-"},
    {0, 0, 0, false, false, "XP-"},
    {5, 0, 2195, false, false, "2K"},
    {5, 1, 2600, false, false, "XP"},
    {5, 2, 3790, true, false, "XP64"},
    {5, 2, 3790, false, false, "Server 2003"},
    {5, 2, 3790, false, true, "Server 2003 R2"},
    {5, 3, 0, true, false, "XP+"},
    {6, 0, 6002, true, false, "Vista64"},
    {6, 0, 6002, false, false, "Vista"},
    {6, 1, 7601, true, false, "7"},
    {6, 1, 7601, false, false, "7-32"},
    {6, 2, 9200, true, false, "8"},
    {6, 2, 9200, false, false, "8-32"},
    {6, 3, 9600, false, false, "8.1"},
    {6, 4, 9841, true, false, "8.1+"},
    {10, 0, 19045, true, false, "10"},
    {10, 0, 21999, false, false, "10"},
    {10, 0, 22000, true, false, "11"},
    {10, 0, 22621, true, false, "11"},
    {10, 1, 0, true, false, "11+"},
    {7, 2, 300, true, false, "7.2.300"},
    {12, 0, 70000, true, false, "12.0.4464"},  // the build's low 16 bits
};

TEST(VersionNames, FollowTheWindowsVersionTable) {
    for (const VersionCase& c : kVersionCases) {
        EXPECT_EQ(VersionNameOf({c.major, c.minor, c.build}, c.is64Bit, c.serverR2), c.name)
            << c.major << "." << c.minor << "." << c.build << (c.is64Bit ? " 64-bit" : "");
    }
}

TEST(UserAgents, NameTheVersionAndTheWordSize) {
    // The format is "Mozilla/5.0(Windows <name>; Win64 or Win32;)", with no space before the
    // bracket.
    EXPECT_EQ(UserAgentOf("11", true), "Mozilla/5.0(Windows 11; Win64;)");
    EXPECT_EQ(UserAgentOf("7-32", false), "Mozilla/5.0(Windows 7-32; Win32;)");
}

TEST(GuidTexts, AreUpperCaseAndThirtySixCharactersLong) {
    platform::Guid guid;
    // The text is data1 as eight hex digits, then data2 and data3 as four each, then two bytes of
    // data4 and the remaining six, in upper case and zero-padded. For example, 0x00EF prints as
    // "00EF".
    guid.data1 = 0x0123ABCD;
    guid.data2 = 0x00EF;
    guid.data3 = 0x4A5B;
    guid.data4 = {0x8C, 0x01, 0x02, 0x03, 0xA4, 0xB5, 0xC6, 0xD7};
    EXPECT_EQ(GuidText(guid), "0123ABCD-00EF-4A5B-8C01-0203A4B5C6D7");
}

TEST(GuidTexts, FallbackDrawsEightNumbersFromTheSeededTwister) {
    // 5489 is mt19937's default seed. The replay generator reproduces the same draws to build the
    // expected text.
    std::mt19937 generator(5489);
    std::mt19937 replay(5489);
    std::uniform_int_distribution<uint32_t> draw(0, 2147483646u);
    uint32_t d[9];
    // The first draw lands in d[1], which is printed last.
    for (int i = 1; i <= 8; ++i)
        d[i] = draw(replay);
    char expected[80];
    // %x adds no padding, so some groups vary in length. (d5 & 0xFFF) | 0x4000 always starts with
    // 4. d4 % 0x3FFF lies between 0 and 0x3FFE, so adding 0x8000 puts the first digit in 8 to b;
    // for example, 0x1234 becomes 0x9234.
    std::snprintf(expected, sizeof expected, "%x%x-%x-%x-%x-%x%x%x", d[8], d[7], d[6],
                  (d[5] & 0xFFFu) | 0x4000u, (d[4] % 0x3FFFu) + 0x8000u, d[3], d[2], d[1]);
    const std::string text = FallbackGuidText(generator);
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(std::regex_match(
        text, std::regex("[0-9a-f]+-[0-9a-f]+-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]+")))
        << text;
    // The generator has moved on, so a second call produces different text.
    EXPECT_NE(FallbackGuidText(generator), text) << "each fallback draws new numbers";
}

struct TimeCase {
    int64_t value;
    int64_t seconds;
    int32_t milliseconds;
};
// Values from 157789440000 upward are read as milliseconds: for example, 1600000000123 gives
// 1600000000 seconds and 123 ms. Anything below is taken as seconds.
const TimeCase kTimeCases[] = {
    {1700000000, 1700000000, 0},
    {1700000000000, 1700000000, 0},
    {1600000000123, 1600000000, 123},
    {157789439999, 157789439999, 0},  // just below the threshold: seconds
    {157789440000, 157789440, 0},     // the threshold: milliseconds
};

TEST(DateTimeValues, LargeValuesAreMillisecondsSmallOnesSeconds) {
    for (const TimeCase& c : kTimeCases) {
        const SplitTime split = SplitSecondsOrMilliseconds(c.value);
        EXPECT_EQ(split.seconds, c.seconds) << c.value;
        EXPECT_EQ(split.milliseconds, c.milliseconds) << c.value;
    }
    // The same instant in seconds and in milliseconds gives the same text. Milliseconds, when
    // present, follow the seconds after a dot.
    EXPECT_EQ(DateTimeText(1700000000), DateTimeText(1700000000000));
    EXPECT_TRUE(std::regex_match(DateTimeText(1600000000123),
                                 std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.123)")));
}

}  // namespace
}  // namespace quibex::test
