// Pixels of buttons and options in each state: state pictures and their
// fall-back to the normal picture, five-state strips, fore pictures, state
// text colours, selected pictures and option groups.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlPixels.h"
#include "SkinFixture.h"
#include "platform/Text.h"
#include "skinui/ButtonUI.h"
#include "skinui/OptionUI.h"

namespace quibex::test {
namespace {

// Opaque colours, each used by one state picture, so a single pixel tells which picture was drawn.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kGray = 0xFF808080;
constexpr std::uint32_t kYellow = 0xFFFFFF00;
constexpr std::uint32_t kCyan = 0xFF00FFFF;
constexpr std::uint32_t kMagenta = 0xFFFF00FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

// Every test renders from an archive of 4-by-4 state pictures, a 2-by-2 fore picture, and a
// 10-by-2 strip picture.
class ControlStates : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        UseArchive({
            {"res/normal.png", MakeSolidPng(4, 4, kRed)},
            {"res/hot.png", MakeSolidPng(4, 4, kGreen)},
            {"res/pushed.png", MakeSolidPng(4, 4, kBlue)},
            {"res/disabled.png", MakeSolidPng(4, 4, kGray)},
            {"res/selected.png", MakeSolidPng(4, 4, kYellow)},
            {"res/selhot.png", MakeSolidPng(4, 4, kCyan)},
            {"res/fore.png", MakeSolidPng(2, 2, kMagenta)},
            {"res/five.png",
             MakePng(10, 2,
                     [](int x, int) {
                         // x / 2 picks a strip 2 pixels wide: x 0-1 red, 2-3 blue, 4-5 green, 6-7
                         // yellow, 8-9 gray.
                         const std::uint32_t strips[] = {kRed, kBlue, kGreen, kYellow, kGray};
                         return strips[x / 2];
                     })},
        });
    }
    // Paints the whole tree into a new surface the size of the window, passing the client
    // rectangle as both the paint area and the area to update.
    platform::ui::Surface Repaint(platform::ui::Size size) {
        platform::ui::Surface surface(size.width, size.height);
        platform::ui::DeviceContext dc(surface);
        const platform::ui::Rect client{0, 0, size.width, size.height};
        manager->Paint(dc, client, client);
        return surface;
    }
    // A missing name is reported here but null is still returned, so the caller's ASSERT_NE stops
    // the test; the cast relies on interfaceName belonging to T.
    template <typename T>
    T* Get(const wchar_t* name, const wchar_t* interfaceName) {
        SkinUI::CControlUI* control = Find(name);
        EXPECT_NE(control, nullptr) << "no control named " << name;
        return control == nullptr ? nullptr : static_cast<T*>(control->GetInterface(interfaceName));
    }
};

// One state to set on a control, and the colour expected at the button's centre for it.
struct StateCase {
    const char* what;
    bool hot;
    bool pushed;
    bool disabled;
    std::uint32_t expected;
};

// Pushed beats hot, and disabled beats both; the normal picture path uses a backslash while the
// others use forward slashes.
TEST_F(ControlStates, ButtonsDrawThePictureOfTheirState) {
    const StateCase kCases[] = {
        {"normal", false, false, false, kRed},   {"hot", true, false, false, kGreen},
        {"pushed", false, true, false, kBlue},   {"pushed and hot", true, true, false, kBlue},
        {"disabled", false, false, true, kGray}, {"disabled and hot", true, false, true, kGray},
    };
    Render(
        L"<Window size=\"20,20\"><Button name=\"b\" normalimage=\"res\\normal.png\" "
        L"hotimage=\"res/hot.png\" pushedimage=\"res/pushed.png\" "
        L"disabledimage=\"res/disabled.png\" /></Window>");
    auto* button = Get<SkinUI::CButtonUI>(L"b", L"Button");
    ASSERT_NE(button, nullptr);
    for (const StateCase& c : kCases) {
        button->SetHot(c.hot);
        button->SetPushed(c.pushed);
        button->SetEnabled(!c.disabled);
        const platform::ui::Surface s = Repaint({20, 20});
        EXPECT_EQ(s.pixel(10, 10), c.expected) << c.what;
    }
}

