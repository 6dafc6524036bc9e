// The install button, the connectivity answer, the "install" notification
// and the network prompt's answers: refusals, one installation at a time,
// the start page, and the folder of a retry. Started runs are real: they
// download the machine's package and fail to install it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FlowMachine.h"
#include "ProcessRunner.h"
#include "WizardDriver.h"
#include "app/settings/InstallerSettings.h"
#include "download/DownloadEvent.h"
#include "install/InstallEvents.h"
#include "install/InstallRefusals.h"
#include "platform/Paths.h"
#include "utils/Network.h"

namespace quibex::test {
namespace {

// With the connectivity check off, one click moves straight to the progress page with the default
// folder. The real run is awaited so that exactly one download start is recorded.
TEST_F(FlowMachine, TheDefaultButtonStartsOneRunOnThePageOfProgress) {
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    wizard.ClickInstall();
    EXPECT_EQ(wizard.view.page, kProgressPage);
    EXPECT_TRUE(flow->busy());
    EXPECT_EQ(flow->facts().folder, flow->DefaultFolder());
    ASSERT_TRUE(WaitForRealRuns(1));
    EXPECT_EQ(realEvents.count(DL_CODE_START), 1u);
}

TEST_F(FlowMachine, ASecondRequestDuringTheConnectivityCheckIsIgnored) {
    // Turning the check on makes the first click wait for OnConnectivityResult, which opens the
    // window for a second click.
    InstallerSettings::Instance().IsCheckNet = true;
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    wizard.ClickInstall();
    ASSERT_TRUE(wizard.view.connectivityCheckStarted);
    // The flag is cleared so that any second check started by the next click would show up.
    wizard.view.connectivityCheckStarted = false;
    wizard.ClickInstall();  // a double click while the check runs
    EXPECT_FALSE(wizard.view.connectivityCheckStarted) << "no second check, no second start";
    // A result of 0 lets the pending installation start.
    wizard.Apply(flow->OnConnectivityResult(0));
    EXPECT_EQ(wizard.view.page, kProgressPage);
    // A second "install" notification, handled while page 2 shows.
    wizard.Apply(flow->OnInstallNotify(true, wizard.view.page));
    // The notification arriving on the progress page does not replace the page the installation
    // began on.
    EXPECT_EQ(flow->startPage(), kStartPage);
    ASSERT_TRUE(WaitForRealRuns(1));
    EXPECT_EQ(realEvents.count(DL_CODE_START), 1u) << "the pipeline ran once";
    // The run's failure leads back to the page the installation began on.
    wizard.networkAnswer = 1;
    wizard.Event(DL_CODE_FAIL, 28.0, L"curl");
    EXPECT_EQ(wizard.view.page, kStartPage);
}

TEST_F(FlowMachine, NoConnectionRefusesAndTheButtonWorksAgain) {
    InstallerSettings::Instance().IsCheckNet = true;
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    wizard.ClickInstall();
    // The reason is shifted into the bits above the low 16 of the connectivity result.
    FlowDecision answer = flow->OnConnectivityResult(Utils::kNetworkReasonNoInternet << 16);
    wizard.Apply(answer);
    EXPECT_EQ(PromptLines(wizard.view.prompts),
              std::vector<std::wstring>{
                  L"MessageBox2:温馨提示:当前网络环境较差，请在网络通畅时进行安装"});
    EXPECT_EQ(wizard.view.page, kStartPage);
    EXPECT_FALSE(flow->busy());
    // Once refused, the flow is no longer waiting, so a result of 0 arriving afterwards starts no
    // run.
    wizard.Apply(flow->OnConnectivityResult(0));  // a late answer starts nothing
    EXPECT_EQ(wizard.view.page, kStartPage);
    EXPECT_EQ(realEvents.count(DL_CODE_START), 0u);
}

// One refused request: a label for failure messages, the folder requested, the faked free bytes,
// and the single prompt line expected.
struct RefusalCase {
    const char* what;
    const wchar_t* folder;
    const char* diskFree;
    const wchar_t* prompt;
};

TEST_F(FlowMachine, RefusalsShowTheirMessageAndStartNothing) {
    // The first folder has no drive letter. 1073741823 is one byte below 1073741824, the edge of
    // the 1 GiB rule.
    const RefusalCase cases[] = {
        {"a folder on no drive", L"Apps\\Quibex", "10737418240", L"MessageBox2:温馨提示:无效路径"},
        {"less than 1 GiB free", L"C:\\Apps\\Quibex", "1073741823",
         L"MessageBox2:温馨提示:磁盘空间不足，安装至少需要1GB可用空间"},
    };
    for (const RefusalCase& c : cases) {
        // Each case sets the free space before its own flow and driver are built.
        setEnv("QUIBEX_DISK_FREE", c.diskFree);
        auto flow = MakeFlow();
        WizardDriver wizard(*flow);
        wizard.Apply(flow->RequestInstall(c.folder, true, true));
        EXPECT_EQ(PromptLines(wizard.view.prompts), std::vector<std::wstring>{c.prompt}) << c.what;
        EXPECT_EQ(wizard.view.page, kStartPage) << c.what;
        EXPECT_FALSE(flow->busy()) << c.what;
        EXPECT_FALSE(wizard.view.closed) << c.what;
    }
    EXPECT_EQ(realEvents.count(DL_CODE_START), 0u);
}

TEST_F(FlowMachine, RefusalsSpeakTheLanguageOfTheTableWhereItHasTheirText) {
    // An English table without the invalid folder's text.
    const std::map<int, std::wstring> table = {
        {116, L"Notice"}, {104, L"Not enough disk space."}, {133, L"Quibex is running."}};
    // Ids not in the table give nullopt, which the flow must treat as missing text.
    const LanguageTextLookup lookup = [&table](int id) -> std::optional<std::wstring> {
        const auto found = table.find(id);
        return found != table.end() ? std::optional<std::wstring>(found->second) : std::nullopt;
    };
    const RefusalCase cases[] = {
        {"the folder's text is missing: the built-in one", L"Apps\\Quibex", "10737418240",
         L"MessageBox2:Notice:无效路径"},
        {"less than 1 GiB free", L"C:\\Apps\\Quibex", "1073741823",
         L"MessageBox2:Notice:Not enough disk space."},
    };
    for (const RefusalCase& c : cases) {
        setEnv("QUIBEX_DISK_FREE", c.diskFree);
        auto flow = MakeFlow(true, lookup);
        WizardDriver wizard(*flow);
        wizard.Apply(flow->RequestInstall(c.folder, true, true));
        EXPECT_EQ(PromptLines(wizard.view.prompts), std::vector<std::wstring>{c.prompt}) << c.what;
    }
}

// One answer to the network prompt: whether an earlier installation is recorded, the answer given,
// and the expected closed state and page.
struct AnswerCase {
    bool earlier;
    int answer;
    bool closed;
    int page;
};

TEST_F(FlowMachine, TheNetworkPromptRetriesWaitsOrCloses) {
    // Answer 0 retries on the progress page. Answer 1 closes the window only when an earlier
    // installation exists. Answer 2 always stays on the start page.
    const AnswerCase cases[] = {
        {false, 0, false, kProgressPage}, {false, 1, false, kStartPage},
        {false, 2, false, kStartPage},    {true, 0, false, kProgressPage},
        {true, 1, true, kStartPage},      {true, 2, false, kStartPage},
    };
    size_t runs = 0;
    for (const AnswerCase& c : cases) {
        // The recorded installation is never removed within the loop, so the cases without one
        // must come before those with one. The ASSERT below checks this.
        if (c.earlier) {
            RecordEarlierInstallation();
        }
        auto flow = MakeFlow();
        ASSERT_EQ(flow->earlierInstallationFound(), c.earlier);
        WizardDriver wizard(*flow);
        wizard.networkAnswer = c.answer;
        wizard.Event(DL_CODE_FAIL, 28.0, L"curl");
        EXPECT_EQ(wizard.view.closed, c.closed)
            << "answer " << c.answer << " earlier " << c.earlier;
        EXPECT_EQ(wizard.view.page, c.page) << "answer " << c.answer << " earlier " << c.earlier;
        // Only a retry leaves the flow busy, and only a retry starts a real run to wait for.
        EXPECT_EQ(flow->busy(), c.answer == 0);
        if (c.answer == 0) {
            ASSERT_TRUE(WaitForRealRuns(++runs));
        }
    }
}

// The page an installation begins on, the custom edit's text at retry time, and the folder the
// retry must use.
struct RetryFolderCase {
    int startPage;
    const wchar_t* editText;
    const wchar_t* folder;  // nullptr: the default folder
};

TEST_F(FlowMachine, ARetryInstallsIntoTheFolderOfItsStartPage) {
    // From the start page, the retry uses the default folder and not the first request's folder.
    // From the custom page, the folder comes from the edit text: `C:/Tools/` becomes
    // `C:\Tools\Quibex`, following the CustomInstallFolder rules.
    const RetryFolderCase cases[] = {
        {kStartPage, L"C:\\Apps", nullptr},
        {kCustomPage, L"C:\\Apps", L"C:\\Apps\\Quibex"},
        {kCustomPage, L"C:/Tools/", L"C:\\Tools\\Quibex"},
    };
    size_t runs = 0;
    for (const RetryFolderCase& c : cases) {
        auto flow = MakeFlow();
        WizardDriver wizard(*flow);
        wizard.view.page = c.startPage;
        // Each case makes two real runs, the first request and its retry, which is why `runs`
        // grows twice per case.
        wizard.Apply(flow->RequestInstall(L"C:\\First\\Quibex", true, true));
        ASSERT_EQ(flow->startPage(), c.startPage);
        ASSERT_TRUE(WaitForRealRuns(++runs));
        wizard.networkAnswer = 0;
        // The edit text is set after the first request, so only the retry can read it.
        wizard.customPage.folderText = c.editText;
        wizard.Event(DL_CODE_FAIL, 28.0, L"curl");
        EXPECT_EQ(flow->facts().folder, c.folder ? std::wstring(c.folder) : flow->DefaultFolder());
        EXPECT_EQ(wizard.view.page, kProgressPage);
        EXPECT_EQ(flow->startPage(), c.startPage);
        ASSERT_TRUE(WaitForRealRuns(++runs));
    }
}

// Two install steps followed by an install failure reset the bar to 0 but keep the smoothed share.
// The third step then shows 0.7 + 0.3 × 0.45 = 0.835, truncated to 83.
TEST_F(FlowMachine, SmoothingIsKeptAcrossARetry) {
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    wizard.ClickInstall();
    ASSERT_TRUE(WaitForRealRuns(1));
    wizard.Event(IST_CODE_PROGRESS, 0.0);
    wizard.Event(IST_CODE_PROGRESS, 0.0);
    wizard.Event(IST_CODE_FAIL, 1000.0, L"");
    ASSERT_EQ(wizard.view.page, kStartPage);
    ASSERT_EQ(wizard.view.percent, 0) << "the failure reset the bar";
    wizard.ClickInstall();
    ASSERT_EQ(wizard.view.page, kProgressPage);
    ASSERT_TRUE(WaitForRealRuns(2));
    wizard.Event(IST_CODE_PROGRESS, 0.0);
    EXPECT_EQ(wizard.view.percent, 83) << "the third step of the smoothed share, 0.45";
}

TEST_F(FlowMachine, AnEarlierInstallationThatCannotBeRemovedClosesTheWindow) {
    RecordEarlierInstallation();
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    // The recorded earlier installation has no uninstaller. A removal error for it ends with the
    // window closed and the EarlierNotRemoved verdict.
    wizard.Event(UNIST_CODE_ERROR, 1000.0, L"");
    EXPECT_TRUE(wizard.view.closed);
    EXPECT_EQ(flow->verdict(), RunVerdict::EarlierNotRemoved);
}

}  // namespace
}  // namespace quibex::test

