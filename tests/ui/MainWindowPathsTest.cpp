// The custom path, the close button, the window that cannot close while
// installing, and the launcher's message: the main window on the real
// orchestrator with the sample package.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "MainWindowWorld.h"
#include "analytics/tracker/UsageTracker.h"
#include "app/settings/RegistryHelpers.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;

class MainWindowPaths : public MainWindowWorld {
protected:
    // The base SetUp runs first, then QUIBEX_ADMIN is set to 0 for every test of this fixture and
    // of ExitPrompt.
    void SetUp() override {
        MainWindowWorld::SetUp();
        setEnv("QUIBEX_ADMIN", "0");
    }
    // Reads the install.ini that the sample installation writes into the folder, through its host
    // path.
    std::string InstallIni(const std::wstring& folder) {
        return readFile(Host(folder + L"\\install.ini"));
    }
};

TEST_F(MainWindowPaths, TheCustomPathInstallsIntoTheChosenFolderWithoutShortcuts) {
    // sysroot()/drive_d is the host folder behind D:, as the edit shows D:\Apps\Quibex once the
    // chooser returns this folder.
    std::filesystem::create_directories(sysroot() / "drive_d" / "Apps");
    setEnv("QUIBEX_FOLDER_CHOICE", (sysroot() / "drive_d" / "Apps").string());
    OpenWindow();
    Click(L"customeBtn");
    // The wait does not assert; the ASSERT_EQ after it reports the page actually reached.
    RunUntil([&] { return Page() == 1; }, std::chrono::seconds(5));
    ASSERT_EQ(Page(), 1);
    EXPECT_TRUE(Visible(L"backBtn"));
    Click(L"chDirBtn");
    // The product's own folder name is appended to the chosen folder.
    EXPECT_EQ(Text(L"installDirEdit"), L"D:\\Apps\\Quibex") << "the folder that will be used";
    // Both checkboxes start checked; each click clears one, so install.ini must say false for both
    // shortcuts.
    Click(L"createDSCb");
    Click(L"createQSCb");
    Click(L"customeInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return Page() == 3; })) << "the installation did not finish";
    std::wstring folder;
    ASSERT_TRUE(Utils::RegReadString(L"InstallPath", folder));
    EXPECT_EQ(folder, L"D:\\Apps\\Quibex");
    const std::string ini = InstallIni(L"D:\\Apps\\Quibex");
    EXPECT_NE(ini.find("DesktopShortcut=false"), std::string::npos) << ini;
    EXPECT_NE(ini.find("QuickStartShortcut=false"), std::string::npos) << ini;

    // On the finished page the close button closes without ExitTipWnd, so no prompt is recorded.
    Click(L"closebtn");
    ASSERT_TRUE(RunUntil([&] { return WindowClosed(); }, std::chrono::seconds(5)))
        << "the finished page closes without asking";
    EXPECT_TRUE(prompts().empty());
    DestroyWindow();
    kelto::usage::ResetTracker();
    const auto reports = Reports();
    // The custom path reports its own two clicks in this order and never the quick path's 立即安装.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[0], "click:自定义安装");
    EXPECT_EQ(reports[1], "click:自定义安装_立即安装");
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "click:立即安装"), 0);
}