// res/none.png is not in the archive, so hot falls back to the normal picture, as do pushed and
// disabled, which have no picture of their own.
TEST_F(ControlStates, MissingStatePicturesFallBackToTheNormalOne) {
    Render(
        L"<Window size=\"20,20\"><Button name=\"b\" normalimage=\"res/normal.png\" "
        L"hotimage=\"res/none.png\" /></Window>");
    auto* button = Get<SkinUI::CButtonUI>(L"b", L"Button");
    ASSERT_NE(button, nullptr);
    for (const StateCase& c :
         {StateCase{"hot", true, false, false, kRed}, StateCase{"pushed", false, true, false, kRed},
          StateCase{"disabled", false, false, true, kRed}}) {
        button->SetHot(c.hot);
        button->SetPushed(c.pushed);
        button->SetEnabled(!c.disabled);
        EXPECT_EQ(Repaint({20, 20}).pixel(10, 10), c.expected) << c.what;
    }
}

// The states pile up because none is cleared between repaints: hot, then hot and pushed, then all
// three with disabled winning.
TEST_F(ControlStates, StateBackgroundColoursFillUnderThePicture) {
    Render(
        L"<Window size=\"20,20\"><Button name=\"b\" hotbkcolor=\"#FF00FF00\" "
        L"pushedbkcolor=\"#FF0000FF\" disabledbkcolor=\"#FF808080\" bkcolor=\"#FFFF0000\" "
        L"/></Window>");
    auto* button = Get<SkinUI::CButtonUI>(L"b", L"Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Repaint({20, 20}).pixel(5, 5), kRed);
    button->SetHot(true);
    EXPECT_EQ(Repaint({20, 20}).pixel(5, 5), kGreen);
    button->SetPushed(true);
    EXPECT_EQ(Repaint({20, 20}).pixel(5, 5), kBlue);
    button->SetEnabled(false);
    EXPECT_EQ(Repaint({20, 20}).pixel(5, 5), kGray);
}

// Normal, pushed, hot and disabled are read from strips 0, 1, 2 and 4, so the centre shows red,
// blue, green and gray in turn; strip 3 is not reached by these checks.
TEST_F(ControlStates, FiveStatePicturesAreCutIntoStrips) {
    Render(
        L"<Window size=\"20,20\"><Button name=\"b\" fivestatusimage=\"res/five.png\" "
        L"/></Window>");
    auto* button = Get<SkinUI::CButtonUI>(L"b", L"Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Repaint({20, 20}).pixel(10, 10), kRed) << "normal";
    button->SetHot(true);
    EXPECT_EQ(Repaint({20, 20}).pixel(10, 10), kGreen) << "hot";
    button->SetPushed(true);
    EXPECT_EQ(Repaint({20, 20}).pixel(10, 10), kBlue) << "pushed";
    button->SetEnabled(false);
    EXPECT_EQ(Repaint({20, 20}).pixel(10, 10), kGray) << "disabled";
}

// dest places each fore picture in its own corner: plain at 0,0 to 10,10, hot at 10,10 to 20,20. A
// state fore picture replaces the plain one, and a state without one falls back to it.
TEST_F(ControlStates, StateForePicturesReplaceTheForePicture) {
    Render(
        L"<Window size=\"20,20\"><Button name=\"b\" normalimage=\"res/normal.png\" "
        L"foreimage=\"file='res/fore.png' dest='0,0,10,10'\" "
        L"hotforeimage=\"file='res/selhot.png' dest='10,10,20,20'\" /></Window>");
    auto* button = Get<SkinUI::CButtonUI>(L"b", L"Button");
    ASSERT_NE(button, nullptr);
    platform::ui::Surface s = Repaint({20, 20});
    EXPECT_EQ(s.pixel(5, 5), kMagenta);
    EXPECT_EQ(s.pixel(15, 15), kRed);
    button->SetHot(true);
    s = Repaint({20, 20});
    EXPECT_EQ(s.pixel(5, 5), kRed) << "no plain fore picture while the hot one is drawn";
    EXPECT_EQ(s.pixel(15, 15), kCyan);
    button->SetHot(false);
    button->SetPushed(true);
    s = Repaint({20, 20});
    EXPECT_EQ(s.pixel(5, 5), kMagenta) << "no pushed fore picture: the plain one";
}

// Anti-aliased text never gives exact pixels, so each state needs more than 20 pixels within 8 of
// its colour and fewer than 3 near any other state's colour.
TEST_F(ControlStates, ButtonTextTakesTheColourOfItsState) {
    Render(
        L"<Window size=\"120,40\"><Font id=\"0\" name=\"DejaVu Sans\" size=\"30\" "
        L"bold=\"true\" default=\"true\" /><VBox bkcolor=\"#FFFFFFFF\"><Button name=\"b\" "
        L"text=\"HH\" textcolor=\"#FF000000\" hottextcolor=\"#FF00FF00\" "
        L"pushedtextcolor=\"#FF0000FF\" disabledtextcolor=\"#FF808080\" /></VBox></Window>");
    auto* button = Get<SkinUI::CButtonUI>(L"b", L"Button");
    ASSERT_NE(button, nullptr);
    const platform::ui::Rect all{0, 0, 120, 40};
    const struct {
        const char* what;
        bool hot;
        bool pushed;
        bool disabled;
        std::uint32_t colour;
    } kCases[] = {{"normal", false, false, false, kBlack},
                  {"hot", true, false, false, kGreen},
                  {"pushed", true, true, false, kBlue},
                  {"disabled", false, false, true, kGray},
                  {"disabled under the pointer", true, true, true, kGray}};
    for (const auto& c : kCases) {
        button->SetHot(c.hot);
        button->SetPushed(c.pushed);
        button->SetEnabled(!c.disabled);
        const platform::ui::Surface s = Repaint({120, 40});
        Keep(s, std::string("button_text_") + c.what);
        EXPECT_GT(CountNear(s, all, c.colour, 8), 20) << c.what;
        for (const auto& other : kCases) {
            if (other.colour != c.colour) {
                EXPECT_LT(CountNear(s, all, other.colour, 8), 3)
                    << c.what << " shows " << other.what;
            }
        }
    }
}

// With no height given, the button is the font's text height plus 8 pixels tall, while its width
// of 30 is kept.
TEST_F(ControlStates, ButtonsWithoutHeightTakeTheFontHeight) {
    Render(
        L"<Window size=\"100,100\"><Font id=\"0\" name=\"DejaVu Sans\" size=\"20\" "
        L"default=\"true\" /><VBox><Button name=\"b\" text=\"x\" width=\"30\" /><Control "
        L"/></VBox></Window>");
    const platform::ui::Rect r = RectOf(L"b");
    EXPECT_EQ(r.width(), 30);
    EXPECT_EQ(r.height(), manager->GetFontInfo(0).tm.height + 8);
}

// Pushed alone leaves an option on its normal picture; hot and pushed shows the hot one; selected
// and pushed shows the selected one.
TEST_F(ControlStates, OptionsDrawSelectedPicturesAndNeverThePushedOne) {
    Render(
        L"<Window size=\"20,20\"><Option name=\"o\" normalimage=\"res/normal.png\" "
        L"hotimage=\"res/hot.png\" pushedimage=\"res/pushed.png\" "
        L"selectedimage=\"res/selected.png\" selectedhotimage=\"res/selhot.png\" /></Window>");
    auto* option = Get<SkinUI::COptionUI>(L"o", L"Option");
    ASSERT_NE(option, nullptr);
    const struct {
        const char* what;
        bool selected;
        bool hot;
        bool pushed;
        std::uint32_t expected;
    } kCases[] = {{"normal", false, false, false, kRed},
                  {"pushed", false, false, true, kRed},
                  {"hot and pushed", false, true, true, kGreen},
                  {"selected", true, false, false, kYellow},
                  {"selected and pushed", true, false, true, kYellow},
                  {"selected and hot", true, true, false, kCyan}};
    for (const auto& c : kCases) {
        // The second argument false changes the selection without a notification, as the group
        // test below shows.
        option->Selected(c.selected, false);
        option->SetHot(c.hot);
        option->SetPushed(c.pushed);
        EXPECT_EQ(Repaint({20, 20}).pixel(10, 10), c.expected) << c.what;
    }
}

// Selected in markup, the checkbox fills with selectedbkcolor over its normal picture; unselecting
// brings the red picture back.
TEST_F(ControlStates, SelectedOptionsWithoutPicturesUseTheSelectedColour) {
    Render(
        L"<Window size=\"20,20\"><CheckBox name=\"c\" selected=\"true\" "
        L"selectedbkcolor=\"#FF00FFFF\" normalimage=\"res/normal.png\" /></Window>");
    auto* box = Get<SkinUI::CCheckBoxUI>(L"c", L"CheckBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsSelected()) << "selected in markup";
    EXPECT_EQ(Repaint({20, 20}).pixel(10, 10), kCyan);
    box->Selected(false);
    EXPECT_EQ(Repaint({20, 20}).pixel(10, 10), kRed);
}

// Selecting the option swaps black text for blue, with the same near-colour counts used for button
// text.
TEST_F(ControlStates, SelectedTextColourReplacesTheTextColour) {
    Render(
        L"<Window size=\"120,40\"><Font id=\"0\" name=\"DejaVu Sans\" size=\"30\" "
        L"bold=\"true\" default=\"true\" /><VBox bkcolor=\"#FFFFFFFF\"><Option name=\"o\" "
        L"text=\"HH\" textcolor=\"#FF000000\" selectedtextcolor=\"#FF0000FF\" "
        L"/></VBox></Window>");
    auto* option = Get<SkinUI::COptionUI>(L"o", L"Option");
    ASSERT_NE(option, nullptr);
    const platform::ui::Rect all{0, 0, 120, 40};
    platform::ui::Surface s = Repaint({120, 40});
    EXPECT_GT(CountNear(s, all, kBlack, 8), 20);
    option->Selected(true);
    s = Repaint({120, 40});
    EXPECT_GT(CountNear(s, all, kBlue, 8), 20);
    EXPECT_LT(CountNear(s, all, kBlack, 8), 3);
}

// Records each notification as sender name and type joined by a colon, in the order they arrive.
class Recorder : public SkinUI::INotifyUI {
public:
    void OnNotify(SkinUI::TNotifyMsg& msg) override {
        seen.push_back(platform::WideToMultiByte(msg.pSender->GetName(), 65001) + ":" +
                       platform::WideToMultiByte(msg.sType, 65001));
    }
    std::vector<std::string> seen;
};

// Selecting b unselects a in the same group and leaves c in group other alone; only the newly
// selected option notifies.
TEST_F(ControlStates, SelectingAnOptionOfAGroupUnselectsTheOthers) {
    Render(
        L"<Window size=\"60,20\"><HBox><Option name=\"a\" group=\"g\" selected=\"true\" "
        L"/><Option name=\"b\" group=\"g\" /><Option name=\"c\" group=\"other\" "
        L"selected=\"true\" /></HBox></Window>");
    auto* a = Get<SkinUI::COptionUI>(L"a", L"Option");
    auto* b = Get<SkinUI::COptionUI>(L"b", L"Option");
    auto* c = Get<SkinUI::COptionUI>(L"c", L"Option");
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    Recorder recorder;
    manager->AddNotifier(&recorder);
    b->Selected(true);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(c->IsSelected()) << "another group is left alone";
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"b:selectchanged"})
        << "the option that loses the selection tells nobody";
    recorder.seen.clear();
    // Reselecting a without notification unselects b silently; a second select of a changes
    // nothing, so nothing is sent.
    a->Selected(true, false);
    EXPECT_FALSE(b->IsSelected());
    EXPECT_TRUE(recorder.seen.empty()) << "no notification asked for";
    a->Selected(true);
    EXPECT_TRUE(recorder.seen.empty()) << "no change, no notification";
    manager->RemoveNotifier(&recorder);
}

// False notifies, then true without notifying is silent, true again is no change, and false
// notifies again: two notifications in all.
TEST_F(ControlStates, CheckBoxesNotifyEachChangeOnlyWhenAsked) {
    Render(L"<Window size=\"20,20\"><CheckBox name=\"c\" selected=\"true\" /></Window>");
    auto* box = Get<SkinUI::CCheckBoxUI>(L"c", L"CheckBox");
    ASSERT_NE(box, nullptr);
    Recorder recorder;
    manager->AddNotifier(&recorder);
    box->Selected(false);
    box->Selected(true, false);
    box->Selected(true);
    box->Selected(false);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"c:selectchanged", "c:selectchanged"}));
    manager->RemoveNotifier(&recorder);
}

