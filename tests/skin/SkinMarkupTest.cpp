// What every window description of the skin shares: well-formed markup that
// the framework's own reader accepts, window settings, fonts and shadow.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "BuiltSkin.h"

namespace skintest {
namespace {

// On a failed parse, records the failure and returns a shared empty element, so the caller's loops
// find no children or attributes and go on to the next window.
const MarkupElement& Root(const std::string& window) {
    const MarkupParseResult& parsed = BuiltSkin::Get().markup(window);
    if (!parsed.ok) {
        ADD_FAILURE() << window << ": " << parsed.error;
        static const MarkupElement empty;
        return empty;
    }
    return parsed.root;
}

TEST(SkinMarkup, EveryDescriptionIsWellFormed) {
    for (const std::string& window : kWindowDescriptions) {
        const MarkupParseResult& parsed = BuiltSkin::Get().markup(window);
        EXPECT_TRUE(parsed.ok) << window << ": " << parsed.error;
        // Every description's root element must be Window.
        EXPECT_EQ(parsed.root.name, "Window") << window;
    }
}

struct WindowCase {
    const char* window;
    const char* size;
    const char* caption;
    const char* shadowDarkness;
    const char* shadowColor;
};

const WindowCase kWindows[] = {
    {"mainWnd.xml", "600,400", "0,0,0,35", "20", "#26003B76"},
    {"MessageBox1Wnd.xml", "360,180", "0,0,0,30", "20", "#26003B76"},
    {"MessageBox2Wnd.xml", "360,180", "0,0,0,30", "20", "#26003B76"},
    {"InstalledPathTipWnd.xml", "400,180", "0,0,0,30", "10", "#FFEDF0F4"},
    {"NetworkTipWnd.xml", "360,180", "0,0,0,30", "20", "#26003B76"},
    {"exitTipWnd.xml", "360,180", "0,0,0,30", "20", "#26003B76"},
};

TEST(SkinMarkup, WindowsHaveTheirSizeCaptionCornersAndShadow) {
    for (const WindowCase& c : kWindows) {
        const MarkupElement& window = Root(c.window);
        EXPECT_EQ(window.attribute("size"), c.size) << c.window;
        EXPECT_EQ(window.attribute("caption"), c.caption) << c.window;
        // A missing roundcorner is read as "0,0", so a missing value and a zero one both fail.
        const std::string corners = window.attribute("roundcorner").value_or("0,0");
        EXPECT_NE(corners, "0,0") << c.window << " has square corners";
        EXPECT_EQ(window.attribute("showshadow"), "true") << c.window;
        EXPECT_EQ(window.attribute("shadowsize"), "6") << c.window;
        EXPECT_EQ(window.attribute("shadowsharpness"), "10") << c.window;
        EXPECT_EQ(window.attribute("shadowposition"), "1,1") << c.window;
        EXPECT_EQ(window.attribute("shadowdarkness"), c.shadowDarkness) << c.window;
        EXPECT_EQ(window.attribute("shadowcolor"), c.shadowColor) << c.window;
    }
}

// Only Font elements directly under the root count as definitions.
TEST(SkinMarkup, FontsAreMicrosoftYaHeiOf14And16WithOneDefault) {
    for (const std::string& window : kWindowDescriptions) {
        const MarkupElement& root = Root(window);
        std::set<std::string> ids;
        int defaults = 0;
        for (const MarkupElement& child : root.children) {
            if (child.name != "Font") {
                continue;
            }
            EXPECT_EQ(child.attribute("name"), "微软雅黑") << window;
            const std::string size = child.attribute("size").value_or("");
            EXPECT_TRUE(size == "14" || size == "16") << window << " font size " << size;
            // A missing id is read as "", so two fonts without ids fail as a duplicate.
            EXPECT_TRUE(ids.insert(child.attribute("id").value_or("")).second)
                << window << " defines a font id twice";
            if (child.attribute("default") == "true") {
                ++defaults;
                EXPECT_EQ(size, "14") << window << ": the default text is 14 pixels";
            }
        }
        EXPECT_EQ(defaults, 1) << window;
        ForEachElement(root, [&](const MarkupElement& e) {
            // A font reference must name an id defined at the root: font="2" with ids {"0", "1"}
            // fails.
            if (e.name != "Font" && e.attribute("font")) {
                EXPECT_EQ(ids.count(*e.attribute("font")), 1u)
                    << window << ": <" << e.name << "> line " << e.line
                    << " uses an undefined font";
            }
        });
    }
}

TEST(SkinMarkup, UsesOnlyElementsTheFrameworkBuilds) {
    const std::set<std::string> kKnown = {"Window",         "Font",
                                          "Default",        "Image",
                                          "Control",        "Label",
                                          "Button",         "Option",
                                          "CheckBox",       "Progress",
                                          "Edit",           "Container",
                                          "VerticalLayout", "HorizontalLayout",
                                          "TabLayout",      "SequenceLabel",
                                          "SequenceButton"};
    for (const std::string& window : kWindowDescriptions) {
        ForEachElement(Root(window), [&](const MarkupElement& e) {
            EXPECT_EQ(kKnown.count(e.name), 1u)
                << window << " line " << e.line << ": <" << e.name << ">";
        });
    }
}

TEST(SkinMarkup, ControlNamesAreUniqueInEachWindow) {
    for (const std::string& window : kWindowDescriptions) {
        std::set<std::string> names;
        ForEachElement(Root(window), [&](const MarkupElement& e) {
            // Font is left out because every font's name attribute is the same face name.
            if (e.attribute("name") && e.name != "Font") {
                EXPECT_TRUE(names.insert(*e.attribute("name")).second)
                    << window << ": " << *e.attribute("name") << " appears twice";
            }
        });
    }
}

// key='value' pairs separated by exactly one space, nothing else.
bool IsPairList(const std::string& value) {
    // Keys may hold only lowercase letters and digits. For "file='a.png' dest='0,2'": key "file"
    // ends at 4, the value closes at 11, a space at 12 moves on to "dest". A second space or a
    // comma at 12, an unclosed quote, or an empty string returns false.
    size_t at = 0;
    for (;;) {
        const size_t keyStart = at;
        while (at < value.size() &&
               ((value[at] >= 'a' && value[at] <= 'z') || (value[at] >= '0' && value[at] <= '9'))) {
            ++at;
        }
        // compare reads fewer than two chars at the string's end, so a trailing key without "='"
        // also fails.
        if (at == keyStart || value.compare(at, 2, "='") != 0) {
            return false;
        }
        const size_t close = value.find('\'', at + 2);
        if (close == std::string::npos) {
            return false;
        }
        at = close + 1;
        if (at == value.size()) {
            return true;
        }
        if (value[at] != ' ') {
            return false;
        }
        ++at;
    }
}

// An element name directly followed by "/>", as in "<Control/>".
bool HasBareEmptyTag(const std::string& text) {
    // Name chars are letters, digits, '_' and ':'. "<Control/>" matches; "<Control />" and "<Label
    // text=\"a\"/>" do not, since a space follows the name. In "</Window>", '/' is not a name
    // char, so the tag is skipped.
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                     text[end] == '_' || text[end] == ':')) {
            ++end;
        }
        if (end > at + 1 && text.compare(end, 2, "/>") == 0) {
            return true;
        }
    }
    return false;
}

