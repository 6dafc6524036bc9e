// The inspection file of skinned windows: every control by name with its
// screen rectangle, text and state, visibility through tab pages, windows
// front first, a serial that grows with each change and only then.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Json.h"
#include "SkinWindow.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Window.h"
#include "skinui/OptionUI.h"
#include "skinui/ProgressUI.h"
#include "skinui/TabLayoutUI.h"
#include "skinui/UiInspection.h"
#include "skinui/WindowUIManager.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;

// The framework reads the variable once, so it is set before any test runs.
const std::string kInspectFile = [] {
    // The process id in the name keeps concurrent runs of this binary from writing the same file;
    // the final 1 lets setenv replace a value that is already set.
    std::string path = "/tmp/quibex-inspect-" + std::to_string(getpid()) + ".json";
    setenv("QUIBEX_UI_INSPECT", path.c_str(), 1);
    return path;
}();

// The title mixes non-ASCII text with escaped quotes to test escaping in the JSON; it also has two
// tab pages, a label with no name and a button hidden from the start.
const char kWizardMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200" caption="0,0,0,30">
  <VerticalLayout name="body" bkcolor="#FFFFFFFF">
    <Label name="title" text="标题 &quot;one&quot;" height="30" />
    <TabLayout name="pages" height="100">
      <HorizontalLayout name="page0">
        <Button name="nextBtn" text="下一步" width="80" height="30" />
      </HorizontalLayout>
      <HorizontalLayout name="page1">
        <Button name="finishBtn" text="完成" width="80" height="30" />
        <Progress name="progress" width="100" height="10" value="40" />
      </HorizontalLayout>
    </TabLayout>
    <HorizontalLayout height="20">
      <CheckBox name="agree" width="40" height="20" selected="true" />
      <Label text="no name" width="60" />
      <Button name="hiddenBtn" width="30" visible="false" />
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

// An edit box for the typing check and a button, each inset by padding.
const char kFormMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,120">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Edit name="pathEdit" height="30" padding="10,10,10,0" />
    <Button name="okBtn" height="30" padding="10,10,10,0" />
  </VerticalLayout>
</Window>)";

// A small window that is opened owned by the wizard to act as its modal prompt.
const char kPromptMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="120,80">
  <VerticalLayout bkcolor="#FFFFFFFF"><Button name="okBtn" text="OK" /></VerticalLayout>
</Window>)";

// Reads the whole file and parses it; a parse error fails the check and prints the raw text, but
// the value is still returned, so later ASSERTs are what stop the test.
Json::Value ReadInspection() {
    std::ifstream in(kInspectFile);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    Json::Value value = ParseJson(text.str(), &error);
    EXPECT_TRUE(error.empty()) << error << "\n" << text.str();
    return value;
}

// Linear search that returns the first control with this name, or nullptr. The pointer refers into
// `window` and is only valid while that value lives. An empty name finds the first unnamed
// control.
const Json::Value* ControlNamed(const Json::Value& window, const std::string& name) {
    for (const Json::Value& control : window["controls"]) {
        if (control["name"].asString() == name) {
            return &control;
        }
    }
    return nullptr;
}

// Passes the four numbers of the "rect" array to Rect::fromSize in their stored order.
ui::Rect ScreenRectOf(const Json::Value& value) {
    return ui::Rect::fromSize(value["rect"][0].asInt(), value["rect"][1].asInt(),
                              value["rect"][2].asInt(), value["rect"][3].asInt());
}

class Inspection : public SkinWindowFixture {
protected:
    // Asserting that inspection is enabled stops every test early if the environment variable was
    // not seen. UseFolder makes the three markups openable by file name.
    void SetUp() override {
        SkinWindowFixture::SetUp();
        ASSERT_TRUE(SkinUI::CUiInspection::IsEnabled());
        UseFolder({{"Wizard.xml", kWizardMarkup},
                   {"Prompt.xml", kPromptMarkup},
                   {"Form.xml", kFormMarkup}});
    }
    // Runs once, after the last test of the suite, so every test writes to and reads the same
    // file.
    static void TearDownTestSuite() { std::remove(kInspectFile.c_str()); }
};