// Disabling clears hot and pushed, so the button state holds only the selected flag.
TEST_F(ControlStates, DisablingAnOptionKeepsOnlyItsSelection) {
    Render(L"<Window size=\"20,20\"><Option name=\"o\" selected=\"true\" /></Window>");
    auto* option = Get<SkinUI::COptionUI>(L"o", L"Option");
    ASSERT_NE(option, nullptr);
    option->SetHot(true);
    option->SetPushed(true);
    option->SetEnabled(false);
    EXPECT_EQ(option->GetButtonState(), SkinUI::UISTATE_SELECTED);
    EXPECT_TRUE(option->IsSelected());
}

// Attaching a null root destroys the old tree, and each option leaves its group as it is
// destroyed, leaving the group empty.
TEST_F(ControlStates, OptionsLeaveTheirGroupWhenDestroyed) {
    Render(
        L"<Window size=\"60,20\"><HBox><Option name=\"a\" group=\"g\" /><Option name=\"b\" "
        L"group=\"g\" /></HBox></Window>");
    EXPECT_EQ(manager->GetOptionGroup(L"g").size(), 2U);
    manager->AttachRoot(nullptr);
    EXPECT_TRUE(manager->GetOptionGroup(L"g").empty());
}

}  // namespace
}  // namespace quibex::test
