// The install button's refusals, each with its prompt, and the connectivity
// check: what the main window shows and where it stays.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "MainWindowWorld.h"
#include "app/settings/InstallerSettings.h"
#include "app/settings/RegistryHelpers.h"
#include "install/InstallRefusals.h"
#include "skinui/OptionUI.h"

namespace quibex::test {
namespace {

// Both running-product cases expect this text in a MessageBox1Wnd prompt; they differ only in
// whether the main window closes afterwards.
constexpr wchar_t kRunningText[] = L"安装程序检测到Quibex\r\n正在运行，请退出程序后再安装";

// Fixture for every test in this file: after the world's own setup it sets QUIBEX_ADMIN to "0", so
// each test starts from that value before any window opens.
class MainWindowRefusals : public MainWindowWorld {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        setEnv("QUIBEX_ADMIN", "0");
    }
    // True only when both hold: no InstallPath value could be read from the registry, and the main
    // tab layout is not on page 2.
    bool NothingStarted() {
        std::wstring folder;
        return !Utils::RegReadString(L"InstallPath", folder) && Page() != 2;
    }
};

// One row of the refusal table: arrange runs after the window is open and before the install
// click, and promptClass and text are compared with the first prompt recorded.
struct RefusalCase {
    const char* what;
    std::function<void(MainWindowRefusals&)> arrange;
    const wchar_t* promptClass;
    const wchar_t* text;
    bool closes;  // the window closes after the prompt
};

class RefusalTable : public MainWindowRefusals,
                     public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTable, TheInstallButtonShowsTheRefusalAndDoesNotStart) {
    const RefusalCase& c = GetParam();
    OpenWindow();
    c.arrange(*this);
    // The answer is queued before the click because the prompt's modal loop starts inside the
    // click; the helper's timer answers it from within that loop once closebtn is laid out.
    AnswerPrompt(L"closebtn");
    Click(L"defaultInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return !prompts().empty(); }, std::chrono::seconds(10)))
        << c.what << ": no prompt";
    EXPECT_EQ(prompts()[0].windowClass, c.promptClass) << c.what;
    EXPECT_EQ(prompts()[0].caption, L"温馨提示") << c.what;
    EXPECT_EQ(prompts()[0].text, c.text) << c.what;
    // The result is ignored on purpose: a case that stays open just spends the 300 ms, and
    // WindowClosed decides on the next line.
    RunUntil([&] { return WindowClosed(); }, std::chrono::milliseconds(300));
    EXPECT_EQ(WindowClosed(), c.closes) << c.what;
    if (!c.closes) {
        // Page 0 and an enabled customeInstallBtn show the window is back on its first page and
        // usable after the refusal.
        EXPECT_EQ(Page(), 0) << c.what;
        EXPECT_TRUE(Enabled(L"customeInstallBtn")) << c.what << ": enabled again";
    }
    // An empty request log at the package server shows the refusal came before any download began.
    EXPECT_TRUE(server_->requests().empty()) << c.what << ": nothing was downloaded";
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTable,
    ::testing::Values(
        RefusalCase{"the product runs",
                    [](MainWindowRefusals& w) { w.RunProductAs(L"C:\\Elsewhere\\Quibex.exe"); },
                    L"MessageBox1Wnd", kRunningText, true},
        RefusalCase{"its uninstaller copy runs, no earlier installation",
                    [](MainWindowRefusals& w) { w.RunProductAs(L"C:\\Temp\\Quibex_un_asa.exe"); },
                    L"MessageBox1Wnd", kRunningText, false},
        RefusalCase{"the folder cannot be created",
                    [](MainWindowRefusals& w) {
                        // A file where the folder's parent would be.
                        std::filesystem::remove_all(w.Host(L"C:\\Program Files (x86)"));
                        // remove_all comes first because an ofstream cannot open a path that is an
                        // existing directory; the file's content does not matter.
                        std::ofstream(w.Host(L"C:\\Program Files (x86)")) << "a file";
                    },
                    L"MessageBox2Wnd", L"无效路径", false},
        RefusalCase{"less than 1 GiB free",
                    [](MainWindowRefusals&) { setenv("QUIBEX_DISK_FREE", "1073741823", 1); },
                    L"MessageBox2Wnd", kNotEnoughSpaceFallbackText, false}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

// With treatyCb cleared, the custom button is disabled at once, but the hint appears only after
// the install click, which must also leave page 0 and open no prompt.
TEST_F(MainWindowRefusals, WithoutTheAgreementOnlyTheHintShows) {
    OpenWindow();
    auto* treaty = dynamic_cast<SkinUI::COptionUI*>(Control(L"treatyCb"));
    ASSERT_NE(treaty, nullptr);
    treaty->Selected(false);
    EXPECT_FALSE(Enabled(L"customeBtn")) << "the custom page needs the agreement too";
    EXPECT_FALSE(Visible(L"tipLbl"));
    Click(L"defaultInstallBtn");
    // A condition that never holds turns RunUntil into a fixed 200 ms message pump, giving a
    // wrongly started install time to show a prompt or change page.
    RunUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(Visible(L"tipLbl"));
    EXPECT_EQ(Page(), 0);
    EXPECT_TRUE(prompts().empty());
    treaty->Selected(true);
    EXPECT_FALSE(Visible(L"tipLbl")) << "accepting hides the hint";
    EXPECT_TRUE(Enabled(L"customeBtn"));
}

// reason only labels failure messages; network is the value written to QUIBEX_NETWORK before the
// window opens.
struct ConnectivityCase {
    const char* network;  // QUIBEX_NETWORK
    int reason;
    bool installs;
};

class ConnectivityTable : public MainWindowRefusals,
                          public ::testing::WithParamInterface<ConnectivityCase> {};

TEST_P(ConnectivityTable, TheCheckDecidesWhetherTheInstallationStarts) {
    const ConnectivityCase& c = GetParam();
    // Overrides the false set in the world's SetUp; it and QUIBEX_NETWORK must be in place before
    // OpenWindow.
    InstallerSettings::Instance().IsCheckNet = true;
    setEnv("QUIBEX_NETWORK", c.network);
    OpenWindow();
    AnswerPrompt(L"closebtn");
    Click(L"defaultInstallBtn");
    if (c.installs) {
        // Uses RunUntil's default 60 s limit, since reaching page 3 means the real installation
        // has started.
        ASSERT_TRUE(RunUntil([&] { return Page() == 3; })) << "reason " << c.reason;
        EXPECT_TRUE(prompts().empty());
    } else {
        ASSERT_TRUE(RunUntil([&] { return !prompts().empty(); }, std::chrono::seconds(10)))
            << "reason " << c.reason;
        EXPECT_EQ(prompts()[0].windowClass, L"MessageBox2Wnd");
        EXPECT_EQ(prompts()[0].text, L"当前网络环境较差，请在网络通畅时进行安装");
        RunUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_EQ(Page(), 0);
        EXPECT_TRUE(Enabled(L"customeInstallBtn"));
        EXPECT_TRUE(server_->requests().empty());
    }
}

// Cases are named after their network strings ("internet", "offline", "local"), which are valid
// test names as they stand.
INSTANTIATE_TEST_SUITE_P(Reasons, ConnectivityTable,
                         ::testing::Values(ConnectivityCase{"internet", 0, true},
                                           ConnectivityCase{"offline", 1, false},
                                           ConnectivityCase{"local", 2, false}),
                         [](const auto& param) { return std::string(param.param.network); });

}  // namespace
}  // namespace quibex::test