TEST_F(Inspection, ControlsAreListedByNameWithScreenRectanglesAndState) {
    // The file is written only after a message is handled (see the mid-message check below), so
    // each Open or change is followed by Pump before a read.
    auto frame = Open(L"Wizard.xml", {}, L"WizardWnd");
    Pump();
    const Json::Value doc = ReadInspection();
    ASSERT_EQ(doc["windows"].size(), 1u);
    const Json::Value& window = doc["windows"][0];
    EXPECT_EQ(window["class"].asString(), "WizardWnd");
    EXPECT_EQ(window["title"].asString(), "test");
    EXPECT_TRUE(window["visible"].asBool());
    EXPECT_TRUE(window["enabled"].asBool());
    const ui::Rect screen = ui::GetWindowRect(frame->GetHWND());
    // The window's entry holds its screen rectangle, as GetWindowRect reports it.
    EXPECT_EQ(ScreenRectOf(window), screen);

    const Json::Value* next = ControlNamed(window, "nextBtn");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ((*next)["class"].asString(), "Button");
    EXPECT_EQ((*next)["text"].asString(), "下一步");
    const ui::Rect client = frame->Find(L"nextBtn")->GetPos();
    // GetPos is in client coordinates; the file shifts it by the window's screen top-left. For
    // example, a window at (400,300) with a button at (10,40,90,70) lists the button at
    // (410,340,490,370).
    EXPECT_EQ(ScreenRectOf(*next), client.offsetBy(screen.left, screen.top))
        << "screen coordinates";
    EXPECT_TRUE((*next)["visible"].asBool());
    // A control with no value has null here, while the progress bar below reports 40.
    EXPECT_TRUE((*next)["value"].isNull());

    const Json::Value* title = ControlNamed(window, "title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ((*title)["text"].asString(), "标题 \"one\"");
    const Json::Value* agree = ControlNamed(window, "agree");
    ASSERT_NE(agree, nullptr);
    EXPECT_TRUE((*agree)["selected"].asBool());
    const Json::Value* pages = ControlNamed(window, "pages");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ((*pages)["page"].asInt(), 0);
    const Json::Value* progress = ControlNamed(window, "progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ((*progress)["value"].asInt(), 40);
    const Json::Value* unnamed = ControlNamed(window, "");
    ASSERT_NE(unnamed, nullptr) << "controls without a name are listed too";
    EXPECT_EQ(window["controls"][0]["name"].asString(), "body") << "the root comes first";
    // A control that is hidden is still listed, with visible false.
    EXPECT_FALSE((*ControlNamed(window, "hiddenBtn"))["visible"].asBool());
}

TEST_F(Inspection, OnlyTheSelectedTabPageIsVisible) {
    auto frame = Open(L"Wizard.xml");
    Pump();
    // Copied out of the temporary document, because ControlNamed returns pointers into this value.
    Json::Value window = ReadInspection()["windows"][0];
    EXPECT_TRUE((*ControlNamed(window, "nextBtn"))["visible"].asBool());
    EXPECT_FALSE((*ControlNamed(window, "finishBtn"))["visible"].asBool());
    EXPECT_FALSE((*ControlNamed(window, "progress"))["visible"].asBool());

    auto* pages = static_cast<SkinUI::CTabLayoutUI*>(frame->Find(L"pages"));
    // The second page becomes current; the file shows it only after the Pump that follows.
    ASSERT_TRUE(pages->SelectItem(1));
    Pump();
    window = ReadInspection()["windows"][0];
    EXPECT_EQ((*ControlNamed(window, "pages"))["page"].asInt(), 1);
    EXPECT_FALSE((*ControlNamed(window, "nextBtn"))["visible"].asBool());
    EXPECT_TRUE((*ControlNamed(window, "finishBtn"))["visible"].asBool());
    EXPECT_TRUE((*ControlNamed(window, "progress"))["visible"].asBool());
}

TEST_F(Inspection, TheSerialGrowsWithEachChangeAndOnlyThen) {
    auto frame = Open(L"Wizard.xml");
    ASSERT_TRUE(static_cast<SkinUI::CTabLayoutUI*>(frame->Find(L"pages"))->SelectItem(1));
    Pump();
    const std::int64_t first = ReadInspection()["serial"].asInt64();
    // A full repaint that changes nothing must not raise the serial, so a write happens only when
    // the described content differs.
    ui::InvalidateRect(frame->GetHWND(), nullptr, false);
    Pump();
    EXPECT_EQ(ReadInspection()["serial"].asInt64(), first) << "a paint that changed nothing";

    static_cast<SkinUI::CProgressUI*>(frame->Find(L"progress"))->SetValue(70);
    Pump();
    const Json::Value afterValue = ReadInspection();
    // Each change is followed by its own Pump, so each one adds exactly one to the serial.
    EXPECT_EQ(afterValue["serial"].asInt64(), first + 1);
    EXPECT_EQ((*ControlNamed(afterValue["windows"][0], "progress"))["value"].asInt(), 70);

    frame->Find(L"title")->SetText(L"第二步");
    Pump();
    EXPECT_EQ(ReadInspection()["serial"].asInt64(), first + 2);

    // Moves the window to (400,300) and keeps its size and z-order; only the position changes.
    ui::SetWindowPos(frame->GetHWND(), ui::kInsertTop, 400, 300, 0, 0,
                     ui::kPosNoSize | ui::kPosNoZOrder);
    Pump();
    const Json::Value moved = ReadInspection();
    EXPECT_EQ(moved["serial"].asInt64(), first + 3);
    const ui::Rect client = frame->Find(L"nextBtn")->GetPos();
    EXPECT_EQ(ScreenRectOf(*ControlNamed(moved["windows"][0], "nextBtn")),
              client.offsetBy(400, 300))
        << "a move shifts every rectangle";
}

// A page turn and the buttons that go with it are made by one message: a
// reader of the file must never see the new page with the old buttons.
TEST_F(Inspection, TheChangesOfOneMessageAreWrittenTogether) {
    auto frame = Open(L"Wizard.xml");
    Pump();
    const std::int64_t first = ReadInspection()["serial"].asInt64();
    ASSERT_TRUE(static_cast<SkinUI::CTabLayoutUI*>(frame->Find(L"pages"))->SelectItem(1));
    // Read before any Pump: the page turn must not appear in the file yet.
    EXPECT_EQ(ReadInspection()["serial"].asInt64(), first) << "nothing written mid-message";
    frame->Find(L"hiddenBtn")->SetVisible(true);
    frame->Find(L"title")->SetText(L"第二步");
    Pump();
    const Json::Value after = ReadInspection();
    EXPECT_EQ(after["serial"].asInt64(), first + 1) << "one write for the three changes";
    const Json::Value& window = after["windows"][0];
    EXPECT_EQ((*ControlNamed(window, "pages"))["page"].asInt(), 1);
    EXPECT_TRUE((*ControlNamed(window, "hiddenBtn"))["visible"].asBool());
    EXPECT_EQ((*ControlNamed(window, "title"))["text"].asString(), "第二步");
}

// The native edit draws what is typed, so nothing of the skin is redrawn:
// the file must follow the text all the same, key after key.
TEST_F(Inspection, TextTypedIntoAnEditIsWrittenAsItIsTyped) {
    namespace headless = platform::ui::headless;
    auto frame = Open(L"Form.xml");
    Pump();
    // Clicking the edit box gives it focus, so the typed text goes to it.
    headless::Click(frame->GetHWND(), CentreOf(frame->Find(L"pathEdit")));
    Pump();
    // Each pair holds what is typed (UTF-16) and the text the file must show (UTF-8); the second
    // expected value is cumulative because the edit box keeps the earlier input.
    for (const auto& [typed, text] : {std::pair{u"安装", "安装"}, std::pair{u"D:", "安装D:"}}) {
        headless::TypeText(typed);
        Pump();
        const Json::Value doc = ReadInspection();
        const Json::Value* edit = ControlNamed(doc["windows"][0], "pathEdit");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ((*edit)["text"].asString(), text);
    }
}

TEST_F(Inspection, HidingIsWrittenAtOnceAndShowingOnceMappedAndPainted) {
    auto frame = Open(L"Wizard.xml");
    Pump();
    ASSERT_TRUE(ReadInspection()["windows"][0]["visible"].asBool());
    // No Pump here: hiding is written to the file before ShowWindow returns.
    ui::ShowWindow(frame->GetHWND(), ui::kShowHide);
    EXPECT_FALSE(ReadInspection()["windows"][0]["visible"].asBool());
    ui::ShowWindow(frame->GetHWND(), ui::kShowNormal);
    // A click aimed at a window that has not painted yet would be lost.
    EXPECT_FALSE(ReadInspection()["windows"][0]["visible"].asBool()) << "listed before painting";
    // Only after the Pump lets the window paint does it appear as visible again.
    Pump();
    EXPECT_TRUE(ReadInspection()["windows"][0]["visible"].asBool());
}

TEST_F(Inspection, AModalPromptIsListedBeforeItsOwnerAndLeavesWhenClosed) {
    auto owner = Open(L"Wizard.xml", {}, L"WizardWnd");
    // Opened with the wizard as its owner, so it is listed before the wizard, as the front window.
    auto prompt = Open(L"Prompt.xml", owner->GetHWND(), L"PromptWnd");
    Pump();
    Json::Value doc = ReadInspection();
    ASSERT_EQ(doc["windows"].size(), 2u);
    EXPECT_EQ(doc["windows"][0]["class"].asString(), "PromptWnd");
    EXPECT_EQ(doc["windows"][1]["class"].asString(), "WizardWnd");
    EXPECT_NE(ControlNamed(doc["windows"][0], "okBtn"), nullptr);

    // Destroying the prompt removes it from the list; resetting the owner afterwards empties the
    // list.
    ui::DestroyWindow(prompt->GetHWND());
    Pump();
    doc = ReadInspection();
    ASSERT_EQ(doc["windows"].size(), 1u);
    EXPECT_EQ(doc["windows"][0]["class"].asString(), "WizardWnd");
    owner.reset();
    Pump();
    EXPECT_EQ(ReadInspection()["windows"].size(), 0u);
}

TEST_F(Inspection, OnlyOpenWindowsAreDescribedAndADestroyedOneLeavesInOneWrite) {
    auto owner = Open(L"Wizard.xml", {}, L"WizardWnd");
    // A manager that is never attached to a window does not appear in the file.
    const SkinUI::CWindowUIManager windowless;
    auto prompt = Open(L"Prompt.xml", owner->GetHWND(), L"PromptWnd");
    Pump();
    Json::Value doc = ReadInspection();
    ASSERT_EQ(doc["windows"].size(), 2u) << "a manager without a window is not described";
    const std::int64_t shown = doc["serial"].asInt64();

    ui::DestroyWindow(prompt->GetHWND());
    // Read without a Pump: the destroy itself writes the file, and it raises the serial by one.
    doc = ReadInspection();
    ASSERT_EQ(doc["windows"].size(), 1u) << "written as the window is destroyed";
    EXPECT_EQ(doc["windows"][0]["class"].asString(), "WizardWnd");
    EXPECT_EQ(doc["serial"].asInt64(), shown + 1);

    // Releasing the prompt's wrapper after its window is gone must not cause another write.
    prompt.reset();
    Pump();
    EXPECT_EQ(ReadInspection()["serial"].asInt64(), shown + 1)
        << "the manager of a destroyed window goes without another write";
}

}  // namespace
}  // namespace quibex::test