TEST(SkinMarkup, ReadingRuleChecksTellGoodFromBad) {
    EXPECT_TRUE(IsPairList("file='a.png'"));
    EXPECT_TRUE(IsPairList("file='a.png' dest='0,2,16,18'"));
    EXPECT_FALSE(IsPairList("file='a.png'  dest='0,2,16,18'"));
    EXPECT_FALSE(IsPairList("file='a.png',dest='0,2,16,18'"));
    EXPECT_FALSE(IsPairList("file='a.png"));
    EXPECT_TRUE(HasBareEmptyTag("<Window><Control/></Window>"));
    EXPECT_FALSE(HasBareEmptyTag("<Window><Control /></Window>"));
    EXPECT_FALSE(HasBareEmptyTag("<Label text=\"a\"/>"));
}

// The framework reads picture strings as key='value' pairs separated by one
// space and stops at anything else; a lone "/>" right after an element name
// is read differently by different builders, and a comment ends at its first
// "->". The skin avoids all three.
TEST(SkinMarkup, WritesOnlyWhatEveryBuilderReadsAlike) {
    for (const std::string& window : kWindowDescriptions) {
        const ArchiveFile* file = BuiltSkin::Get().archive().find(window);
        ASSERT_NE(file, nullptr) << window;
        EXPECT_FALSE(HasBareEmptyTag(file->data)) << window;
        // The framework ends a comment at its first "->".
        for (size_t at = file->data.find("<!--"); at != std::string::npos;
             at = file->data.find("<!--", at + 4)) {
            // The first "->" after the opener must be the one inside the closing "-->"; "<!-- a ->
            // b -->" fails. The search starts at at + 4 to skip the opener's own dashes.
            EXPECT_EQ(file->data.find("->", at + 4), file->data.find("-->", at + 4) + 1)
                << window << ": a comment holds \"->\" before its end";
        }
        // rfind with position 0 tests only for a prefix, so a BOM is caught only at the very
        // start.
        EXPECT_EQ(file->data.rfind("\xEF\xBB\xBF", 0), std::string::npos) << window << " has a BOM";
        ForEachElement(Root(window), [&](const MarkupElement& e) {
            for (const auto& [name, value] : e.attributes) {
                // Only values containing "='" are held to the pair-list form; a bare picture name
                // is left alone, as PictureFileOf accepts it.
                if (value.find("='") != std::string::npos) {
                    EXPECT_TRUE(IsPairList(value))
                        << window << " line " << e.line << " " << name << "=\"" << value << "\"";
                }
            }
        });
    }
}

}  // namespace
}  // namespace skintest
