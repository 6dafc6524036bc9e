// The edit on a live window: its native edit exists only while it has the
// focus, sits over its text area, takes typed Chinese, and reports
// "textchanged" and "return".
#include <gtest/gtest.h>

#include "SkinWindow.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"
#include "skinui/EditUI.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;
namespace headless = platform::ui::headless;

// Builds a 300×200 window holding the edit `pathEdit` above a blue button `okBtn`, each 30 pixels
// high. `editAttributes` is spliced into the Edit element so that each case can add its own
// attributes.
std::string Markup(const std::string& editAttributes) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200">
  <Font id="0" name="微软雅黑" size="12" default="true" />
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Edit name="pathEdit" height="30" padding="10,10,10,0" tipvalue="folder" )" +
           editAttributes + R"( />
    <Button name="okBtn" height="30" padding="10,10,10,0" bkcolor="#FF0000FF" />
  </VerticalLayout>
</Window>)";
}

class Edits : public SkinWindowFixture {
protected:
    SkinUI::CEditUI* EditOf(RecordingFrame& frame) {
        // Looks the control up by name and asks for its "Edit" interface. The cast relies on that
        // interface pointer being the CEditUI itself.
        return static_cast<SkinUI::CEditUI*>(frame.Find(L"pathEdit")->GetInterface(L"Edit"));
    }
};

// Follows one whole focus lifetime. There is no native edit before the click. The click creates
// one as a child of the frame, and it takes the keyboard focus. Typed text reaches the edit.
// Return notifies once without closing the window. Clicking the button destroys the native edit
// but leaves the text in place.
TEST_F(Edits, TheNativeEditLivesOnlyWhileTheEditHasTheFocus) {
    UseFolder({{"Test.xml", Markup("")}});
    auto frame = Open(L"Test.xml");
    SkinUI::CEditUI* edit = EditOf(*frame);
    ASSERT_NE(edit, nullptr);
    const ui::WindowHandle w = frame->GetHWND();
    EXPECT_EQ(edit->GetNativeEditHWND(), ui::WindowHandle::None) << "a native edit before focus";

    headless::Click(w, CentreOf(edit));
    Pump();
    const ui::WindowHandle native = edit->GetNativeEditHWND();
    ASSERT_NE(native, ui::WindowHandle::None) << "focus opened no native edit";
    EXPECT_EQ(ui::GetParentWindow(native), w);
    EXPECT_EQ(ui::GetFocus(), native);
    EXPECT_TRUE(frame->Saw(L"setfocus pathEdit"));

    // Over the text area: the item less the padding 4,3,4,3, a band of the
    // font's height in its middle.
    const ui::Rect item = edit->GetPos();
    const ui::Rect placed = ui::GetWindowRect(native);
    // The native window's rectangle is in screen coordinates, so the client origin is subtracted
    // before comparing it with the item.
    const ui::Point origin = ui::ClientToScreen(w, {0, 0});
    const int fontHeight = frame->GetManager().GetFontInfo(-1).tm.height;
    EXPECT_EQ(placed.left - origin.x, item.left + 4);
    EXPECT_EQ(placed.right - origin.x, item.right - 4);
    EXPECT_EQ(placed.height(), fontHeight);
    EXPECT_EQ(placed.top - origin.y, item.top + 3 + (item.height() - 6 - fontHeight) / 2);

    headless::TypeText(u"安装目录");
    Pump();
    EXPECT_EQ(edit->GetText(), L"安装目录");
    EXPECT_TRUE(frame->Saw(L"textchanged pathEdit"));

    // Clearing the notes lets Count see only what the Return key produced.
    frame->notes.clear();
    headless::TapKey(ui::kKeyReturn);
    Pump();
    EXPECT_EQ(frame->Count(L"return pathEdit"), 1);
    // Return must leave the window open.
    EXPECT_TRUE(ui::IsWindow(w));

    headless::Click(w, CentreOf(frame->Find(L"okBtn")));
    Pump();
    EXPECT_FALSE(ui::IsWindow(native)) << "the native edit outlived the focus";
    EXPECT_EQ(edit->GetNativeEditHWND(), ui::WindowHandle::None);
    EXPECT_TRUE(frame->Saw(L"killfocus pathEdit"));
    EXPECT_TRUE(frame->Saw(L"click okBtn"));
    EXPECT_EQ(edit->GetText(), L"安装目录");
}

// Each case checks that the native edit carries the expected style bits and that typing leaves the
// expected text. The length limit cuts "abcdefgh" to five characters, and read-only keeps the
// markup's "kept".
TEST_F(Edits, TheNativeEditTakesTheEditsLimitPasswordAndReadOnlyStyles) {
    const struct {
        const char* what;
        std::string attributes;
        const char16_t* typed;
        const wchar_t* text;
        std::uint32_t style;
    } kCases[] = {
        {"limit", R"(maxchar="5")", u"abcdefgh", L"abcde", 0},
        {"password", R"(password="true")", u"secret", L"secret", ui::kEditPassword},
        {"read-only", R"(readonly="true" text="kept")", u"xyz", L"kept", 0},
        {"centred", R"(align="center")", u"mid", L"mid", ui::kEditCenter},
    };
    int window = 0;
    for (const auto& c : kCases) {
        UseFolder({{"Test.xml", Markup(c.attributes)}});
        // Each case opens its window under a distinct name: EditWnd0, EditWnd1 and so on.
        auto frame = Open(L"Test.xml", {}, L"EditWnd" + std::to_wstring(window++));
        SkinUI::CEditUI* edit = EditOf(*frame);
        headless::Click(frame->GetHWND(), CentreOf(edit));
        Pump();
        const ui::WindowHandle native = edit->GetNativeEditHWND();
        ASSERT_NE(native, ui::WindowHandle::None) << c.what;
        // The masked check always passes for a style of 0, so the limit and read-only cases are
        // checked only through their text.
        EXPECT_EQ(ui::GetWindowStyle(native) & c.style, c.style) << c.what;
        headless::TypeText(c.typed);
        Pump();
        EXPECT_EQ(edit->GetText(), c.text) << c.what;
    }
}

}  // namespace
}  // namespace quibex::test
