// The main window's quick and custom paths on the real orchestrator: the
// sample package downloaded from the package server, installed by its own
// installer, recorded, started, and reported to the collector.

#include <gtest/gtest.h>

#include "MainWindowWorld.h"
#include "analytics/tracker/UsageTracker.h"
#include "app/settings/RegistryHelpers.h"

namespace quibex::test {
namespace {

class MainWindow : public MainWindowWorld {
protected:
    // The base SetUp runs first, then QUIBEX_ADMIN is set to 0 for every test of this fixture.
    void SetUp() override {
        MainWindowWorld::SetUp();
        setEnv("QUIBEX_ADMIN", "0");
    }
    // The folder starts empty and the read's result is ignored, so an unrecorded path reads as
    // L"".
    std::wstring RecordedFolder() {
        std::wstring folder;
        static_cast<void>(Utils::RegReadString(L"InstallPath", folder));
        return folder;
    }
};

constexpr wchar_t kProgramFilesFolder[] = L"C:\\Program Files (x86)\\Quibex";

TEST_F(MainWindow, TheQuickPathInstallsIntoTheProposedFolderAndStartsTheProduct) {
    OpenWindow();
    EXPECT_EQ(Page(), 0);
    // The start page shows the proposed folder and no back button.
    EXPECT_EQ(Text(L"installDirEdit"), kProgramFilesFolder);
    EXPECT_FALSE(Visible(L"backBtn"));

    Click(L"defaultInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return Page() == 2; }, std::chrono::seconds(10)))
        << "the progress page follows the install button";
    EXPECT_FALSE(Visible(L"closebtn")) << "no close button while installing";
    ASSERT_TRUE(RunUntil([&] { return Page() == 3; })) << "the installation did not finish";
    // The finished page shows a full bar and the title group.
    EXPECT_EQ(ProgressValue(), 100);
    EXPECT_TRUE(Visible(L"titleGrpCtn"));

    EXPECT_EQ(RecordedFolder(), kProgramFilesFolder);
    EXPECT_TRUE(std::filesystem::exists(Host(std::wstring(kProgramFilesFolder) + L"\\set.ini")));
    EXPECT_TRUE(std::filesystem::exists(Host(std::wstring(kProgramFilesFolder) + L"\\Quibex.exe")));
    // The package file is deleted once its installation has finished.
    EXPECT_FALSE(std::filesystem::exists(
        Host(std::wstring(kProgramFilesFolder) + L"\\__Package_Quibex.exe")))
        << "the package is deleted after the installation";
    const auto opens = ShellOpens();
    // The sample package asks to be started, so exactly one shell open names Quibex.exe.
    ASSERT_EQ(opens.size(), 1u) << "the package asked to be started when installed";
    EXPECT_NE(opens[0].find("Quibex.exe"), std::string::npos) << opens[0];

    Click(L"openProduceBtn");
    ASSERT_TRUE(RunUntil([&] { return WindowClosed(); }, std::chrono::seconds(5)));
    DestroyWindow();
    kelto::usage::ResetTracker();  // the final upload, as at exit
    // The whole report sequence, in order, from the click through to 立即体验.
    const std::vector<std::string> expected = {
        "click:立即安装",    "view:安装中",   "task:下载器启动", "task:开始下载大包",
        "task:大包下载完毕", "task:安装成功", "click:立即体验",
    };
    EXPECT_EQ(Reports(), expected);
}

}  // namespace
}  // namespace quibex::test