TEST_F(MainWindowPaths, AFolderTypedOnTheCustomPageGetsTheProductsOwnFolder) {
    OpenWindow();
    Click(L"customeBtn");
    ASSERT_TRUE(RunUntil([&] { return Page() == 1; }, std::chrono::seconds(5)));
    // Typed with forward slashes and a trailing slash; the installer turns it into C:\Tools and
    // appends Quibex.
    window().GetManager().FindControl(L"installDirEdit")->SetText(L"C:/Tools/");
    Click(L"customeInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return Page() == 3; }));
    std::wstring folder;
    ASSERT_TRUE(Utils::RegReadString(L"InstallPath", folder));
    EXPECT_EQ(folder, L"C:\\Tools\\Quibex");
}

TEST_F(MainWindowPaths, CancellingTheFolderChooserKeepsTheFolder) {
    // An empty choice is what a cancelled folder chooser returns.
    setEnv("QUIBEX_FOLDER_CHOICE", "");
    OpenWindow();
    Click(L"customeBtn");
    ASSERT_TRUE(RunUntil([&] { return Page() == 1; }, std::chrono::seconds(5)));
    const std::wstring before = Text(L"installDirEdit");
    Click(L"chDirBtn");
    EXPECT_EQ(Text(L"installDirEdit"), before);
    // Back leaves the custom page for the start page.
    Click(L"backBtn");
    EXPECT_EQ(Page(), 0);
}

struct ExitCase {
    const wchar_t* answer;
    bool closes;
};

class ExitPrompt : public MainWindowPaths, public ::testing::WithParamInterface<ExitCase> {};

// Only okBtn on ExitTipWnd closes the window; cancelBtn, closebtn and Alt+F4 leave it open.
TEST_P(ExitPrompt, TheCloseButtonAsksBeforeTheLastPage) {
    OpenWindow();
    AnswerPrompt(GetParam().answer);
    Click(L"closebtn");
    ASSERT_TRUE(RunUntil([&] { return !prompts().empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(prompts()[0].windowClass, L"ExitTipWnd");
    // Pumps for up to 300 ms so a close answer has time to take effect before the check.
    RunUntil([&] { return WindowClosed(); }, std::chrono::milliseconds(300));
    EXPECT_EQ(WindowClosed(), GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitPrompt,
                         ::testing::Values(ExitCase{L"okBtn", true}, ExitCase{L"cancelBtn", false},
                                           ExitCase{L"closebtn", false},
                                           ExitCase{L"alt+f4", false}),
                         [](const auto& param) { return "Answer" + std::to_string(param.index); });

TEST_F(MainWindowPaths, WhileInstallingTheWindowCannotBeClosed) {
    // The download pauses for 2 s after 65536 bytes, which keeps the window on the progress page
    // during every close attempt.
    AddServerFault("stall_after=65536&stall_seconds=2&method=GET");
    OpenWindow();
    Click(L"defaultInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return Page() == 2; }, std::chrono::seconds(10)));
    // Four close attempts: a posted close message, the window manager's close, and Alt+F4 typed
    // with the menu key held.
    ui::PostMessage(hwnd(), ui::kMsgClose, 0, 0);
    ui::headless::RequestClose(hwnd());
    ui::headless::PressKey(ui::kKeyMenu);
    ui::headless::TapKey(ui::kKeyF4);
    ui::headless::ReleaseKey(ui::kKeyMenu);
    RunUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(WindowClosed()) << "the close message is swallowed on the progress page";
    EXPECT_EQ(Page(), 2);
    ASSERT_TRUE(RunUntil([&] { return Page() == 3; })) << "the installation goes on";
}

// The window goes while the download still sends events: what the workers
// post to the gone window, and what it never handled, is freed (the
// sanitized build checks for leaks).
TEST_F(MainWindowPaths, EventsOfAWindowThatIsGoneAreFreed) {
    // The 1 s stall keeps the workers running and posting events while the window is destroyed.
    AddServerFault("stall_after=65536&stall_seconds=1&method=GET");
    OpenWindow();
    Click(L"defaultInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return Page() == 2; }, std::chrono::seconds(10)));
    ui::DestroyWindow(hwnd());
    DestroyWindow();  // stops the pipeline and frees what was still on its way
    const size_t requests = server_->requests().size();
    ui::Message leftover;
    // Drains the leftover messages numbered 2024 for any window; each must be addressed to a
    // window that no longer exists.
    while (ui::PeekMessage(leftover, ui::WindowHandle::None, 2024, 2024, ui::kPeekRemove)) {
        // Addressed to a window that is gone: nobody may take their records.
        EXPECT_FALSE(ui::IsWindow(leftover.window));
    }
    // Longer than the stall, so a pipeline still running would have made more requests by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(server_->requests().size(), requests) << "the pipeline ended with its window";
}

TEST_F(MainWindowPaths, TheLaunchersMessageReportsTheDownloaderStartOnce) {
    OpenWindow();
    // Sent twice, yet the downloader start must be reported only once, and before the click's
    // report.
    ui::SendMessage(hwnd(), kLauncherMessage, 0, 0);
    ui::SendMessage(hwnd(), kLauncherMessage, 0, 0);
    Click(L"defaultInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return Page() == 3; }));
    DestroyWindow();
    kelto::usage::ResetTracker();
    const auto reports = Reports();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "task:下载器启动"), 1);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0], "task:下载器启动") << "the message came before the click";
}

}  // namespace
}  // namespace quibex::test
