// The message and tip windows on the headless backend, from the installer's
// own skin embedded in this test: which button gives which result, closes
// without a button, Return on the focused button, the modal owner, centring,
// texts set by the caller and long texts kept inside the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessUi.h"
#include "SkinFixture.h"
#include "platform/Modules.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowUIManager.h"
#include "ui/CMessageBoxWnd.h"
#include "ui/Language.h"
#include "ui/ShowMessageWnd.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;
using Step = std::function<void(CMessageBoxWnd&)>;

// The owner's timer id; Answer's handler acts only on timer messages carrying this id.
constexpr std::uintptr_t kScriptTimer = 77;
// Steps run one per 10 ms tick, so the give-up limit below comes about 300 × 10 ms = 3 s after the
// last step while the prompt stays open.
constexpr int kTickMs = 10;
// Ticks without a step left before the script gives up and destroys the
// prompt, so a prompt that never closes fails the test instead of hanging.
constexpr int kTicksBeforeGivingUp = 300;

// Runs the steps against the open prompt, one per tick of a timer of the
// owner (its messages keep flowing in the prompt's modal loop).
class PromptScript {
public:
    explicit PromptScript(std::vector<Step> steps) : steps_(std::move(steps)) {}

    // Returns false and runs no step while no prompt is ready, so steps never fire before the
    // prompt has laid out; the idle counter grows only once every step has run, and destroying the
    // prompt ends ShowMessageWnd's modal loop.
    bool Tick(ui::WindowHandle owner) {
        CMessageBoxWnd* prompt = OpenPrompt(owner);
        if (prompt == nullptr) {
            return false;
        }
        sawPrompt = true;
        if (next_ < steps_.size()) {
            steps_[next_++](*prompt);
        } else if (++idle_ > kTicksBeforeGivingUp) {
            gaveUp = true;
            ui::DestroyWindow(prompt->GetHWND());
        }
        return true;
    }

