// The window manager's close on the progress page of a crawling download:
// it asks; 否 lets the download go on, 是 leaves with the bytes received kept.

#include <gtest/gtest.h>

#include <filesystem>

#include "MainWindowWorld.h"
#include "platform/ui/Headless.h"

namespace quibex::test {
namespace {

class MainWindowLeave : public MainWindowWorld {
protected:
    std::filesystem::path PartFile() const {
        return Host(L"C:\\Program Files (x86)\\Quibex\\__Package_Quibex.exe.part");
    }
    uintmax_t Received() const {
        return std::filesystem::exists(PartFile()) ? std::filesystem::file_size(PartFile()) : 0;
    }
    // The window manager's close, answered on ExitTipWnd with `button`.
    void CloseAnswering(const wchar_t* button) {
        const size_t asked = prompts().size();
        AnswerPrompt(button);
        ASSERT_TRUE(platform::ui::headless::RequestClose(hwnd()));
        ASSERT_TRUE(RunUntil([&] { return prompts().size() > asked; }));
        EXPECT_EQ(prompts().back().windowClass, L"ExitTipWnd");
    }
};

TEST_F(MainWindowLeave, TheWindowManagersCloseAsksWhileThePackageDownloads) {
    setEnv("QUIBEX_ADMIN", "0");
    Throttle(20000);
    OpenWindow();
    Click(L"defaultInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return Page() == 2 && Received() > 0; }));
    ASSERT_TRUE(RunUntil([&] { return Visible(L"minbtn"); }))
        << "the minimise button shows while downloading";
    EXPECT_FALSE(Visible(L"closebtn"));

    CloseAnswering(L"cancelBtn");
    const uintmax_t before = Received();
    ASSERT_TRUE(RunUntil([&] { return Received() > before; })) << "否: the download goes on";
    EXPECT_FALSE(WindowClosed());
    EXPECT_EQ(Page(), 2);

    CloseAnswering(L"okBtn");
    ASSERT_TRUE(RunUntil([&] { return WindowClosed(); })) << "是 leaves";
    DestroyWindow();  // as the entry point does: the download's threads are joined
    EXPECT_TRUE(std::filesystem::exists(PartFile())) << "the bytes received stay";
    EXPECT_LT(Received(), std::filesystem::file_size(sysroot() / "server" / "QuibexSetup.exe"));
    EXPECT_FALSE(std::filesystem::exists(Host(L"C:\\Program Files (x86)\\Quibex\\Quibex.exe")));
}

}  // namespace
}  // namespace quibex::test
