// The markup parser: the grammar it accepts, its exact error messages and
// contexts, and texts that end where a careless scanner would read on.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "skinui/SkinMarkup.h"

namespace quibex::test {
namespace {

using SkinUI::CSkinMarkup;

std::string Utf8(std::wstring_view text) {
    return platform::WideToMultiByte(text, 65001);
}

struct ErrorCase {
    const wchar_t* markup;
    const wchar_t* message;  // empty: parses
    const wchar_t* context;
};

TEST(SkinMarkup, ReportsTheExactErrorAndWhereParsingStopped) {
    const ErrorCase kCases[] = {
        {L"<Window><Label text=\"a\" /></Window>", L"", L""},
        {L"Window", L"Expected start tag", L"Window"},
        {L"<Window><Label text='a' /></Window>", L"Expected attribute value", L"'a' /></Window>"},
        {L"<Window><Label text \"a\" /></Window>", L"Error while parsing attributes",
         L"\"a\" /></Window>"},
        {L"<Window><Label text=\"a /></Window>", L"Error while parsing attribute string", L""},
        {L"<Window><Label text=\"a\" x</Window>", L"Error while parsing attributes", L"</Window>"},
        {L"<Window><Label text=\"a\" ]</Window>", L"Error while parsing attributes", L"]</Window>"},
        {L"<Window><Label></Labex></Window>", L"Unmatched closing tag", L"Labex></Window>"},
        {L"<Window><Label></Label </Window>", L"Unmatched closing tag", L"</Window>"},
        {L"<Window><Label", L"Error parsing element name", L""},
        {L"<Window><VBox><Label></VBox>", L"Unmatched closing tag", L"VBox>"},
        {L"<Window><VBox>text", L"", L""},
        {L"<Window><VBox><Label>text", L"Expected end-tag start", L""},
        {L"<Window><VBox>text</VBox></Window>", L"", L""},
        {L"<Window></Window >", L"", L""},
        {L"<Window></ Window>", L"", L""},
        {L"<?xml version=\"1.0\" encoding=\"utf-8\"?><Window />", L"", L""},
        {L"<!-- a comment --><Window />", L"", L""},
    };
    for (const ErrorCase& c : kCases) {
        CSkinMarkup markup;
        const bool parsed = markup.LoadFromString(c.markup);
        EXPECT_EQ(parsed, std::wstring(c.message).empty()) << Utf8(c.markup);
        EXPECT_EQ(markup.GetLastErrorMessage(), c.message) << Utf8(c.markup);
        EXPECT_EQ(markup.GetLastErrorLocation(), c.context) << Utf8(c.markup);
    }
}

TEST(SkinMarkup, TheErrorContextKeepsAtMost49Characters) {
    CSkinMarkup markup;
    EXPECT_FALSE(markup.LoadFromString(L"<Window><VBox>" + std::wstring(100, L'x') + L"<"));
    EXPECT_EQ(markup.GetLastErrorMessage(), L"Error parsing element name");
    CSkinMarkup other;
    EXPECT_FALSE(
        other.LoadFromString(L"<Window><A b='" + std::wstring(100, L'y') + L"' /></Window>"));
    EXPECT_EQ(other.GetLastErrorLocation().size(), 49U);
}

TEST(SkinMarkup, UnterminatedCommentsAndInstructionsEndWithTheText) {
    const wchar_t* kCases[] = {
        L"<!", L"<!-", L"<!-- open", L"<?", L"<?xml", L"<Window><!-- x", L"<Window><VBox><? x",
        L"<"};
    for (const wchar_t* text : kCases) {
        CSkinMarkup markup;
        // No verdict is asked for; the parse must end inside the text.
        (void)markup.LoadFromString(text);
        SUCCEED();
    }
    CSkinMarkup inside;
    EXPECT_FALSE(inside.LoadFromString(L"<Window><VBox><!-- x"));
}

TEST(SkinMarkup, ACommentEndsAtTheFirstHyphenBeforeAnAngle) {
    CSkinMarkup markup;
    // " b -->" is left over, and it is no tag.
    EXPECT_FALSE(markup.LoadFromString(L"<Window><!-- a -> b --><Label /></Window>"));
    EXPECT_EQ(markup.GetLastErrorMessage(), L"Expected start tag");
    EXPECT_EQ(markup.GetLastErrorLocation(), L"b --><Label /></Window>");
    CSkinMarkup clean;
    ASSERT_TRUE(clean.LoadFromString(L"<Window><!-- a b --><Label /></Window>"));
    EXPECT_EQ(clean.GetRoot().GetChild().GetName(), L"Label");
}

TEST(SkinMarkup, WalksElementsAttributesAndText) {
    CSkinMarkup markup;
    ASSERT_TRUE(markup.LoadFromString(
        L"<Window size=\"360,180\">\n  <VBox name=\"root\">\n    <Label text=\"a &amp; &lt;b&gt; "
        L"&quot;c&quot; &apos;d&apos; &copy;\" />\n    <Control/>\n  </VBox>\n  "
        L"<Text>x &amp; y</Text>\n</Window>"));
    const auto root = markup.GetRoot();
    EXPECT_EQ(root.GetName(), L"Window");
    EXPECT_EQ(root.GetAttributeValue(L"size"), std::optional<std::wstring_view>(L"360,180"));
    EXPECT_FALSE(root.GetAttributeValue(L"Size")) << "attribute names are exact";
    const auto vbox = root.GetChild();
    EXPECT_EQ(vbox.GetName(), L"VBox");
    EXPECT_EQ(vbox.GetParent().GetName(), L"Window");
    const auto label = vbox.GetChild();
    EXPECT_EQ(label.GetAttributeName(0), L"text");
    EXPECT_EQ(label.GetAttributeValue(0), L"a & <b> \"c\" 'd' &copy;");
    EXPECT_EQ(label.GetAttributeValue(5), L"") << "an index out of range is empty";
    EXPECT_EQ(label.GetSibling().GetName(), L"Control");
    EXPECT_FALSE(label.GetSibling().GetSibling().IsValid());
    EXPECT_EQ(vbox.GetSibling().GetValue(), L"x & y");
    wchar_t shortCopy[4];
    EXPECT_TRUE(root.GetAttributeValue(L"size", shortCopy, 4));
    EXPECT_EQ(std::wstring(shortCopy), L"360");
    EXPECT_FALSE(SkinUI::CSkinMarkupNode().GetChild().IsValid());
    EXPECT_EQ(SkinUI::CSkinMarkupNode().GetAttributeCount(), 0);
}

TEST(SkinMarkup, OnlyTheFirst64AttributesAreSeen) {
    std::wstring text = L"<Window";
    for (int i = 0; i < 70; ++i) {
        text += L" a" + std::to_wstring(i) + L"=\"" + std::to_wstring(i) + L"\"";
    }
    text += L" />";
    CSkinMarkup markup;
    ASSERT_TRUE(markup.LoadFromString(text));
    EXPECT_EQ(markup.GetRoot().GetAttributeCount(), 64);
    EXPECT_FALSE(markup.GetRoot().GetAttributeValue(L"a64"));
    EXPECT_TRUE(markup.GetRoot().GetAttributeValue(L"a63"));
}

TEST(SkinMarkup, DecodesEveryEncodingOfTheFile) {
    const std::string utf8 = "\xEF\xBB\xBF<Window text=\"\xE5\xAE\x89\xE8\xA3\x85\" />";
    CSkinMarkup fromUtf8;
    ASSERT_TRUE(fromUtf8.LoadFromMemory(utf8.data(), utf8.size()));
    EXPECT_EQ(fromUtf8.GetRoot().GetAttributeValue(0), L"安装");
    const std::wstring wide = L"<Window text=\"安装\" />";
    std::string little("\xFF\xFE", 2);
    std::string big("\xFE\xFF", 2);
    for (wchar_t c : wide) {
        little.push_back(static_cast<char>(c & 0xFF));
        little.push_back(static_cast<char>(c >> 8));
        big.push_back(static_cast<char>(c >> 8));
        big.push_back(static_cast<char>(c & 0xFF));
    }
    for (const std::string* bytes : {&little, &big}) {
        CSkinMarkup markup;
        ASSERT_TRUE(
            markup.LoadFromMemory(bytes->data(), bytes->size(), SkinUI::MarkupEncoding::Unicode));
        EXPECT_EQ(markup.GetRoot().GetAttributeValue(0), L"安装");
    }
}

TEST(SkinMarkup, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    std::wstring text;
    for (int i = 0; i < 100000; ++i) {
        text += L"<a>";
    }
    CSkinMarkup markup;
    EXPECT_FALSE(markup.LoadFromString(text));
    EXPECT_EQ(markup.GetLastErrorMessage(), L"Elements nested too deeply");
}

TEST(SkinMarkup, AnElementClosedRightAfterItsNameIsEmpty) {
    CSkinMarkup markup;
    ASSERT_TRUE(markup.LoadFromString(L"<Window><Control/><Label /></Window>"));
    EXPECT_EQ(markup.GetRoot().GetChild().GetName(), L"Control");
    EXPECT_EQ(markup.GetRoot().GetChild().GetSibling().GetName(), L"Label");
}

}  // namespace
}  // namespace quibex::test