    bool sawPrompt = false;
    bool gaveUp = false;

private:
    // The visible prompt owned by `owner`, once it has laid out its controls.
    static CMessageBoxWnd* OpenPrompt(ui::WindowHandle owner) {
        // The active window must not be the owner itself, must be visible and must be owned by the
        // owner; a prompt that still needs a layout is skipped so clicks never aim at unplaced
        // controls.
        const ui::WindowHandle active = ui::GetActiveWindow();
        if (active == owner || !ui::IsWindowVisible(active) ||
            ui::GetOwnerWindow(active) != owner) {
            return nullptr;
        }
        auto* window = reinterpret_cast<SkinUI::CWindowWnd*>(ui::GetWindowUserData(active));
        auto* prompt = dynamic_cast<CMessageBoxWnd*>(window);
        if (prompt == nullptr || prompt->GetManager().IsLayoutNeeded()) {
            return nullptr;
        }
        return prompt;
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int idle_ = 0;
};

// A missing control records a non-fatal failure and returns a point with negative coordinates, off
// the prompt, so the click that follows lands nowhere.
ui::Point CentreOf(CMessageBoxWnd& prompt, const wchar_t* control) {
    SkinUI::CControlUI* found = prompt.GetManager().FindControl(control);
    EXPECT_NE(found, nullptr) << "the prompt has no control named "
                              << platform::WideToUtf8(control);
    if (found == nullptr) {
        return {-100, -100};
    }
    const ui::Rect& r = found->GetPos();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Only the control's name is captured; its centre is looked up when the step runs, after the
// prompt has laid out.
Step ClickOn(const wchar_t* control) {
    return [control](CMessageBoxWnd& prompt) {
        ui::headless::Click(prompt.GetHWND(), CentreOf(prompt, control));
    };
}

Step Tap(unsigned key) {
    return [key](CMessageBoxWnd&) { ui::headless::TapKey(key); };
}

// Alt is held down around the F4 tap, then released, in a single step.
Step AltF4() {
    return [](CMessageBoxWnd&) {
        ui::headless::PressKey(ui::kKeyMenu);
        ui::headless::TapKey(ui::kKeyF4);
        ui::headless::ReleaseKey(ui::kKeyMenu);
    };
}

// Spends one tick with no action, giving the prompt another round of messages before the next
// step.
Step Nothing() {
    return [](CMessageBoxWnd&) {};
}

class MessageWindows : public HeadlessUi {
protected:
    // Resources are reset before the skin archive is installed so each test starts without another
    // test's archive or language; LoadLanguage must return 1 for zh-CN.
    void SetUp() override {
        HeadlessUi::SetUp();
        SkinUI::CWindowUIManager::ResetResourcesForTesting();
        // The skin opened and its texts registered in Chinese, as the main
        // window does before any prompt.
        const auto skin = platform::FindResource(L"ZIPRES", kInstallerSkinResourceId);
        SkinUI::CWindowUIManager::SetResourceArchive(skin.data(), skin.size());
        ASSERT_EQ(LoadLanguage(0, L"zh-CN"), 1);
        RegisterRecordingClass(L"PromptOwner");
        // The owner is 600 × 400 at (200, 150), its centre at (500, 350).
        owner = MakeWindow(L"PromptOwner", {200, 150, 800, 550});
        ASSERT_NE(owner, ui::WindowHandle::None);
    }
    void TearDown() override {
        HeadlessUi::TearDown();
        SkinUI::CWindowUIManager::ResetResourcesForTesting();
    }

    // Shows the prompt of `markup` over the owner and plays the steps.
    int Answer(const wchar_t* markup, std::vector<Step> steps, const wchar_t* text = nullptr,
               const wchar_t* caption = nullptr) {
        // The script lives on this stack frame and the handler captures it by reference, so the
        // timer is killed and the handler cleared before returning; a later tick would otherwise
        // reach a dead script.
        PromptScript script(std::move(steps));
        OnMessage() = [&](ui::WindowHandle window, ui::MessageId message, ui::WParam wParam,
                          ui::LParam, ui::MessageResult&) {
            if (window == owner && message == ui::kMsgTimer && wParam == kScriptTimer) {
                script.Tick(owner);
                return true;
            }
            return false;
        };
        ui::SetTimer(owner, kScriptTimer, kTickMs);
        // Blocks in the prompt's modal loop until it closes; the owner's timer keeps firing there,
        // and null text or caption keep the skin's own.
        const int result = ShowMessageWnd(owner, MakeSkinFrameRecord(markup), text, caption);
        ui::KillTimer(owner, kScriptTimer);
        OnMessage() = nullptr;
        EXPECT_TRUE(script.sawPrompt) << "the prompt never showed";
        EXPECT_FALSE(script.gaveUp) << "the prompt did not close";
        return result;
    }

    ui::WindowHandle owner = ui::WindowHandle::None;
};

// The class name is the markup name up to its first dot ("Two.dots.xml" gives "Two", "NoDot" stays
// whole), and every record names archive resource 147 with no skin folder.
TEST(InstallerSkin, AWindowsRecordNamesTheSkinResourceAndItsClass) {
    const struct {
        const wchar_t* markup;
        const wchar_t* className;
    } kCases[] = {
        {kMainWndSkin, L"MainWnd"},
        {kExitTipSkin, L"ExitTipWnd"},
        {L"Two.dots.xml", L"Two"},
        {L"NoDot", L"NoDot"},
    };
    for (const auto& c : kCases) {
        const SkinUI::TSkinFrameRecord record = MakeSkinFrameRecord(c.markup);
        EXPECT_EQ(record.SkinSource, SkinUI::kSkinSourceArchiveResource) << c.markup;
        EXPECT_EQ(record.nResourceId, 147) << c.markup;
        EXPECT_EQ(record.sSkinMarkupName, c.markup);
        EXPECT_EQ(record.sWindowClassName, c.className) << c.markup;
        EXPECT_TRUE(record.sSkinFolder.empty()) << c.markup;
    }
}

struct ButtonCase {
    const wchar_t* markup;
    const wchar_t* button;
    int result;
};

// okBtn gives Ok, cancelBtn Cancel and closebtn Other on each skin that has them; the two message
// boxes are only tried with closebtn, and after each prompt the owner must be enabled again.
TEST_F(MessageWindows, EachButtonGivesItsResult) {
    const ButtonCase kCases[] = {
        {kExitTipSkin, L"okBtn", kMessageResultOk},
        {kExitTipSkin, L"cancelBtn", kMessageResultCancel},
        {kExitTipSkin, L"closebtn", kMessageResultOther},
        {kInstalledPathTipSkin, L"okBtn", kMessageResultOk},
        {kInstalledPathTipSkin, L"cancelBtn", kMessageResultCancel},
        {kInstalledPathTipSkin, L"closebtn", kMessageResultOther},
        {kNetworkTipSkin, L"okBtn", kMessageResultOk},
        {kNetworkTipSkin, L"cancelBtn", kMessageResultCancel},
        {kNetworkTipSkin, L"closebtn", kMessageResultOther},
        {kMessageBox1Skin, L"closebtn", kMessageResultOther},
        {kMessageBox2Skin, L"closebtn", kMessageResultOther},
    };
    for (const ButtonCase& c : kCases) {
        EXPECT_EQ(Answer(c.markup, {ClickOn(c.button)}), c.result)
            << platform::WideToUtf8(c.markup) << " " << platform::WideToUtf8(c.button);
        EXPECT_TRUE(ui::IsWindowEnabled(owner)) << "the owner is usable again";
    }
}

TEST_F(MessageWindows, ClosingWithoutAButtonAnswersAsTheCloseButton) {
    const Step windowManagerClose = [](CMessageBoxWnd& prompt) {
        ui::headless::RequestClose(prompt.GetHWND());
    };
    const struct {
        const char* how;
        Step step;
    } kCloses[] = {
        {"Alt+F4", AltF4()},
        {"Escape", Tap(ui::kKeyEscape)},
        {"the window manager's close", windowManagerClose},
    };
    // Twelve prompts in all: three ways of closing on each of four skins, each expected to answer
    // as closebtn does.
    for (const wchar_t* markup :
         {kExitTipSkin, kNetworkTipSkin, kInstalledPathTipSkin, kMessageBox1Skin}) {
        for (const auto& close : kCloses) {
            EXPECT_EQ(Answer(markup, {close.step}), kMessageResultOther)
                << close.how << " on " << platform::WideToUtf8(markup);
        }
    }
}

TEST_F(MessageWindows, ReturnPressesTheFocusedButton) {
    EXPECT_EQ(Answer(kExitTipSkin, {Tap(ui::kKeyReturn)}), kMessageResultOk)
        << "okBtn has the focus when the prompt shows";
    // Each key goes in its own step, so Tab is handled a tick before Return.
    EXPECT_EQ(Answer(kExitTipSkin, {Tap(ui::kKeyTab), Tap(ui::kKeyReturn)}), kMessageResultCancel)
        << "Tab moves on to cancelBtn";
}

// The look step reads the prompt's geometry and styles while it is open; okBtn then closes it, and
// the owner must be disabled during the prompt and enabled again after it.
TEST_F(MessageWindows, ModalOverItsOwnerAndCentredOnIt) {
    ui::Rect promptRect;
    bool ownerDisabled = false;
    std::wstring title;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    const Step look = [&](CMessageBoxWnd& prompt) {
        promptRect = ui::GetWindowRect(prompt.GetHWND());
        ownerDisabled = !ui::IsWindowEnabled(owner);
        title = ui::GetWindowText(prompt.GetHWND());
        style = ui::GetWindowStyle(prompt.GetHWND());
        exStyle = ui::GetWindowExStyle(prompt.GetHWND());
    };
    EXPECT_EQ(Answer(kInstalledPathTipSkin, {look, ClickOn(L"okBtn")}), kMessageResultOk);
    EXPECT_TRUE(ownerDisabled) << "the owner takes no input while the prompt is open";
    EXPECT_TRUE(ui::IsWindowEnabled(owner));
    EXPECT_EQ(promptRect.width(), 400);
    EXPECT_EQ(promptRect.height(), 180);
    const ui::Rect ownerRect = ui::GetWindowRect(owner);
    // With the owner centred at (500, 350), a 400 × 180 prompt should span x 300–700 and y
    // 260–440; a tolerance of 1 allows for integer halving.
    EXPECT_NEAR((promptRect.left + promptRect.right) / 2, (ownerRect.left + ownerRect.right) / 2,
                1);
    EXPECT_NEAR((promptRect.top + promptRect.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2,
                1);
    EXPECT_EQ(title, L"消息框");
    EXPECT_EQ(style & (ui::kStyleCaption | ui::kStyleMaximizeBox), 0U) << "no caption";
    EXPECT_EQ(style & (ui::kStyleClipSiblings | ui::kStyleClipChildren),
              ui::kStyleClipSiblings | ui::kStyleClipChildren);
    EXPECT_EQ(exStyle & ui::kExStyleTopmost, 0U);
}

struct TextCase {
    const wchar_t* markup;
    const wchar_t* text;
    const wchar_t* caption;
    const wchar_t* shownText;
    const wchar_t* shownCaption;
};

// Given texts replace the skin's; null keeps what the skin's markup holds, as in the
// MessageBox1Wnd row showing "TEXT" and "CAPTION".
TEST_F(MessageWindows, CallerTextsReplaceTheSkinsOnlyWhenGiven) {
    const TextCase kCases[] = {
        {kMessageBox1Skin, L"安装程序检测到Quibex\r\n正在运行，请退出程序后再安装", L"温馨提示",
         L"安装程序检测到Quibex\r\n正在运行，请退出程序后再安装", L"温馨提示"},
        {kMessageBox2Skin, L"无效路径", L"温馨提示", L"无效路径", L"温馨提示"},
        {kMessageBox1Skin, nullptr, nullptr, L"TEXT", L"CAPTION"},
        {kExitTipSkin, nullptr, nullptr, L"您确定要退出安装吗？", L"温馨提示"},
        {kNetworkTipSkin, nullptr, nullptr, L"当前网络环境较差，请在网络通畅时进行重试",
         L"温馨提示"},
    };
    for (const TextCase& c : kCases) {
        std::wstring text;
        std::wstring caption;
        const Step read = [&](CMessageBoxWnd& prompt) {
            text = prompt.GetTextLabel()->GetShownText();
            caption = prompt.GetCaptionLabel()->GetShownText();
        };
        EXPECT_EQ(Answer(c.markup, {read, ClickOn(L"closebtn")}, c.text, c.caption),
                  kMessageResultOther);
        EXPECT_EQ(text, c.shownText) << platform::WideToUtf8(c.markup);
        EXPECT_EQ(caption, c.shownCaption) << platform::WideToUtf8(c.markup);
    }
}

// Rows of the label that hold dark (text) pixels.
std::vector<int> TextRows(const ui::Surface& pixels, const ui::Rect& label) {
    std::vector<int> rows;
    // A row counts once, at its first pixel whose byte at bits 8–15 is below 0x80; the label
    // rectangle must lie inside the surface.
    for (int y = label.top; y < label.bottom; ++y) {
        for (int x = label.left; x < label.right; ++x) {
            if (((pixels.pixel(x, y) >> 8) & 0xFF) < 0x80) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

TEST_F(MessageWindows, LongTextsWrapAndStayInsideTheWindow) {
    std::wstring longText;
    for (int i = 0; i < 40; ++i) {
        longText += L"安装失败，请稍后重试。";
    }
    struct Seen {
        ui::Surface pixels;
        ui::Rect label;
    };
    // Nothing delays the capture by one tick, and UpdateWindow forces a paint before the pixels
    // are taken.
    auto capture = [&](const std::wstring& text) {
        Seen seen;
        const Step look = [&seen](CMessageBoxWnd& prompt) {
            ui::UpdateWindow(prompt.GetHWND());
            ui::headless::CaptureWindow(prompt.GetHWND(), seen.pixels);
            seen.label = prompt.GetTextLabel()->GetPos();
        };
        Answer(kMessageBox2Skin, {Nothing(), look, ClickOn(L"closebtn")}, text.c_str(),
               L"温馨提示");
        return seen;
    };
    const Seen shortText = capture(L"无效路径");
    const Seen longOne = capture(longText);
    // The MessageBox2Wnd prompt is 360 × 180; the loops below rely on both captures having this
    // size.
    ASSERT_EQ(longOne.pixels.width(), 360);
    ASSERT_EQ(longOne.pixels.height(), 180);

    const std::vector<int> rows = TextRows(longOne.pixels, longOne.label);
    ASSERT_FALSE(rows.empty()) << "no text drawn";
    // A dark-row span over 3 × 14 = 42 px means several lines, while the short text must span
    // under 2 × 16 = 32 px, i.e. one line.
    EXPECT_GT(rows.back() - rows.front(), 3 * 14) << "the long text is on several lines";
    const std::vector<int> shortRows = TextRows(shortText.pixels, shortText.label);
    ASSERT_FALSE(shortRows.empty());
    EXPECT_LT(shortRows.back() - shortRows.front(), 2 * 16) << "a short text is one line";

    int outsideChanged = 0;
    // Every pixel outside the long label's rectangle must equal the short capture's pixel at the
    // same place, so any overflow of the long text shows up as a change.
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 360; ++x) {
            const bool inLabel = x >= longOne.label.left && x < longOne.label.right &&
                                 y >= longOne.label.top && y < longOne.label.bottom;
            if (!inLabel && longOne.pixels.pixel(x, y) != shortText.pixels.pixel(x, y)) {
                ++outsideChanged;
            }
        }
    }
    EXPECT_EQ(outsideChanged, 0) << "the long text is drawn outside its label";
}

// Reads the whole file as bytes from the source tree; a file that cannot be opened gives an empty
// string.
std::string SourceFile(const std::string& relative) {
    std::ifstream in(std::string(QUIBEX_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The pixels of a rectangle of a surface, row by row.
std::vector<std::uint32_t> PixelsIn(const ui::Surface& surface, const ui::Rect& r) {
    std::vector<std::uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            out.push_back(surface.pixel(x, y));
        }
    }
    return out;
}

TEST_F(MessageWindows, AnOpenPromptRedrawsItsTokensInTheInstalledLanguage) {
    // A skin whose prompt shows language text 104, with a table for it,
    // and no language registered yet.
    SkinUI::CWindowUIManager::ResetResourcesForTesting();
    SkinUI::CWindowUIManager::RemoveAllMultiLanguageStrings();
    // The archive holds only this skin and a one-entry language table; since no language is
    // registered yet, "%{104}" is first drawn as it stands.
    const std::string archive = MakeSevenZip(
        {{"MessageBox2Wnd.xml", SourceFile("skin/MessageBox2Wnd.xml")},
         {"language.json",
          R"([{"id": 104, "en-US": "Not enough disk space", "zh-CN": "磁盘空间不足"}])"}});
    SkinUI::CWindowUIManager::SetResourceArchive(archive.data(), archive.size());
    const auto folder = std::filesystem::path(::testing::TempDir()) / "quibex-earlier-install";
    std::filesystem::create_directories(folder);
    // The earlier installation is just a config.ini whose Install section sets Language to zh-CN.
    std::ofstream(folder / "config.ini") << "[Install]\r\nLanguage=zh-CN\r\n";
    // ReadInstalledLanguage takes the Windows form of the path.
    const std::wstring windowsFolder = platform::FromHostPath(folder.string());

    struct Shot {
        ui::Surface pixels;
        ui::Rect label;
    };
    const auto shoot = [](Shot& shot) {
        return [&shot](CMessageBoxWnd& prompt) {
            ui::UpdateWindow(prompt.GetHWND());
            ui::headless::CaptureWindow(prompt.GetHWND(), shot.pixels);
            shot.label = prompt.GetTextLabel()->GetPos();
        };
    };
    Shot before;
    Shot after;
    int index = -1;
    const Step loadLanguage = [&](CMessageBoxWnd& prompt) {
        // Runs while the prompt is open, so the language is registered on its manager under a live
        // window; its index is kept for the check below.
        index = ReadInstalledLanguage(windowsFolder, &prompt.GetManager());
    };
    // Six ticks: settle, shoot before, load the language, a tick to redraw, shoot after, close.
    Answer(kMessageBox2Skin,
           {Nothing(), shoot(before), loadLanguage, Nothing(), shoot(after), ClickOn(L"closebtn")},
           L"%{104}", L"温馨提示");
    EXPECT_EQ(index, 1) << "zh-CN from config.ini";

    // The reference: the same skin showing the translated text given directly, drawn the same way.
    Shot expected;
    Answer(kMessageBox2Skin, {Nothing(), shoot(expected), ClickOn(L"closebtn")}, L"磁盘空间不足",
           L"温馨提示");
    // An empty label would make both pixel lists empty and compare equal, so the checks below
    // would prove nothing.
    ASSERT_FALSE(after.label.isEmpty());
    EXPECT_NE(PixelsIn(before.pixels, before.label), PixelsIn(after.pixels, after.label))
        << "the open prompt was not drawn again";
    EXPECT_EQ(PixelsIn(after.pixels, after.label), PixelsIn(expected.pixels, expected.label))
        << "the token is not drawn as the text of the installed language";
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quibex::test
