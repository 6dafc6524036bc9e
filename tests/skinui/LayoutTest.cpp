// Where the layouts put controls: tables of markup samples and the
// rectangles their controls get.
#include <gtest/gtest.h>

#include "SkinFixture.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "skinui/TabLayoutUI.h"

namespace quibex::test {
namespace {

using platform::ui::Rect;

// Also registers itself as a notifier, so notifications are recorded as "type wParam lParam"
// strings, e.g. "tabselect 1 0".
class SkinLayout : public SkinFixture, public SkinUI::INotifyUI {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        // Points resource lookups at the layout data folder, so Render can load sample files by
        // name.
        SkinUI::CWindowUIManager::SetResourcePath(
            platform::FromHostPath(std::string(SKINUI_TEST_DATA) + "/layout"));
    }
    void OnNotify(SkinUI::TNotifyMsg& msg) override {
        notes.push_back(msg.sType + L" " + std::to_wstring(msg.wParam) + L" " +
                        std::to_wstring(msg.lParam));
    }
    std::vector<std::wstring> notes;
};

// A control name paired with the rectangle it is expected to get.
struct Placed {
    const wchar_t* name;
    Rect rect;
};

TEST_F(SkinLayout, MessageBoxRowsShareTheWindowHeight) {
    Keep(Render(L"message_box.xml"), "message_box");
    // The title row splits 360 as 162 + 162 + 24 + 12; the body takes the 150 pixels below the
    // 30-pixel title row.
    const Placed kCases[] = {
        {L"root", Rect{0, 0, 360, 180}},         {L"titlerow", Rect{0, 0, 360, 30}},
        {L"body", Rect{0, 30, 360, 180}},  // 180 - 30 = 150
        {L"caption", Rect{0, 0, 162, 30}},       {L"titlespacer", Rect{162, 0, 324, 30}},
        {L"closecolumn", Rect{324, 0, 348, 30}}, {L"margin", Rect{348, 0, 360, 30}},
    };
    for (const Placed& c : kCases) {
        // The name is converted to UTF-8 (code page 65001) so the failure message is readable.
        EXPECT_EQ(RectOf(c.name), c.rect) << platform::WideToMultiByte(c.name, 65001);
    }
}

TEST_F(SkinLayout, TheLastFlexibleChildTakesTheRemainder) {
    Render(L"row101.xml");
    // 38 + 24 + 39 = 101: the last flexible child takes whatever is left, so the row is filled
    // with no gap.
    const Placed kCases[] = {
        {L"left", Rect{0, 0, 38, 30}},
        {L"button", Rect{38, 0, 62, 30}},
        {L"right", Rect{62, 0, 101, 30}},  // 39 pixels: the row is filled exactly
    };
    for (const Placed& c : kCases) {
        EXPECT_EQ(RectOf(c.name), c.rect) << platform::WideToMultiByte(c.name, 65001);
    }
}

TEST_F(SkinLayout, StacksHonourInsetPaddingLimitsAlignmentAndFloating) {
    Render(L"stacks.xml");
    // The label's height is font 1's height plus 8.
    const int label = manager->GetFontInfo(1).tm.height + 8;
    // Content 180 × 280 from (10,10); child padding 5 between six children.
    const int fixedTotal = label + (40 + 4 + 6) + 20 + 30 + 5 * 5;
    const int share = (280 - fixedTotal) / 2;
    int y = 10;
    const Rect labelRect{10, y, 190, y + label};
    y += label + 5;
    // The fixed child sits 3 in from the content's left edge and 4 below its slot's top, and is 50
    // by 40.
    const Rect fixedRect{13, y + 4, 13 + 50, y + 4 + 40};
    // Skips the top padding, the height, the bottom padding and the gap to the next child.
    y += 4 + 40 + 6 + 5;
    const Rect flex1{10, y, 190, y + share};
    y += share + 5;
    // flex2 gets the smaller of its limit of 20 and what is left before the last two children (20
    // + 30) and their two gaps.
    const int flex2Height = std::min(20, 280 + 10 - y - (20 + 30 + 10));
    const Rect flex2{10, y, 190, y + flex2Height};
    const Placed kCases[] = {
        {L"label14", labelRect},
        {L"fixed", fixedRect},
        {L"flex1", flex1},
        {L"flex2", flex2},
        {L"floater", Rect{5, 6, 25, 16}},  // from the parent's item, not its inset
    };
    for (const Placed& c : kCases) {
        EXPECT_EQ(RectOf(c.name), c.rect) << platform::WideToMultiByte(c.name, 65001);
    }
    const Rect centered = RectOf(L"centered");
    // A row centres vertically only; along the row it stacks from the left.
    EXPECT_EQ(RectOf(L"small"),
              (Rect{centered.left, centered.top + 6, centered.left + 10, centered.top + 14}));
    const Rect aligned = RectOf(L"aligned");
    // Right alignment in a column puts the 30-wide child flush with the content's right edge, at
    // 190.
    EXPECT_EQ(RectOf(L"rightone"), (Rect{190 - 30, aligned.top, 190, aligned.top + 10}));
}

TEST_F(SkinLayout, OnlyTheCurrentTabPageIsLaidOut) {
    Render(L"tabs.xml");
    auto* tabs = static_cast<SkinUI::CTabLayoutUI*>(Find(L"tabs"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    // The current page fills the tab layout inside its 2-pixel inset.
    EXPECT_EQ(RectOf(L"page0"), (Rect{2, 2, 98, 48}));
    EXPECT_FALSE(Find(L"page1")->IsVisible());
    EXPECT_EQ(RectOf(L"page1"), (Rect{})) << "a hidden page is never placed";

    manager->AddNotifier(this);
    // Selecting the current page again returns true but sends no second notification; indices
    // outside the three pages return false, so `notes` holds one entry.
    EXPECT_TRUE(tabs->SelectItem(1));
    EXPECT_TRUE(tabs->SelectItem(1)) << "the current page again";
    EXPECT_FALSE(tabs->SelectItem(3));
    EXPECT_FALSE(tabs->SelectItem(-1));
    EXPECT_EQ(notes, (std::vector<std::wstring>{L"tabselect 1 0"}));
    platform::ui::Surface surface(100, 50);
    platform::ui::DeviceContext dc(surface);
    // A paint lays out the page that just became current: its rectangle is set and its background
    // shows at the centre.
    manager->Paint(dc, Rect{0, 0, 100, 50}, Rect{0, 0, 100, 50});
    EXPECT_EQ(RectOf(L"page1"), (Rect{7, 7, 93, 43}));
    EXPECT_EQ(surface.pixel(50, 25), 0xFF00FF00U);

    EXPECT_TRUE(tabs->SelectItem(2));
    manager->Paint(dc, Rect{0, 0, 100, 50}, Rect{0, 0, 100, 50});
    EXPECT_EQ(RectOf(L"page2"), (Rect{2, 2, 22, 12})) << "its own size, at the top-left";

    EXPECT_TRUE(tabs->Remove(Find(L"page2")));
    // Removing the current page moves the selection back to the first page and shows it.
    EXPECT_EQ(tabs->GetCurSel(), 0) << "removing the current page shows the first";
    EXPECT_TRUE(Find(L"page0")->IsVisible());
}

TEST_F(SkinLayout, TheLastFlexibleChildLeavesRoomForGapsAndPaddingsAfterIt) {
    // Worked cases: 400 - 16 - 80 - 80 - 2·10 = 204 for a; 600 - 80 - 98 - 10 = 412, with b
    // starting at 452 + 10 + 4 = 466; 300 - 30 - 30 - 2·5 = 230 for a.
    const struct {
        const char* what;
        const wchar_t* markup;
        platform::ui::Rect first;
        platform::ui::Rect last;
    } kCases[] = {
        {"a prompt's button row",
         L"<Window size=\"400,52\"><HBox inset=\"0,0,16,20\" childpadding=\"10\"><Control "
         L"name=\"a\" /><Control width=\"80\" /><Control name=\"b\" width=\"80\" "
         L"/></HBox></Window>",
         {0, 0, 204, 32},
         {304, 0, 384, 32}},
        {"a field beside its button",
         L"<Window size=\"600,34\"><HBox inset=\"40,0,40,0\" childpadding=\"10\"><Control "
         L"name=\"a\" /><Control name=\"b\" width=\"88\" padding=\"4,0,6,0\" "
         L"/></HBox></Window>",
         {40, 0, 452, 34},
         {466, 0, 554, 34}},
        {"a column",
         L"<Window size=\"50,300\"><VBox childpadding=\"5\"><Control name=\"a\" /><Control "
         L"height=\"20\" padding=\"0,7,0,3\" /><Control name=\"b\" height=\"30\" "
         L"/></VBox></Window>",
         {0, 0, 50, 230},
         {0, 270, 50, 300}},
    };
    for (const auto& c : kCases) {
        // A fresh manager for each case keeps the previous markup's controls out of the lookup.
        manager = std::make_unique<SkinUI::CWindowUIManager>();
        Render(c.markup);
        EXPECT_EQ(RectOf(L"a"), c.first) << c.what;
        EXPECT_EQ(RectOf(L"b"), c.last) << c.what;
    }
}

TEST_F(SkinLayout, EachAxisPlacesAShorterChildByTheAlignmentAcrossIt) {
    // The alignment along the line is ignored: a row stacks from the left,
    // a column from the top.
    const struct {
        const wchar_t* markup;
        platform::ui::Rect child;
    } kCases[] = {
        {L"<HBox childvalign=\"top\" childalign=\"right\">", {0, 0, 20, 10}},
        {L"<HBox childvalign=\"vcenter\" childalign=\"right\">", {0, 15, 20, 25}},
        {L"<HBox childvalign=\"bottom\" childalign=\"right\">", {0, 30, 20, 40}},
        {L"<VBox childalign=\"left\" childvalign=\"bottom\">", {0, 0, 20, 10}},
        {L"<VBox childalign=\"center\" childvalign=\"bottom\">", {40, 0, 60, 10}},
        {L"<VBox childalign=\"right\" childvalign=\"bottom\">", {80, 0, 100, 10}},
    };
    for (const auto& c : kCases) {
        manager = std::make_unique<SkinUI::CWindowUIManager>();
        const std::wstring layout = c.markup;
        // Takes "HBox" or "VBox" from the opening tag to close it; this works because both names
        // have four letters.
        const std::wstring closing = layout.substr(1, 4);
        Render(L"<Window size=\"100,40\">" + layout +
               L"<Control name=\"c\" width=\"20\" height=\"10\" /></" + closing + L"></Window>");
        EXPECT_EQ(RectOf(L"c"), c.child) << platform::WideToMultiByte(c.markup, 65001);
    }
}

TEST_F(SkinLayout, BothStackingLayoutsAnswerToTheirOwnClassAndTheContainers) {
    const struct {
        const wchar_t* element;
        const wchar_t* className;
        const wchar_t* otherClass;
    } kCases[] = {
        {L"HorizontalLayout", L"HorizontalLayout", L"VerticalLayout"},
        {L"HBox", L"HorizontalLayout", L"VerticalLayout"},
        {L"VerticalLayout", L"VerticalLayout", L"HorizontalLayout"},
        {L"VBox", L"VerticalLayout", L"HorizontalLayout"},
    };
    for (const auto& c : kCases) {
        manager = std::make_unique<SkinUI::CWindowUIManager>();
        // The short names HBox and VBox must create the same classes as the long element names.
        Render(L"<Window size=\"10,10\"><" + std::wstring(c.element) + L" name=\"l\" /></Window>");
        SkinUI::CControlUI* layout = Find(L"l");
        const std::string what = platform::WideToMultiByte(c.element, 65001);
        ASSERT_NE(layout, nullptr) << what;
        EXPECT_EQ(layout->GetClass(), c.className) << what;
        // A layout answers to its own class name and to both container names, but not to the other
        // stacking class.
        EXPECT_EQ(layout->GetInterface(c.className), layout) << what;
        EXPECT_NE(layout->GetInterface(L"IContainer"), nullptr) << what;
        EXPECT_NE(layout->GetInterface(L"Container"), nullptr) << what;
        EXPECT_EQ(layout->GetInterface(c.otherClass), nullptr) << what;
    }
}

}  // namespace
}  // namespace quibex::test
