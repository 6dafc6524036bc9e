// The folder chooser: the test seam, a real chooser program found on PATH
// (a stand-in for zenity that answers like it), and a desktop without one.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessUi.h"
#include "platform/ui/FolderChooser.h"

namespace {

using namespace platform::ui;
using quibex::test::HeadlessUi;
namespace fs = std::filesystem;

class FolderChooserTest : public HeadlessUi {
protected:
    void SetUp() override {
        HeadlessUi::SetUp();
        char pattern[] = "/tmp/quibex-chooser-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        world_ = pattern;
        setenv("QUIBEX_SYSROOT", (world_ / "sysroot").c_str(), 1);
        fs::create_directories(world_ / "sysroot" / "drive_c");
        fs::create_directories(world_ / "sysroot" / "drive_d" / "Apps");
        fs::create_directories(world_ / "bin");
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        unsetenv("QUIBEX_FOLDER_CHOICE");
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        unsetenv("QUIBEX_FOLDER_CHOICE");
        std::error_code ignored;
        fs::remove_all(world_, ignored);
        HeadlessUi::TearDown();
    }

    // A "zenity" on a PATH of its own that notes its arguments, prints
    // `answer` and ends with `status`, as zenity does.
    void InstallChooser(const std::string& answer, int status) {
        const fs::path script = world_ / "bin" / "zenity";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '"
                              << (world_ / "arguments").string() << "'\nprintf '%s\\n' '" << answer
                              << "'\nexit " << status << "\n";
        fs::permissions(script, fs::perms::owner_all);
        setenv("PATH", (world_ / "bin").c_str(), 1);
    }
    std::string Arguments() const {
        std::ifstream in(world_ / "arguments");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path world_;
    std::string savedPath_;
};

TEST_F(FolderChooserTest, TheSeamAnswersWithTheWindowsPathOfTheHostFolder) {
    setenv("QUIBEX_FOLDER_CHOICE", (world_ / "sysroot" / "drive_d" / "Apps").c_str(), 1);
    FolderChoice choice = ChooseFolder(WindowHandle::None, L"选择一个文件夹");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Chosen);
    EXPECT_EQ(choice.folder, L"D:\\Apps");
}

TEST_F(FolderChooserTest, AnEmptySeamIsACancel) {
    setenv("QUIBEX_FOLDER_CHOICE", "", 1);
    FolderChoice choice = ChooseFolder(WindowHandle::None, L"选择一个文件夹");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Cancelled);
    EXPECT_EQ(choice.folder, L"");
}

TEST_F(FolderChooserTest, TheChooserProgramGetsTheTitleAndStartFolderAndItsAnswerIsMapped) {
    InstallChooser((world_ / "sysroot" / "drive_c" / "Games").string() + "/", 0);
    RegisterRecordingClass(L"ChooserOwner");
    WindowHandle owner = MakeWindow(L"ChooserOwner", Rect::fromSize(0, 0, 50, 50));
    FolderChoice choice = ChooseFolder(owner, L"选择一个文件夹", L"D:\\Apps");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Chosen) << choice.message;
    EXPECT_EQ(choice.folder, L"C:\\Games");
    const std::string arguments = Arguments();
    EXPECT_NE(arguments.find("--directory\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("--title=选择一个文件夹\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("--filename=" + (world_ / "sysroot" / "drive_d" / "Apps").string()),
              std::string::npos)
        << arguments;
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner is enabled again afterwards";
}

TEST_F(FolderChooserTest, ClosingTheChooserIsACancel) {
    InstallChooser("", 1);
    FolderChoice choice = ChooseFolder(WindowHandle::None, L"选择一个文件夹");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Cancelled);
}

TEST_F(FolderChooserTest, WithoutAChooserItSaysSo) {
    setenv("PATH", (world_ / "bin").c_str(), 1);
    FolderChoice choice = ChooseFolder(WindowHandle::None, L"选择一个文件夹");
    EXPECT_EQ(choice.status, FolderChoiceStatus::Unavailable);
    EXPECT_NE(choice.message.find("no folder chooser"), std::string::npos) << choice.message;
}

}  // namespace
