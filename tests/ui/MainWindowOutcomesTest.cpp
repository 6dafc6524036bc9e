// How an installation ends in the main window: a failed download and the
// network prompt's answers, a failed installation, the child's message and
// delays, an earlier installation found at start (and one that cannot be
// removed), and the product running.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "MainWindowWorld.h"
#include "analytics/tracker/UsageTracker.h"
#include "app/settings/InstallerSettings.h"
#include "app/settings/RegistryHelpers.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Surface.h"
#include "platform/ui/Window.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;
using namespace std::chrono_literals;

// The folder the start page proposes; a quick install records it in the registry, and the download
// leaves its package file here.
constexpr wchar_t kDefaultFolder[] = L"C:\\Program Files (x86)\\Quibex";
// InstallEarlier sets up an earlier installation here; the update and removal tests expect the
// registry to keep pointing at this folder.
constexpr wchar_t kEarlierFolder[] = L"C:\\Old\\Quibex";
// Shown in MessageBox1Wnd when the product is running or the earlier installation cannot be
// removed; the \r\n splits it over two lines.
constexpr wchar_t kRunningText[] = L"安装程序检测到Quibex\r\n正在运行，请退出程序后再安装";

class MainWindowOutcomes : public MainWindowWorld {
protected:
    // The base SetUp runs first, then QUIBEX_ADMIN is set to 0, so every test of this fixture and
    // of its parameterised subclasses starts with that environment.
    void SetUp() override {
        MainWindowWorld::SetUp();
        setEnv("QUIBEX_ADMIN", "0");
    }
    // The folder starts empty and the result of the registry read is ignored, so tests compare
    // with L"" to check that nothing was recorded.
    std::wstring Recorded() {
        std::wstring folder;
        static_cast<void>(Utils::RegReadString(L"InstallPath", folder));
        return folder;
    }
    // Host maps the Windows path to the test's file tree; true means the downloaded package file
    // is still in the folder.
    bool PackageLeft(const std::wstring& folder) {
        return std::filesystem::exists(Host(folder + L"\\__Package_Quibex.exe"));
    }
};

// answer is the control name (or key chord) handed to AnswerPrompt; installsAfterwards says
// whether that answer must lead to the finished page.
struct DownloadFailureCase {
    const wchar_t* answer;
    bool installsAfterwards;
};

class DownloadFailure : public MainWindowOutcomes,
                        public ::testing::WithParamInterface<DownloadFailureCase> {};

