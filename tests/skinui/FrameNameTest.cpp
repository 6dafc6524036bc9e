// Frame file names from skin patterns and the frame order of sequences.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "skinui/FrameName.h"
#include "skinui/FrameSequence.h"
#include "skinui/SkinBuilder.h"

namespace quibex::test {
namespace {

// A valid pattern has exactly one integer conversion, which may carry flags, width, precision and
// an `l` length, plus any number of `%%`. Any other pattern gives nullopt. The frame value is
// unsigned, but `%d` prints 0xFFFFFFFF as -1 while `%u` prints 4294967295. `%.0d` with 0 prints
// nothing, as in printf. Rejected patterns include `%s`, `%n`, a `*` width, two conversions, a
// bare `%` and an unfinished `%.3`.
TEST(FrameName, FormatsExactlyOneIntegerConversion) {
    const struct {
        const wchar_t* pattern;
        std::uint32_t frame;
        std::optional<std::wstring> expected;
    } kCases[] = {
        {L"res\\mainWnd\\installBtnAnimate\\%.3d.png", 7,
         L"res\\mainWnd\\installBtnAnimate\\007.png"},
        {L"%03d.png", 23, L"023.png"},
        {L"%d", 1234, L"1234"},
        {L"%5d|", 7, L"    7|"},
        {L"%-4d|", 7, L"7   |"},
        {L"%+d", 7, L"+7"},
        {L"%x/%%", 255, L"ff/%"},
        {L"%#X", 255, L"0XFF"},
        {L"%o", 8, L"10"},
        {L"%lu", 42, L"42"},
        {L"%.0d", 0, L""},
        {L"%d", 0xFFFFFFFFU, L"-1"},
        {L"%u", 0xFFFFFFFFU, L"4294967295"},
        {L"no conversion", 1, std::nullopt},
        {L"%%d", 1, std::nullopt},
        {L"%s.png", 1, std::nullopt},
        {L"%n", 1, std::nullopt},
        {L"%*d", 1, std::nullopt},
        {L"%d%d", 1, std::nullopt},
        {L"%d %s", 1, std::nullopt},
        {L"%", 1, std::nullopt},
        {L"%.3", 1, std::nullopt},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(SkinUI::FormatFrameName(c.pattern, c.frame), c.expected)
            << platform::WideToMultiByte(c.pattern, 65001);
    }
}

// A width of 999999999 must yield exactly kMaxFrameNameLength characters ending in '0', so the
// zero padding is cut before the digit 5 appears. With 300 leading 'a's, the result is only 'a's,
// which means the limit is under 300 and the number is dropped.
TEST(FrameName, LongResultsAreCut) {
    const auto wide = SkinUI::FormatFrameName(L"%0999999999d", 5);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->size(), SkinUI::kMaxFrameNameLength);
    EXPECT_EQ(wide->back(), L'0') << "cut, not padded past the limit";
    const auto long_ = SkinUI::FormatFrameName(std::wstring(300, L'a') + L"%d", 5);
    ASSERT_TRUE(long_);
    EXPECT_EQ(*long_, std::wstring(SkinUI::kMaxFrameNameLength, L'a'));
}

// Steps up to `steps` times and reads each name as an integer, since the tests use the pattern
// "%d". The first empty step records -1 and ends the list.
std::vector<int> Frames(SkinUI::FrameSequence sequence, int steps) {
    std::vector<int> frames;
    for (int i = 0; i < steps; ++i) {
        const auto name = sequence.Step();
        if (!name) {
            frames.push_back(-1);
            break;
        }
        frames.push_back(std::stoi(platform::WideToMultiByte(*name, 65001)));
    }
    return frames;
}

// Count 3 wraps as 0,1,2,0. With round on, it turns at each end without repeating the end frame:
// 0,1,2,1,0. With loop "false", it stops after the last frame. "False" with a capital letter still
// loops. Count 0 shows nothing. A single frame with round on is shown once. With round on and loop
// off, it goes out and back but stops instead of showing frame 0 again. "yes" counts as on for
// `sequenceround`.
TEST(FrameSequence, StepsThroughFramesByTheEndRules) {
    const struct {
        const char* what;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> attributes;
        int steps;
        std::vector<int> expected;  // -1: stopped
    } kCases[] = {
        {"wraps", {{L"sequencecount", L"3"}}, 5, {0, 1, 2, 0, 1}},
        {"reverses",
         {{L"sequencecount", L"3"}, {L"sequenceround", L"true"}},
         8,
         {0, 1, 2, 1, 0, 1, 2, 1}},
        {"stops after the last",
         {{L"sequencecount", L"3"}, {L"sequenceloop", L"false"}},
         5,
         {0, 1, 2, -1}},
        {"only exact false is off",
         {{L"sequencecount", L"2"}, {L"sequenceloop", L"False"}},
         4,
         {0, 1, 0, 1}},
        {"no frames stops", {{L"sequencecount", L"0"}}, 3, {-1}},
        {"one frame reversing shows it and stops",
         {{L"sequencecount", L"1"}, {L"sequenceround", L"true"}},
         3,
         {0, -1}},
        {"reversing without loop stops at the start",
         {{L"sequencecount", L"3"}, {L"sequenceround", L"yes"}, {L"sequenceloop", L"false"}},
         6,
         {0, 1, 2, 1, -1}},
    };
    for (const auto& c : kCases) {
        SkinUI::FrameSequence sequence;
        // The pattern is set first, and its return value is not checked. The table's own
        // attributes must all be accepted.
        sequence.SetAttribute(L"sequencebkimage", L"%d");
        for (const auto& [name, value] : c.attributes) {
            EXPECT_TRUE(sequence.SetAttribute(name, value));
        }
        EXPECT_EQ(Frames(sequence, c.steps), c.expected) << c.what;
    }
}

TEST(FrameSequence, BadPatternsShowNothing) {
    // An empty pattern, `%s`, a pattern with no conversion and one with two conversions all give
    // no first frame, even with a count of 4.
    for (const wchar_t* pattern : {L"", L"%s", L"frame.png", L"%d-%d"}) {
        SkinUI::FrameSequence sequence;
        sequence.SetAttribute(L"sequencebkimage", pattern);
        sequence.SetAttribute(L"sequencecount", L"4");
        EXPECT_FALSE(sequence.Step()) << platform::WideToMultiByte(pattern, 65001);
    }
    SkinUI::FrameSequence sequence;
    // An attribute name the sequence does not know is refused.
    EXPECT_FALSE(sequence.SetAttribute(L"bkimage", L"x"));
}

// CreateFrameworkControl matches element names in any case, e.g. "option" and "CHECKBOX", and
// GetClass returns the canonical spelling. Sequence elements come only from CreateSequenceControl,
// and "Slider" comes from neither factory. Every framework control made here also answers the
// "Label" interface.
TEST(ControlFactory, ElementNamesMakeTheirControls) {
    const struct {
        const wchar_t* element;
        const wchar_t* framework;  // null: not made
        const wchar_t* sequence;
    } kCases[] = {
        {L"Button", L"Button", nullptr},
        {L"option", L"Option", nullptr},
        {L"CHECKBOX", L"CheckBox", nullptr},
        {L"Progress", L"Progress", nullptr},
        {L"Edit", L"Edit", nullptr},
        {L"SequenceLabel", nullptr, L"SequenceLabel"},
        {L"sequencebutton", nullptr, L"SequenceButton"},
        {L"Slider", nullptr, nullptr},
    };
    for (const auto& c : kCases) {
        const std::string what = platform::WideToMultiByte(c.element, 65001);
        const auto framework = SkinUI::CreateFrameworkControl(c.element);
        const auto sequence = SkinUI::CreateSequenceControl(c.element);
        ASSERT_EQ(framework != nullptr, c.framework != nullptr) << what;
        ASSERT_EQ(sequence != nullptr, c.sequence != nullptr) << what;
        if (framework) {
            EXPECT_EQ(framework->GetClass(), c.framework) << what;
            EXPECT_EQ(framework->GetInterface(c.framework), framework.get()) << what;
            EXPECT_NE(framework->GetInterface(L"Label"), nullptr) << what;
        }
        if (sequence) {
            EXPECT_EQ(sequence->GetClass(), c.sequence) << what;
            EXPECT_EQ(sequence->GetInterface(c.sequence), sequence.get()) << what;
        }
    }
}

}  // namespace
}  // namespace quibex::test
