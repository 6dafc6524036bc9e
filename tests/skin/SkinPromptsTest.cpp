// The five prompt windows: their captions, texts, buttons and icons.
#include <gtest/gtest.h>

#include "BuiltSkin.h"

namespace skintest {
namespace {

// Parsed markup of one built-in window; a parse failure is reported but the root is still
// returned, so the calling test goes on.
const MarkupElement& Root(const std::string& window) {
    const MarkupParseResult& parsed = BuiltSkin::Get().markup(window);
    EXPECT_TRUE(parsed.ok) << window << ": " << parsed.error;
    return parsed.root;
}

// The size of the font a control is drawn with (its own, else the default).
std::string FontSizeOf(const MarkupElement& root, const MarkupElement& control) {
    // The control's own font id, if it has one.
    const auto id = control.attribute("font");
    for (const MarkupElement& font : root.children) {
        if (font.name != "Font") {
            continue;
        }
        // With an id, the Font whose id equals it is taken; without one, the Font marked
        // default="true". Only direct children of the root are searched.
        if (id ? font.attribute("id") == id : font.attribute("default") == "true") {
            // A Font without a size counts as 12.
            return font.attribute("size").value_or("12");
        }
    }
    // An empty result means no matching Font was found, which fails any expected size.
    return "";
}

struct Button {
    const char* name;
    const char* text;
};

// What one prompt window must show; fontSize is the size of the font the text label is drawn with.
struct PromptCase {
    const char* window;
    const char* caption;
    const char* text;
    const char* icon;  // "" for none
    const char* fontSize;
    std::vector<Button> buttons;  // besides closebtn, left to right
};

// The two message boxes carry CAPTION and TEXT placeholders, no icon and no buttons but close; the
// three tip windows have fixed texts, an icon and two buttons each.
const std::vector<PromptCase> kPrompts = {
    {"MessageBox1Wnd.xml", "CAPTION", "TEXT", "", "16", {}},
    {"MessageBox2Wnd.xml", "CAPTION", "TEXT", "", "14", {}},
    {"InstalledPathTipWnd.xml",
     "温馨提示",
     "检测到计算机中已存在此软件，是否为您更新为最新版本？",
     "res\\MessageBoxWnd\\icoWarn.png",
     "14",
     {{"cancelBtn", "打开软件"}, {"okBtn", "安装最新版本"}}},
    {"NetworkTipWnd.xml",
     "温馨提示",
     "当前网络环境较差，请在网络通畅时进行重试",
     "res\\MessageBoxWnd\\icoNetwork.png",
     "14",
     {{"cancelBtn", "稍后再试"}, {"okBtn", "重新安装"}}},
    {"exitTipWnd.xml",
     "温馨提示",
     "您确定要退出安装吗？",
     "res\\MessageBoxWnd\\icoQuest.png",
     "14",
     {{"okBtn", "是"}, {"cancelBtn", "否"}}},
};

TEST(SkinPrompts, HaveTheirCaptionsAndTexts) {
    for (const PromptCase& c : kPrompts) {
        const MarkupElement& root = Root(c.window);
        const MarkupElement* caption = FindNamed(root, "captionLbl");
        const MarkupElement* text = FindNamed(root, "textLbl");
        ASSERT_NE(caption, nullptr) << c.window;
        ASSERT_NE(text, nullptr) << c.window;
        EXPECT_EQ(caption->name, "Label") << c.window;
        EXPECT_EQ(text->name, "Label") << c.window;
        const BuiltSkin& skin = BuiltSkin::Get();
        // shownText turns the text attribute into the text displayed, so the comparison is with
        // what the person sees.
        EXPECT_EQ(skin.shownText(caption->attribute("text").value_or("")), c.caption) << c.window;
        EXPECT_EQ(skin.shownText(text->attribute("text").value_or("")), c.text) << c.window;
        EXPECT_EQ(text->attribute("multiline"), "true") << c.window << ": long texts must wrap";
        EXPECT_EQ(FontSizeOf(root, *text), c.fontSize) << c.window;
        // Only the placeholder boxes also check the caption's font and a centred text.
        if (std::string(c.caption) == "CAPTION") {
            EXPECT_EQ(FontSizeOf(root, *caption), c.fontSize) << c.window;
            EXPECT_EQ(text->attribute("align"), "center") << c.window;
        }
    }
}

TEST(SkinPrompts, HaveTheirButtonsInOrder) {
    for (const PromptCase& c : kPrompts) {
        const MarkupElement& root = Root(c.window);
        const MarkupElement* close = FindNamed(root, "closebtn");
        ASSERT_NE(close, nullptr) << c.window;
        EXPECT_EQ(close->name, "Button");
        std::vector<std::string> found;
        // okBtn and cancelBtn are collected in the order ForEachElement visits them, which must be
        // the left-to-right order of the table.
        ForEachElement(root, [&](const MarkupElement& e) {
            const auto name = e.attribute("name");
            if (name && (*name == "okBtn" || *name == "cancelBtn")) {
                EXPECT_EQ(e.name, "Button") << c.window << " " << *name;
                // Name and shown text are joined as "okBtn=…" so one vector comparison checks
                // order, presence and text together.
                found.push_back(*name + "=" +
                                BuiltSkin::Get().shownText(e.attribute("text").value_or("")));
            }
        });
        std::vector<std::string> expected;
        for (const Button& b : c.buttons) {
            expected.push_back(std::string(b.name) + "=" + b.text);
        }
        EXPECT_EQ(found, expected) << c.window;
    }
}

TEST(SkinPrompts, ShowTheirIcon) {
    for (const PromptCase& c : kPrompts) {
        int icons = 0;
        ForEachElement(Root(c.window), [&](const MarkupElement& e) {
            const auto picture = e.attribute("bkimage");
            // An element counts as the icon when its background picture starts with the prompt
            // icon folder's path.
            if (picture && picture->find("res\\MessageBoxWnd\\ico") == 0) {
                ++icons;
                EXPECT_EQ(*picture, c.icon) << c.window;
            }
        });
        // An empty icon string means no icon element; otherwise exactly one, so a duplicate fails
        // too.
        EXPECT_EQ(icons, *c.icon == '\0' ? 0 : 1) << c.window;
    }
}

}  // namespace
}  // namespace skintest