// Every request gets a 404, so the first download fails and the network prompt appears.
TEST_P(DownloadFailure, TheNetworkPromptRetriesOrReturnsToTheStartPage) {
    const DownloadFailureCase& c = GetParam();
    AddServerFault("status=404");
    OpenWindow();
    // The callback runs while the prompt is up, before the answer, so only 重新安装 meets a server
    // that now serves the package; the other answers never download again.
    AnswerPrompt(c.answer, [this] { ClearServerFaults(); });
    Click(L"defaultInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return !prompts().empty(); }, 60s)) << "no network prompt";
    EXPECT_EQ(prompts()[0].windowClass, L"NetworkTipWnd");
    if (c.installsAfterwards) {
        // Page 3 is the finished page, reached only if the retried download and the installation
        // both succeed.
        ASSERT_TRUE(RunUntil([&] { return Page() == 3; })) << "重新安装 starts again";
        EXPECT_EQ(Recorded(), kDefaultFolder);
    } else {
        // The predicate is never true, so this just pumps the loop for 300 ms and lets a late page
        // change or close show up.
        RunUntil([] { return false; }, 300ms);
        EXPECT_EQ(Page(), 0);
        EXPECT_FALSE(WindowClosed()) << "without an earlier installation the window stays";
        EXPECT_EQ(Recorded(), L"");
    }
    // Neither branch may leave the package behind: after a finished installation it is deleted,
    // after a failure it is not kept.
    EXPECT_FALSE(PackageLeft(kDefaultFolder));
    DestroyWindow();
    // Resetting the tracker makes its final upload, so Reports holds the failure report.
    kelto::usage::ResetTracker();
    const auto reports = Reports();
    EXPECT_NE(std::find(reports.begin(), reports.end(), "task:下载失败原因"), reports.end());
}

// Two buttons and the Alt+F4 chord; the names are Answer0, Answer1 and Answer2 by position.
INSTANTIATE_TEST_SUITE_P(Answers, DownloadFailure,
                         ::testing::Values(DownloadFailureCase{L"okBtn", true},
                                           DownloadFailureCase{L"cancelBtn", false},
                                           DownloadFailureCase{L"alt+f4", false}),
                         [](const auto& param) { return "Answer" + std::to_string(param.index); });

// The parameter is the DownloadType, so both downloaders (1 and 3) must resume.
class RetryThatResumes : public MainWindowOutcomes, public ::testing::WithParamInterface<int> {};

TEST_P(RetryThatResumes, ReinstallingContinuesFromTheBytesAlreadyReceived) {
    InstallerSettings::Instance().DownloadType = GetParam();
    // The first request gets a piece, then the server refuses until 重新安装.
    AddServerFault("method=GET&close_after=400000&times=1");
    AddServerFault("method=GET&status=503");
    OpenWindow();
    AnswerPrompt(L"okBtn", [this] {
        ClearServerFaults();
        server_->clearRequests();
    });
    Click(L"defaultInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return !prompts().empty(); }, 60s)) << "no network prompt";
    ASSERT_TRUE(RunUntil([&] { return Page() == 3; })) << "重新安装 installs";
    std::vector<std::string> ranges;
    // Collects the Range headers of the GET requests made after 重新安装.
    for (const auto& request : server_->requests()) {
        if (request.method == "GET") {
            ranges.push_back(request.range);
        }
    }
    ASSERT_FALSE(ranges.empty());
    // rfind with position 0 is a starts-with check: "bytes=400000-" and "bytes=400000-999999" both
    // pass, "bytes=0-" fails.
    EXPECT_EQ(ranges.front().rfind("bytes=400000-", 0), 0u)
        << "the retry asks for the bytes after the 400000 received, not for " << ranges.front();
    EXPECT_EQ(ranges.size(), 1u) << "one request fetches the rest";
    EXPECT_EQ(Recorded(), kDefaultFolder);
}

INSTANTIATE_TEST_SUITE_P(Downloaders, RetryThatResumes, ::testing::Values(1, 3),
                         [](const auto& param) { return "Type" + std::to_string(param.param); });

TEST_F(MainWindowOutcomes, AFailedInstallationReturnsToTheStartPageAndRecordsNothing) {
    // QUIBEX_SAMPLE_FAULT=fail makes the sample package's installation end in failure, after the
    // download.
    setEnv("QUIBEX_SAMPLE_FAULT", "fail");
    OpenWindow();
    AnswerPrompt(L"closebtn");
    Click(L"defaultInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return !prompts().empty(); })) << "no failure prompt";
    EXPECT_EQ(prompts()[0].windowClass, L"MessageBox2Wnd");
    EXPECT_EQ(prompts()[0].caption, L"温馨提示");
    // The text of the failure event.
    EXPECT_NE(prompts()[0].text.find(L"安装失败"), std::wstring::npos);
    RunUntil([] { return false; }, 300ms);
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(Recorded(), L"");
    EXPECT_FALSE(PackageLeft(kDefaultFolder));
    // The bar and its label are reset too, so a second attempt starts from 0%.
    EXPECT_EQ(ProgressValue(), 0) << "the bar starts again after a late failure";
    EXPECT_EQ(Text(L"progressLb"), L"正在安装中:0%，请稍候...");
}

TEST_F(MainWindowOutcomes, TheChildsMessageShowsAndItsDelaysDriveTheTimers) {
    // The pipe-separated lines reach the child's output: Message fills the MessageBox1Wnd below,
    // and the two delay keys (spelled as they stand) set the timers checked further down.
    setEnv("QUIBEX_SAMPLE_EXTRA_LINES",
           "Message=欢迎使用Quibex|TopShowDetention=200|FinsihCloseDetention=400");
    OpenWindow();
    // closebtn dismisses the child's message.
    AnswerPrompt(L"closebtn");
    Click(L"defaultInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return Page() == 3; }));
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts()[0].windowClass, L"MessageBox1Wnd");
    EXPECT_EQ(prompts()[0].caption, L"消息");
    EXPECT_EQ(prompts()[0].text, L"欢迎使用Quibex");
    // Another window in front: timer 10 brings the installer back.
    ui::WindowClass otherClass;
    // A plain popup of its own class, with the default procedure, takes the foreground away from
    // the installer.
    otherClass.name = L"OtherWindow";
    otherClass.procedure = &ui::DefWindowProc;
    static_cast<void>(ui::RegisterWindowClass(otherClass));
    ui::WindowHandle other =
        ui::CreateWindowEx(0, L"OtherWindow", L"other", ui::kStylePopup | ui::kStyleVisible, 0, 0,
                           50, 50, ui::WindowHandle::None, 0, nullptr);
    ui::SetForegroundWindow(other);
    // Timer 10 must give the foreground back to the installer within 10 s.
    ASSERT_TRUE(RunUntil([&] { return ui::GetForegroundWindow() == hwnd(); }, 10s))
        << "timer 10 brings the window to the front";
    EXPECT_TRUE(RunUntil([&] { return WindowClosed(); }, 10s)) << "timer 11 closes it";
    // The other window is destroyed only after both timers have run.
    ui::DestroyWindow(other);
}

TEST_F(MainWindowOutcomes, AnEarlierInstallationIsUpdatedOnRequest) {
    // The earlier installation is found when the window opens, so the prompt is answered before
    // OpenWindow.
    InstallEarlier(kEarlierFolder);
    AnswerPrompt(L"okBtn");
    OpenWindow();
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts()[0].windowClass, L"InstalledPathTipWnd");
    // No install button is clicked: the update downloads and installs at once into the earlier
    // folder, and the non-empty request log shows the download happened.
    ASSERT_TRUE(RunUntil([&] { return Page() == 3; })) << "安装最新版本 installs at once";
    EXPECT_EQ(Recorded(), kEarlierFolder);
    EXPECT_EQ(server_->requests().empty(), false);
}

struct EarlierAnswerCase {
    // cancelBtn opens the installed product, closebtn only closes; in both cases the installer
    // ends without downloading.
    const wchar_t* answer;
    bool opensInstalled;
};

class EarlierAnswer : public MainWindowOutcomes,
                      public ::testing::WithParamInterface<EarlierAnswerCase> {};

TEST_P(EarlierAnswer, OpeningOrClosingEndsTheInstaller) {
    InstallEarlier(kEarlierFolder);
    AnswerPrompt(GetParam().answer);
    OpenWindow();
    ASSERT_TRUE(RunUntil([&] { return WindowClosed(); }, 10s));
    // ShellOpens lists what was started through the shell; the one entry must name the earlier
    // folder's Quibex.exe.
    const auto opens = ShellOpens();
    EXPECT_EQ(opens.size(), GetParam().opensInstalled ? 1u : 0u);
    if (GetParam().opensInstalled && !opens.empty()) {
        EXPECT_NE(opens[0].find("C:\\Old\\Quibex\\Quibex.exe"), std::string::npos) << opens[0];
    }
    EXPECT_TRUE(server_->requests().empty()) << "nothing is downloaded";
}

INSTANTIATE_TEST_SUITE_P(Answers, EarlierAnswer,
                         ::testing::Values(EarlierAnswerCase{L"cancelBtn", true},
                                           EarlierAnswerCase{L"closebtn", false}),
                         [](const auto& param) { return "Answer" + std::to_string(param.index); });

// The earlier installation cannot be removed (5004, 5005): its uninstaller is
// no program, or it reports an error or a failure.
struct RemovalFailureCase {
    // Used as the suffix of each instantiated test's name.
    const char* name;
    const char* uninstallerFault;  // nullptr: the uninstaller is no program
};

class EarlierRemovalFailure : public MainWindowOutcomes,
                              public ::testing::WithParamInterface<RemovalFailureCase> {};

TEST_P(EarlierRemovalFailure, SaysTheProductRunsAndClosesWithoutDownloading) {
    InstallEarlier(kEarlierFolder);
    if (GetParam().uninstallerFault == nullptr) {
        // Overwriting uninst.exe with text leaves a file that cannot run as a program.
        std::ofstream(Host(std::wstring(kEarlierFolder) + L"\\uninst.exe"), std::ios::trunc)
            << "no program\n";
    } else {
        // Otherwise the sample uninstaller is made to report the given fault.
        setEnv("QUIBEX_SAMPLE_UNINSTALL_FAULT", GetParam().uninstallerFault);
    }
    AnswerPrompt(L"okBtn");     // 安装最新版本
    AnswerPrompt(L"closebtn");  // the removal's failure
    OpenWindow();
    ASSERT_TRUE(RunUntil([&] { return WindowClosed(); }, 20s));
    // The first prompt is InstalledPathTipWnd, answered with okBtn; the second is the failure
    // message checked here.
    ASSERT_EQ(prompts().size(), 2u);
    EXPECT_EQ(prompts()[1].windowClass, L"MessageBox1Wnd");
    EXPECT_EQ(prompts()[1].caption, L"温馨提示");
    EXPECT_EQ(prompts()[1].text, kRunningText);
    EXPECT_TRUE(server_->requests().empty()) << "nothing is downloaded";
    // Nothing was removed: the registry still names the earlier folder and its Quibex.exe is still
    // there.
    EXPECT_EQ(Recorded(), kEarlierFolder) << "the earlier installation stays recorded";
    EXPECT_TRUE(std::filesystem::exists(Host(std::wstring(kEarlierFolder) + L"\\Quibex.exe")));
}

INSTANTIATE_TEST_SUITE_P(Uninstallers, EarlierRemovalFailure,
                         ::testing::Values(RemovalFailureCase{"IsNoProgram", nullptr},
                                           RemovalFailureCase{"ReportsAnError", "error"},
                                           RemovalFailureCase{"ReportsFail", "fail"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MainWindowOutcomes, TheRunningProductClosesTheInstallerAtStart) {
    InstallEarlier(kEarlierFolder);
    // The running product makes the installer show kRunningText at start and close without
    // installing.
    RunProductAs(std::wstring(kEarlierFolder) + L"\\Quibex.exe");
    AnswerPrompt(L"closebtn");
    OpenWindow();
    ASSERT_TRUE(RunUntil([&] { return WindowClosed(); }, 10s));
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(prompts()[0].windowClass, L"MessageBox1Wnd");
    EXPECT_EQ(prompts()[0].text, kRunningText);
}

TEST_F(MainWindowOutcomes, UnderInsNewTheWindowKeepsPaintingWhileTheProductRuns) {
    InstallEarlier(kEarlierFolder);
    // With InsNew the installer goes to the progress page at once instead of stopping on the
    // running product.
    InstallerSettings::Instance().InsNew = true;
    RunProductAs(std::wstring(kEarlierFolder) + L"\\Quibex.exe");
    OpenWindow();
    ASSERT_TRUE(RunUntil([&] { return Page() == 2; }, 5s)) << "InsNew installs at once";
    // The animation goes on: the window thread is not held by the wait.
    ui::Surface first;
    ASSERT_TRUE(ui::headless::CaptureWindow(hwnd(), first));
    RunUntil([] { return false; }, 500ms);
    ui::Surface later;
    ASSERT_TRUE(ui::headless::CaptureWindow(hwnd(), later));
    ASSERT_EQ(first.size(), later.size());
    // stride counts the bytes of a whole row, padding included, so stride times height covers the
    // full frame for the comparison.
    const size_t bytes = static_cast<size_t>(first.stride()) * static_cast<size_t>(first.height());
    EXPECT_FALSE(std::equal(first.bits(), first.bits() + bytes, later.bits()))
        << "the progress page kept animating";
    EXPECT_TRUE(server_->requests().empty()) << "nothing starts while the product runs";
    // Once the product ends, the wait is over: the update downloads and installs into the earlier
    // folder.
    StopProducts();
    ASSERT_TRUE(RunUntil([&] { return Page() == 3; })) << "the update goes on once it closed";
    EXPECT_EQ(Recorded(), kEarlierFolder);
}

}  // namespace
}  // namespace quibex::test
