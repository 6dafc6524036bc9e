// The download-failure prompt names the cause the wizard knows: a full
// drive, a folder that takes no file, a server that refused (with its HTTP
// status), no connection to the server, a package that failed its check
// twice; otherwise the skin's own text. The buttons stay, and so does the
// analytics report of the failure. Each prompt is saved as a picture
// (failure-prompts/<case>.png beside the test) for a look at its text.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "MainWindowWorld.h"
#include "analytics/tracker/UsageTracker.h"
#include "app/settings/InstallerSettings.h"
#include "platform/Text.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowImplBase.h"
#include "skinui/WindowUIManager.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;
using namespace std::chrono_literals;

constexpr wchar_t kDefaultFolder[] = L"C:\\Program Files (x86)\\Quibex";
constexpr wchar_t kSkinText[] = L"当前网络环境较差，请在网络通畅时进行重试";

struct CauseCase {
    const char* name;
    std::function<void(MainWindowWorld&)> arrange;
    std::wstring text;
};

class FailureCause : public MainWindowWorld, public ::testing::WithParamInterface<CauseCase> {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        setEnv("QUIBEX_ADMIN", "0");
    }
};

// A port on loopback that nothing listens on.
std::wstring UnreachableUrl() {
    return L"http://127.0.0.1:9/software/355";
}

const CauseCase kCases[] = {
    {"DriveFull",
     [](MainWindowWorld& world) {
         // Announces more than the 10 GiB the drive has free.
         world.AddServerFault("method=HEAD&head_length=21474836480");
     },
     L"安装目录所在磁盘已满，请清理磁盘空间后重试"},
    {"FolderNotWritable",
     [](MainWindowWorld& world) {
         // Nothing can be created at the package's names.
         const std::wstring package = std::wstring(kDefaultFolder) + L"\\__Package_Quibex.exe";
         std::filesystem::create_directories(world.Host(package));
         std::filesystem::create_directories(world.Host(package + L".part"));
     },
     L"安装目录无法写入，请检查权限或更换目录后重试"},
    {"ServerRefused", [](MainWindowWorld& world) { world.AddServerFault("method=GET&status=503"); },
     L"下载服务器拒绝了请求（HTTP 503），请稍后重试"},
    {"NotFound", [](MainWindowWorld& world) { world.AddServerFault("status=404"); },
     L"下载服务器拒绝了请求（HTTP 404），请稍后重试"},
    {"NoConnection",
     [](MainWindowWorld&) { InstallerSettings::Instance().DownloadUrl = UnreachableUrl(); },
     L"无法连接到下载服务器，请检查网络连接后重试"},
    {"PackageCheckFailedTwice",
     [](MainWindowWorld& world) { world.AddServerFault("digest=wrong"); },
     L"安装包两次校验未通过，请稍后重试"},
    {"ConnectionKeepsBreaking",
     [](MainWindowWorld& world) { world.AddServerFault("method=GET&short=1000"); }, kSkinText},
};

TEST_P(FailureCause, TheNetworkPromptNamesItAndKeepsItsButtons) {
    const CauseCase& c = GetParam();
    c.arrange(*this);
    OpenWindow();
    bool bothButtons = false;
    const std::filesystem::path picture =
        std::filesystem::path("failure-prompts") / (std::string(c.name) + ".png");
    std::filesystem::create_directories(picture.parent_path());
    AnswerPrompt(L"cancelBtn", [&] {
        const ui::WindowHandle prompt = ui::GetActiveWindow();
        auto* window = dynamic_cast<SkinUI::WindowImplBase*>(
            reinterpret_cast<SkinUI::CWindowWnd*>(ui::GetWindowUserData(prompt)));
        ASSERT_NE(window, nullptr);
        SkinUI::CWindowUIManager& manager = window->GetManager();
        auto shown = [&manager](const wchar_t* name, const wchar_t* text) {
            SkinUI::CControlUI* button = manager.FindControl(name);
            return button != nullptr && button->IsVisible() && button->GetShownText() == text;
        };
        bothButtons = shown(L"okBtn", L"重新安装") && shown(L"cancelBtn", L"稍后再试");
        EXPECT_TRUE(ui::headless::SaveWindowPng(prompt, picture.string()));
    });
    Click(L"defaultInstallBtn");
    ASSERT_TRUE(RunUntil([&] { return !prompts().empty(); }, 90s)) << "no network prompt";
    EXPECT_EQ(prompts()[0].windowClass, L"NetworkTipWnd");
    EXPECT_EQ(prompts()[0].text, c.text) << platform::WideToUtf8(prompts()[0].text);
    EXPECT_EQ(prompts()[0].caption, L"温馨提示");
    EXPECT_TRUE(bothButtons) << "重新安装 and 稍后再试 stay";
    RunUntil([] { return false; }, 200ms);
    EXPECT_EQ(Page(), 0);
    DestroyWindow();
    kelto::usage::ResetTracker();
    const auto reports = Reports();
    EXPECT_NE(std::find(reports.begin(), reports.end(), "task:下载失败原因"), reports.end())
        << "the failure is reported as before";
}

INSTANTIATE_TEST_SUITE_P(Causes, FailureCause, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace quibex::test
