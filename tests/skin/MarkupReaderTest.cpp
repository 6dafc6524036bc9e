// The markup check itself: it must refuse what the skin framework refuses,
// or the checks of the skin's descriptions prove nothing.
#include <gtest/gtest.h>

#include "MarkupReader.h"

namespace skintest {
namespace {

// One malformed input and the label printed when it is wrongly accepted or fails silently.
struct BrokenCase {
    const char* what;
    const char* text;
};

// Each entry breaks exactly one rule the reader enforces; the empty string covers a document with
// no root.
const BrokenCase kBroken[] = {
    {"empty document", ""},
    {"unclosed element", "<Window><Label></Window>"},
    {"mismatched close", "<Window><Label></Button></Window>"},
    {"single-quoted value", "<Window size='1,2' />"},
    {"unquoted value", "<Window size=1 />"},
    {"missing equals", "<Window size \"1\" />"},
    {"attribute twice", "<Window size=\"1\" size=\"2\" />"},
    {"unknown entity", "<Window text=\"&nbsp;\" />"},
    {"bare ampersand", "<Window text=\"a & b\" />"},
    {"less-than in value", "<Window text=\"a<b\" />"},
    {"two roots", "<Window /><Window />"},
    {"unterminated comment", "<!-- no end <Window />"},
    {"double hyphen in comment", "<!-- a -- b --><Window />"},
    {"attributes run together", "<Window a=\"1\"b=\"2\" />"},
    {"text after root", "<Window /> tail"},
    {"unterminated value", "<Window a=\"1 />"},
};

TEST(MarkupReader, RefusesMalformedDocuments) {
    for (const BrokenCase& c : kBroken) {
        const MarkupParseResult result = ParseMarkup(c.text);
        EXPECT_FALSE(result.ok) << c.what << " was accepted";
        // Holds when the input was accepted (caught by the line above) or refused with a message,
        // so every refusal must carry text.
        EXPECT_FALSE(!result.ok && result.error.empty()) << c.what << " failed without a message";
    }
}

TEST(MarkupReader, ReadsTheTreeWithDecodedAttributes) {
    // Covers a byte-order mark, the declaration, a comment, named and hex references, a
    // self-closing element and an end tag with a space before '>'.
    const MarkupParseResult result = ParseMarkup(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- window -->\n"
        "<Window size=\"600,400\">\n  <Label name=\"a\" text=\"&lt;&amp;&quot;&#x4E2D;\" />\n"
        "  <HBox><Button name=\"b\"></Button ></HBox>\n</Window>\n");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.root.name, "Window");
    EXPECT_EQ(result.root.attribute("size"), "600,400");
    ASSERT_EQ(result.root.children.size(), 2u);
    // "&#x4E2D;" decodes to the three UTF-8 bytes E4 B8 AD.
    EXPECT_EQ(result.root.children[0].attribute("text"), "<&\"\xE4\xB8\xAD");
    EXPECT_EQ(result.root.children[0].line, 4);
    EXPECT_EQ(result.root.children[1].children.at(0).attribute("name"), "b");
    EXPECT_EQ(result.root.attribute("missing"), std::nullopt);
}

TEST(MarkupReader, NamesTheLineOfTheFault) {
    const MarkupParseResult result = ParseMarkup("<Window>\n\n  <Label text='x' />\n</Window>");
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error.rfind("line 3:", 0), 0u) << result.error;
}

}  // namespace
}  // namespace skintest
