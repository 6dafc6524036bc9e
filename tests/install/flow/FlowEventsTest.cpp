// Sequences of pipeline events through the installation flow, read off the
// wizard as the window would show it: percent, text, page, prompts, records,
// product starts and the run's verdict.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FlowMachine.h"
#include "FlowSteps.h"
#include "WizardDriver.h"
#include "app/settings/InstallerSettings.h"
#include "download/DownloadEvent.h"
#include "install/InstallEvents.h"

namespace quibex::test {
namespace {

// Drives a flow made by the FlowMachine fixture with sequences of download, installer and
// uninstaller events through WizardDriver. It then reads what the wizard would show: percent,
// label text, page, prompts, finishes, product starts and the flow's verdict. The expected
// percentages fit floor(100 × (scale + (1 − scale) × share)) while installing, and scale ×
// progress while downloading. With the default scale 0.7, half a download gives 35, and the
// installer's first share of 0.15 gives 0.745, shown as 74. kRunningPrompt is the prompt expected
// whenever the earlier installation cannot be removed.
const std::wstring kRunningPrompt =
    L"MessageBox1:温馨提示:安装程序检测到Quibex\r\n正在运行，请退出程序后再安装";

// One row holds the steps, fed in order, and everything the wizard must show afterwards. A verdict
// of nullopt means the flow has not decided the run.
struct SequenceCase {
    const char* what;
    std::vector<Step> steps;
    int percent;
    const wchar_t* text;  // nullptr: not checked
    int page;
    std::vector<std::wstring> prompts;
    int finishes;
    int productStarts;
    std::optional<RunVerdict> verdict;
};

// A progress exactly 60000 ms after the latest download start keeps the short-wait text, and 60001
// ms switches to the patience text. A second start at 70000 ms makes 80000 ms only 10000 ms later.
// Download progress that is NaN or negative gives 0, and anything above 1 fills only the
// download's 70. Installer NaN still takes one smoothing step, infinity fills the bar, and a
// negative value never lowers it.
const SequenceCase kSequences[] = {
    {"half the download shows 35 %",
     {{DL_CODE_START, 1.0}, {DL_CODE_PROGRESS, 0.5}},
     35,
     L"正在安装中:35%，请稍候...",
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"exactly 60 s after the download started the text still asks to wait a moment",
     {{DL_CODE_START, 1.0, L"", 0}, {DL_CODE_PROGRESS, 0.5, L"", 60000}},
     35,
     L"正在安装中:35%，请稍候...",
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"later than 60 s the text asks for patience",
     {{DL_CODE_START, 1.0, L"", 0}, {DL_CODE_PROGRESS, 0.5, L"", 60001}},
     35,
     L"正在安装中:35%，请耐心等待...",
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"a new download start restarts the 60 s",
     {{DL_CODE_START, 1.0, L"", 0},
      {DL_CODE_START, 1.0, L"", 70000},
      {DL_CODE_PROGRESS, 0.5, L"", 80000}},
     35,
     L"正在安装中:35%，请稍候...",
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"the first installer progress shows 74 %",
     {{DL_CODE_PROGRESS, 1.0}, {IST_CODE_PROGRESS, 0.0}},
     74,
     L"正在安装中:74%，请稍候...",
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"a reported value above the smoothed one takes over",
     {{IST_CODE_PROGRESS, 0.0}, {IST_CODE_PROGRESS, 0.9}},
     97,
     nullptr,
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"success without any installer progress shows 100 % and the finished page",
     {{DL_CODE_START, 1.0}, {DL_CODE_SUCCESS}, {IST_CODE_START}, {IST_CODE_SUCCESS, 1.0}},
     100,
     L"正在安装中:100%，请稍候...",
     kFinishedPage,
     {},
     1,
     0,
     RunVerdict::Installed},
    {"success starts the product the package asked to start",
     {kExe, kAutoStart, {IST_CODE_SUCCESS, 1.0}},
     100,
     nullptr,
     kFinishedPage,
     {},
     1,
     1,
     RunVerdict::Installed},
    {"a package that asks for a start on request is not started at the finish",
     {kExe, {IST_CODE_STARTUP_STYLE, 2.0}, {IST_CODE_SUCCESS, 1.0}},
     100,
     nullptr,
     kFinishedPage,
     {},
     1,
     0,
     RunVerdict::Installed},
    {"a second success records and starts nothing more",
     {kExe, kAutoStart, {IST_CODE_SUCCESS, 1.0}, {IST_CODE_SUCCESS, 1.0}},
     100,
     nullptr,
     kFinishedPage,
     {},
     1,
     1,
     RunVerdict::Installed},
    {"an error after success is reported only: the finished page stays",
     {{IST_CODE_PROGRESS, 0.0},
      {IST_CODE_SUCCESS, 1.0},
      {IST_CODE_FAIL, 1000.0, L"安装后校验失败"},
      {IST_CODE_PROGRESS, 0.0}},
     100,
     nullptr,
     kFinishedPage,
     {},
     1,
     0,
     RunVerdict::Installed},
    {"a failure before the installer's share keeps the bar",
     {{DL_CODE_PROGRESS, 0.5}, {IST_CODE_FAIL, 1000.0, L""}},
     35,
     L"正在安装中:35%，请稍候...",
     kStartPage,
     {L"MessageBox2:温馨提示:安装失败"},
     0,
     0,
     RunVerdict::InstallFailed},
    {"a failure once the bar showed 70 or more puts it back to the start",
     {{IST_CODE_PROGRESS, 0.0}, {IST_CODE_FAIL, 1000.0, L"磁盘已满"}},
     0,
     L"正在安装中:0%，请稍候...",
     kStartPage,
     {L"MessageBox2:温馨提示:磁盘已满"},
     0,
     0,
     RunVerdict::InstallFailed},
    {"a second failure of the same run shows no second prompt",
     {{IST_CODE_FAIL, 1000.0, L"a"}, {IST_CODE_FAIL, 1000.0, L"b"}},
     0,
     nullptr,
     kStartPage,
     {L"MessageBox2:温馨提示:a"},
     0,
     0,
     RunVerdict::InstallFailed},
    {"an uninstaller that cannot start",
     {{UNIST_CODE_FAIL, 0.0}},
     0,
     nullptr,
     kStartPage,
     {kRunningPrompt},
     0,
     0,
     RunVerdict::EarlierNotRemoved},
    {"an uninstaller that reports a failure",
     {{UNIST_CODE_PROGRESS, 0.0}, {UNIST_CODE_ERROR, 1000.0, L"x"}},
     0,
     nullptr,
     kStartPage,
     {kRunningPrompt},
     0,
     0,
     RunVerdict::EarlierNotRemoved},
    {"the package's message is shown and decides nothing",
     {{IST_CODE_PROGRESS, 0.0}, {IST_CODE_MESSAGE, 0.0, L"请重启电脑"}},
     74,
     nullptr,
     kStartPage,
     {L"MessageBox1:消息:请重启电脑"},
     0,
     0,
     std::nullopt},
    {"a failed download asks about the network",
     {{DL_CODE_START, 1.0}, {DL_CODE_FAIL, 28.0, L"curl"}},
     0,
     nullptr,
     kStartPage,
     {L"NetworkTip::"},
     0,
     0,
     RunVerdict::DownloadFailed},
    {"download progress that is no number shows 0 %",
     {{DL_CODE_PROGRESS, kNaN}},
     0,
     nullptr,
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"download progress beyond the whole fills the download's share only",
     {{DL_CODE_PROGRESS, kInf}},
     70,
     nullptr,
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"download progress of 1e308 fills the download's share only",
     {{DL_CODE_PROGRESS, 1e308}},
     70,
     nullptr,
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"download progress of 1.5 fills the download's share only",
     {{DL_CODE_PROGRESS, 1.5}},
     70,
     nullptr,
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"negative download progress shows 0 %",
     {{DL_CODE_PROGRESS, 0.5}, {DL_CODE_PROGRESS, -3.0}},
     0,
     nullptr,
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"installer progress that is no number still advances by the step",
     {{IST_CODE_PROGRESS, kNaN}},
     74,
     nullptr,
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"installer progress of infinity fills the bar",
     {{IST_CODE_PROGRESS, kInf}},
     100,
     nullptr,
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
    {"negative installer progress never moves the bar back",
     {{IST_CODE_PROGRESS, 0.0}, {IST_CODE_PROGRESS, -1e308}},
     78,
     nullptr,
     kStartPage,
     {},
     0,
     0,
     std::nullopt},
};

class FlowSequences : public FlowMachine, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(FlowSequences, ShowWhatTheWizardShows) {
    const SequenceCase& c = GetParam();
    // The product executable exists so that rows asking for an automatic start can actually start
    // it.
    PlaceFile(kProductExe);
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    for (const Step& step : c.steps) {
        // Each step's atMs becomes the fixture clock before its event, which is how the 60 s rows
        // control elapsed time.
        clockMs = step.atMs;
        wizard.Event(step.code, step.value, step.text);
    }
    EXPECT_EQ(wizard.view.percent, c.percent) << c.what;
    if (c.text != nullptr) {
        EXPECT_EQ(wizard.view.text, c.text) << c.what;
    }
    EXPECT_EQ(wizard.view.page, c.page) << c.what;
    EXPECT_EQ(PromptLines(wizard.view.prompts), c.prompts) << c.what;
    EXPECT_EQ(wizard.view.finishes, c.finishes) << c.what;
    EXPECT_EQ(wizard.view.productStarts, c.productStarts) << c.what;
    // Starts are checked both in the view and in the fixture's log, so the two must agree.
    EXPECT_EQ(ProductStartsLogged(), c.productStarts) << c.what;
    // A second success or failure changes neither the verdict nor the prompts. A failure resets
    // the bar to 0 only once it had reached 70 or more, so 74 goes to 0 while 35 stays.
    EXPECT_EQ(flow->verdict(), c.verdict) << c.what;
    // The product name is shown on the finished page and on no other page.
    EXPECT_EQ(wizard.view.productNameShown, c.page == kFinishedPage) << c.what;
    // No row may close the window, not even a failure.
    EXPECT_FALSE(wizard.view.closed) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, FlowSequences, ::testing::ValuesIn(kSequences));

// From 74, each of five further installer steps adds 4 or 5 points and the next step reaches 98.
// Later steps stay there, because 0.7 + 0.3 × 0.95 = 0.985.
TEST_F(FlowMachine, InstallerProgressClimbsByFourOrFivePointsUpTo98) {
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    wizard.Event(IST_CODE_PROGRESS, 0.0);
    ASSERT_EQ(wizard.view.percent, 74);
    int before = wizard.view.percent;
    for (int i = 0; i < 5; ++i) {
        wizard.Event(IST_CODE_PROGRESS, 0.0);
        const int step = wizard.view.percent - before;
        EXPECT_TRUE(step == 4 || step == 5) << "from " << before << " to " << wizard.view.percent;
        before = wizard.view.percent;
    }
    wizard.Event(IST_CODE_PROGRESS, 0.0);
    EXPECT_EQ(wizard.view.percent, 98);
    wizard.Event(IST_CODE_PROGRESS, 0.0);
    EXPECT_EQ(wizard.view.percent, 98) << "the smoothed share stops at 0.95";
}

struct ScaleCase {
    double scale;
    int percentAtHalf;  // 1002 with 0.5
    int percentAtFirstInstallStep;
};

TEST_F(FlowMachine, AnUnusableDownloadScaleCountsAs07) {
    // Scales 0.0, 0.5, 0.7 and 1.0 are used as given. For example, with 0.5 half a download is 25
    // and the first installer step is 0.5 + 0.5 × 0.15 = 0.575, shown as 57; with 0.0 it is 0 then
    // 15. NaN, infinity, 2.0 and -0.5 behave exactly like 0.7.
    const ScaleCase cases[] = {
        {0.7, 35, 74},  {0.5, 25, 57},  {0.0, 0, 15},  {1.0, 50, 100},
        {kNaN, 35, 74}, {kInf, 35, 74}, {2.0, 35, 74}, {-0.5, 35, 74},
    };
    for (const ScaleCase& c : cases) {
        // Each case sets the shared setting and then makes a fresh flow, so no progress carries
        // over from the previous case.
        InstallerSettings::Instance().DownloadScale = c.scale;
        auto flow = MakeFlow();
        WizardDriver wizard(*flow);
        wizard.Event(DL_CODE_PROGRESS, 0.5);
        EXPECT_EQ(wizard.view.percent, c.percentAtHalf) << "scale " << c.scale;
        wizard.Event(IST_CODE_PROGRESS, 0.0);
        EXPECT_EQ(wizard.view.percent, c.percentAtFirstInstallStep) << "scale " << c.scale;
    }
}

struct FormatCase {
    const wchar_t* userData;
    const wchar_t* shown;  // at 35 %
};

// A label format is accepted only with exactly one %d or %i, optionally with %% as a literal
// percent sign or a width such as %3d. Formats with no conversion, %s, %n, two conversions, a
// length modifier, a huge width or precision, a star width or a lone trailing % fall back to the
// built-in label.
TEST_F(FlowMachine, OnlyALabelFormatWithOneIntegerConversionIsUsed) {
    const FormatCase cases[] = {
        {L"", L"正在安装中:35%，请稍候..."},
        {L"进度%d%%", L"进度35%"},
        {L"%3d%%", L" 35%"},
        {L"%i", L"35"},
        {L"已完成%%", L"正在安装中:35%，请稍候..."},
        {L"%s", L"正在安装中:35%，请稍候..."},
        {L"%n", L"正在安装中:35%，请稍候..."},
        {L"%d %d", L"正在安装中:35%，请稍候..."},
        {L"%ld", L"正在安装中:35%，请稍候..."},
        {L"%.999999d", L"正在安装中:35%，请稍候..."},
        {L"%999999999d", L"正在安装中:35%，请稍候..."},
        {L"%*d", L"正在安装中:35%，请稍候..."},
        {L"100%", L"正在安装中:35%，请稍候..."},
        {L"%d%", L"正在安装中:35%，请稍候..."},
    };
    for (const FormatCase& c : cases) {
        auto flow = MakeFlow();
        // The format is set before the wizard attaches; half a download then renders 35 through
        // it.
        flow->SetProgressLabelFormat(c.userData);
        WizardDriver wizard(*flow);
        wizard.Event(DL_CODE_PROGRESS, 0.5);
        EXPECT_EQ(wizard.view.text, c.shown)
            << "format of length " << std::wstring(c.userData).size();
    }
}

}  // namespace
}  // namespace quibex::test