namespace quibex::test {
namespace {

// An unset answer means the question must not be asked at all. shellOpens counts the product
// starts logged during that case alone.
struct EarlierCase {
    const char* what;
    bool insNew;
    std::optional<int> answer;  // InstalledPathTip answer
    std::vector<std::wstring> prompts;
    bool closed;
    int page;
    int shellOpens;  // the installed product opened
};

TEST_F(FlowMachine, AnEarlierInstallationAsksWhetherToOpenItOrInstallTheNewest) {
    const EarlierCase cases[] = {
        {"install the newest", false, 0, {L"InstalledPathTip::"}, false, kProgressPage, 0},
        {"open the installed one", false, 1, {L"InstalledPathTip::"}, true, kStartPage, 1},
        {"question closed", false, 2, {L"InstalledPathTip::"}, true, kStartPage, 0},
        {"InsNew installs at once", true, std::nullopt, {}, false, kProgressPage, 0},
    };
    // Recorded once for every case, since nothing in the loop removes it.
    RecordEarlierInstallation();
    size_t runs = 0;
    int opensBefore = 0;
    for (const EarlierCase& c : cases) {
        InstallerSettings::Instance().InsNew = c.insNew;
        auto flow = MakeFlow();
        WizardDriver wizard(*flow);
        wizard.earlierAnswer = c.answer;
        wizard.Apply(flow->OnWindowReady());
        EXPECT_EQ(PromptLines(wizard.view.prompts), c.prompts) << c.what;
        EXPECT_EQ(wizard.view.closed, c.closed) << c.what;
        EXPECT_EQ(wizard.view.page, c.page) << c.what;
        EXPECT_EQ(ProductStartsLogged() - opensBefore, c.shellOpens) << c.what;
        // Keeps the running log total, so the next case counts only its own opens.
        opensBefore = ProductStartsLogged();
        if (c.page == kProgressPage) {
            // Installing the newest version goes into the earlier installation's folder, not the
            // default folder.
            EXPECT_EQ(flow->facts().folder, kEarlierFolder) << c.what;
            ASSERT_TRUE(WaitForRealRuns(++runs)) << c.what;
        }
    }
}

TEST_F(FlowMachine, WithoutAnEarlierInstallationTheWindowAsksNothing) {
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    wizard.Apply(flow->OnWindowReady());
    EXPECT_TRUE(wizard.view.prompts.empty());
    EXPECT_FALSE(wizard.view.closed);
    EXPECT_FALSE(flow->busy());
}

// A copy of the sample product runs from the machine's sysroot. The loop waits up to 200 × 50 ms
// for its trace file before the flow looks for running products.
TEST_F(FlowMachine, ARunningProductClosesTheWindowOfAnEarlierInstallation) {
    RecordEarlierInstallation();
    auto product = sysroot() / "running" / "Quibex.exe";
    std::filesystem::create_directories(product.parent_path());
    std::filesystem::copy_file(BuiltProgram("tools/sample-package/Quibex.exe"), product);
    BackgroundProcess running({product.string()});
    for (int i = 0; i < 200 && !std::filesystem::exists(product.parent_path() / "Quibex.trace");
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    wizard.Apply(flow->OnWindowReady());
    EXPECT_EQ(PromptLines(wizard.view.prompts),
              std::vector<std::wstring>{
                  L"MessageBox1:温馨提示:安装程序检测到Quibex\r\n正在运行，请退出程序后再安装"});
    EXPECT_TRUE(wizard.view.closed);
    // The install button refuses in the same way, and closes the window too.
    wizard.view.closed = false;
    wizard.Apply(flow->RequestInstall(L"C:\\Apps\\Quibex", true, true));
    EXPECT_TRUE(wizard.view.closed);
    EXPECT_FALSE(flow->busy());
    EXPECT_EQ(realEvents.count(DL_CODE_START), 0u);
}

}  // namespace
}  // namespace quibex::test

namespace quibex::test {
namespace {

// The page the close button is pressed on, the exit question's answer (unset when it must not be
// asked), the prompts expected and whether the window closes.
struct CloseCase {
    int page;
    std::optional<int> answer;
    std::vector<std::wstring> prompts;
    bool closed;
};

TEST_F(FlowMachine, TheCloseButtonAsksBeforeTheFinishedPage) {
    // On every page before the finished one, ExitTip is asked, and only answer 0 closes. The
    // finished page closes without asking.
    const CloseCase cases[] = {
        {kStartPage, 0, {L"ExitTip::"}, true},   {kStartPage, 1, {L"ExitTip::"}, false},
        {kCustomPage, 2, {L"ExitTip::"}, false}, {kProgressPage, 0, {L"ExitTip::"}, true},
        {kFinishedPage, std::nullopt, {}, true},
    };
    // One flow serves every case; a fresh driver per case keeps each case's prompts and closed
    // state apart.
    auto flow = MakeFlow();
    for (const CloseCase& c : cases) {
        WizardDriver wizard(*flow);
        wizard.exitAnswer = c.answer;
        wizard.Apply(flow->OnCloseButton(c.page));
        EXPECT_EQ(PromptLines(wizard.view.prompts), c.prompts) << "page " << c.page;
        EXPECT_EQ(wizard.view.closed, c.closed) << "page " << c.page;
    }
}

// On the installing page only a download can be left: before it begins (an
// earlier installation is removed) and once the child installer runs,
// closing says why the installer stays.
TEST_F(FlowMachine, TheInstallingPageAsksOnlyWhileThePackageDownloads) {
    struct Stage {
        const char* what;
        // The stages share one flow, so their events add up: the third stage's download success
        // follows the second stage's progress.
        std::vector<int> events;  // fed before the close request
        std::vector<std::wstring> prompts;
    };
    const std::wstring stays =
        std::wstring(L"MessageBox2:") + kPromptCaption + L":" + kInstallingStaysText;
    const Stage stages[] = {
        {"before the download", {}, {stays}},
        {"downloading", {DL_CODE_START, DL_CODE_PROGRESS}, {L"ExitTip::"}},
        {"the child installer runs", {DL_CODE_SUCCESS, IST_CODE_START}, {stays}},
    };
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    wizard.ClickInstall();
    ASSERT_EQ(wizard.view.page, kProgressPage);
    for (const Stage& stage : stages) {
        for (int code : stage.events) {
            // Only the download progress carries a value, half of the download.
            wizard.Event(code, code == DL_CODE_PROGRESS ? 0.5 : 0.0);
        }
        // The flow reports downloading exactly in the stage whose close request gets the ExitTip
        // question.
        EXPECT_EQ(flow->downloading(), stage.prompts.front() == L"ExitTip::") << stage.what;
        // A separate driver per close request, so each stage's prompts are compared on their own.
        WizardDriver asker(*flow);
        asker.exitAnswer = 1;  // 否
        asker.Apply(flow->OnCloseButton(kProgressPage));
        EXPECT_EQ(PromptLines(asker.view.prompts), stage.prompts) << stage.what;
        EXPECT_FALSE(asker.view.closed) << stage.what;
        EXPECT_FALSE(flow->left()) << stage.what;
    }
}

}  // namespace
}  // namespace quibex::test
