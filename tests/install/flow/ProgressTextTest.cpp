// The progress label's formats and the clamping of untrusted numbers.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "flow/ProgressModel.h"
#include "flow/ProgressText.h"

namespace quibex {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct FormatCase {
    const wchar_t* format;
    bool usable;
};

TEST(ProgressFormat, AcceptsExactlyOneIntegerConversionAndPercentSigns) {
    // A single d, u or i conversion passes, with at most a minus flag and a one-digit width
    // (`%-3d` passes, `%123d` does not). A star, a precision, a positional index, a length
    // modifier or any other conversion is refused. `%%` is allowed as a literal, but not as the
    // only content, and a lone `%` is refused.
    const FormatCase cases[] = {
        {L"%d", true},     {L"进度:%d%%", true}, {L"%-3d%%", true}, {L"%u", true},
        {L"%i", true},     {L"%d%d", false},     {L"%s", false},    {L"%n", false},
        {L"%ls%d", false}, {L"%ld", false},      {L"%lld", false},  {L"%x", false},
        {L"%f", false},    {L"%p", false},       {L"%", false},     {L"%%", false},
        {L"abc", false},   {L"", false},         {L"%*d", false},   {L"%.5d", false},
        {L"%1$d", false},  {L"%123d", false},    {L"%d %", false},  {L"%c", false},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(IsUsableProgressFormat(c.format), c.usable) << "case " << (&c - cases);
    }
}

TEST(ProgressFormat, TheBuiltInTextChangesAfterSixtySeconds) {
    // The switch is strict: 60000 ms keeps the first text and 60001 ms shows the second. An
    // unusable label format such as `%s` falls back to the built-in text, while a usable one
    // replaces it.
    EXPECT_EQ(ProgressText(L"", 35, 0), L"正在安装中:35%，请稍候...");
    EXPECT_EQ(ProgressText(L"", 35, 60000), L"正在安装中:35%，请稍候...");
    EXPECT_EQ(ProgressText(L"", 35, 60001), L"正在安装中:35%，请耐心等待...");
    EXPECT_EQ(ProgressText(L"%s", 35, 60001), L"正在安装中:35%，请耐心等待...");
    EXPECT_EQ(ProgressText(L"共%d%%", 35, 60001), L"共35%");
}

TEST(ProgressFormat, TheLanguagesFormatsTakeOverWhenUsable) {
    // The third entry is the zero text shown after a reset. Every entry of `broken` is unusable,
    // so those cases fall back to the built-in texts.
    const ProgressFormats english{L"Installing: %d%%, please wait...",
                                  L"Installing: %d%%, thank you for your patience...",
                                  L"Installing: 0%, please wait..."};
    const ProgressFormats broken{L"Installing: %s", L"%d%d", L""};
    struct Case {
        const ProgressFormats* formats;
        const wchar_t* labelFormat;
        uint64_t ms;
        const wchar_t* text;
    };
    const Case cases[] = {
        {&english, L"", 0, L"Installing: 35%, please wait..."},
        {&english, L"", 60001, L"Installing: 35%, thank you for your patience..."},
        {&english, L"共%d%%", 0, L"共35%"},  // the label's own format still wins
        {&broken, L"", 0, L"正在安装中:35%，请稍候..."},
        {&broken, L"", 60001, L"正在安装中:35%，请耐心等待..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressText(*c.formats, c.labelFormat, 35, c.ms), c.text);
    }
    // One install step before the failure gives the reset something to undo; the reset must then
    // show the language's zero text.
    ProgressModel model(0.7);
    model.SetFormats(english);
    static_cast<void>(model.OnInstallProgress(1.0, 0));
    ProgressDisplay reset;
    ASSERT_TRUE(model.ResetAfterInstallFailure(reset));
    EXPECT_EQ(reset.text, L"Installing: 0%, please wait...") << "the first text, in the language";
}

TEST(ProgressFormat, ALongFormatIsCutAtTheLabelsLength) {
    // The 300 repeated characters before `%d` push the format past the label. The result must be
    // cut to at most 250 characters while keeping its leading text.
    const std::wstring format = std::wstring(300, L'x') + L"%d";
    const std::wstring text = ProgressText(format, 7, 0);
    EXPECT_LE(text.size(), 250u);
    EXPECT_EQ(text.substr(0, 10), L"xxxxxxxxxx");
}

struct FractionCase {
    double value;
    double clamped;
    int percent;
};

TEST(ProgressNumbers, FractionsAndPercentsStayInTheirRange) {
    // Values are clamped to [0, 1], with NaN going to 0, and percents are truncated: 0.355 gives
    // 35. The -0.0 case passes because -0.0 compares equal to 0.0.
    const FractionCase cases[] = {
        {0.0, 0.0, 0},    {0.355, 0.355, 35}, {1.0, 1.0, 100}, {1.5, 1.0, 100}, {1e308, 1.0, 100},
        {kInf, 1.0, 100}, {-kInf, 0.0, 0},    {-3.0, 0.0, 0},  {kNaN, 0.0, 0},  {-0.0, 0.0, 0},
    };
    for (const FractionCase& c : cases) {
        EXPECT_EQ(ClampedFraction(c.value), c.clamped) << c.value;
        EXPECT_EQ(PercentOf(c.value), c.percent) << c.value;
    }
}

TEST(ProgressNumbers, TheInstallersShareIsNotResetBetweenAttempts) {
    // Two zero-valued steps bring the smoothed share to 0.30. The reset clears the bar and its
    // text but not that share, so the next step gives 83.
    ProgressModel model(0.7);
    static_cast<void>(model.OnInstallProgress(0.0, 0));
    static_cast<void>(model.OnInstallProgress(0.0, 0));
    ProgressDisplay reset;
    ASSERT_TRUE(model.ResetAfterInstallFailure(reset));
    EXPECT_EQ(reset.percent, 0);
    EXPECT_EQ(reset.text, L"正在安装中:0%，请稍候...");
    EXPECT_DOUBLE_EQ(model.smoothedInstallFraction(), 0.30);
    EXPECT_EQ(model.OnInstallProgress(0.0, 0).percent, 83);
}

}  // namespace
}  // namespace quibex
