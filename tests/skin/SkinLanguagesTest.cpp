// The skin's two languages: every text of the six windows comes from the
// language table in Chinese and in English, and every window, page and
// prompt text fits its controls in both, measured with the real fonts by
// skin-render (its PNGs stay in the build folder to be looked at).

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "BuiltSkin.h"
#include "ProcessRunner.h"

namespace skintest {
namespace {

namespace fs = std::filesystem;

// Language codes given both to shownText and to skin-render.
const char* const kLanguages[] = {"zh-CN", "en-US"};
// The texts the installer sets itself and always replaces.
const char* const kPlaceholders[] = {"CAPTION", "TEXT"};

// Judges by lead bytes alone: any byte E3 to E9, or EF followed by BC. "安装" starts with E5 and
// returns true; plain ASCII returns false.
bool HasCjk(const std::string& utf8) {
    // Lead bytes E2 BA .. E9 cover U+2E80..U+9FFF, the ideographs and their punctuation.
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xE3 && c <= 0xE9) {
            return true;
        }
        if (c == 0xEF && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBC) {
            return true;  // full-width punctuation
        }
    }
    return false;
}

// Lists printf-style conversions in order and drops the "%%" escapes: "%d of %s, 100%%" gives
// {"%d", "%s"}. Order matters, because the two lists are compared whole.
std::vector<std::string> Conversions(const std::string& text) {
    static const std::regex kConversion("%%|%[-+ 0#]*[0-9]*[a-zA-Z]");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), kConversion), end; it != end; ++it) {
        if (it->str() != "%%") {
            found.push_back(it->str());
        }
    }
    return found;
}

TEST(SkinLanguages, EveryTextOfTheWindowsComesFromTheTableInBothLanguages) {
    const BuiltSkin& skin = BuiltSkin::Get();
    ASSERT_FALSE(skin.languageTable().empty()) << "the skin carries no language table";
    for (const std::string& window : kWindowDescriptions) {
        const MarkupParseResult& parsed = skin.markup(window);
        ASSERT_TRUE(parsed.ok) << window;
        ForEachElement(parsed.root, [&](const MarkupElement& e) {
            const auto text = e.attribute("text");
            // Elements with no text, or with a placeholder the installer replaces, are skipped.
            if (!text || std::find(std::begin(kPlaceholders), std::end(kPlaceholders), *text) !=
                             std::end(kPlaceholders)) {
                return;
            }
            for (const char* code : kLanguages) {
                const std::string shown = skin.shownText(*text, code);
                // A "%{" left in the shown text is reported as a token with no entry for that
                // language.
                EXPECT_EQ(shown.find("%{"), std::string::npos)
                    << window << " line " << e.line << ": no " << code << " text for " << *text;
                EXPECT_FALSE(shown.empty()) << window << " line " << e.line;
            }
            // The markup text must be made only of %{n} tokens: "%{101}%{102}" reduces to "" and
            // passes, while "Next %{101}" leaves "Next " and fails.
            EXPECT_EQ(std::regex_replace(*text, std::regex(R"(%\{[0-9]+\})"), ""), "")
                << window << " line " << e.line << ": a text written into the markup: " << *text;
        });
    }
}

TEST(SkinLanguages, EveryEntryHasBothLanguagesWithTheSameConversions) {
    // ASSERT_NE ends the whole test at the first entry that lacks a language.
    for (const auto& [id, texts] : BuiltSkin::Get().languageTable()) {
        const auto chinese = texts.find("zh-CN");
        const auto english = texts.find("en-US");
        ASSERT_NE(chinese, texts.end()) << "text " << id << " has no Chinese";
        ASSERT_NE(english, texts.end()) << "text " << id << " has no English";
        EXPECT_FALSE(english->second.empty()) << id;
        EXPECT_FALSE(HasCjk(english->second)) << id << ": " << english->second;
        // Equal conversion lists let one argument list format both languages.
        EXPECT_EQ(Conversions(english->second), Conversions(chinese->second))
            << "text " << id << " would be formatted with other arguments in English";
    }
}

// One drawing of a window: the tab pages to select and the texts the
// installer sets (language tokens, or text as formatted at run time).
struct Drawing {
    const char* name;
    const char* window;
    std::vector<std::string> options;
};

// Substitutes number for every %d, then unescapes %%; in that order, a table text "Done %d%%" with
// "100" becomes "Done 100%". at throws std::out_of_range for an unknown id or code.
std::string Formatted(int id, const std::string& code, const std::string& number) {
    std::string text = BuiltSkin::Get().languageTable().at(id).at(code);
    text = std::regex_replace(text, std::regex("%d"), number);
    return std::regex_replace(text, std::regex("%%"), "%");
}

std::vector<Drawing> Drawings(const std::string& code) {
    // Options go to skin-render after the fixed arguments: --select picks a page of a named tab
    // layout, and --attr sets control=attribute=value.
    std::vector<Drawing> drawings = {
        {"start", "mainWnd.xml", {"--select", "mainTabLt=0", "--attr", "tipLbl=visible=true"}},
        {"start-busy",
         "mainWnd.xml",
         {"--select", "mainTabLt=0", "--attr", "defaultInstallBtn=text=%{139}"}},
        {"custom", "mainWnd.xml", {"--select", "mainTabLt=1", "--select", "titleTabLt=1"}},
        {"progress", "mainWnd.xml", {"--select", "mainTabLt=2"}},
        {"progress-100",
         "mainWnd.xml",
         {"--select", "mainTabLt=2", "--attr", "progressLb=text=" + Formatted(131, code, "100")}},
        {"progress-long",
         "mainWnd.xml",
         {"--select", "mainTabLt=2", "--attr", "progressLb=text=" + Formatted(132, code, "100")}},
        {"finished", "mainWnd.xml", {"--select", "mainTabLt=3", "--select", "titleTabLt=2"}},
        {"installed-tip", "InstalledPathTipWnd.xml", {}},
        {"network-tip", "NetworkTipWnd.xml", {}},
        {"exit-tip", "exitTipWnd.xml", {}},
        {"running",
         "MessageBox1Wnd.xml",
         {"--attr", "captionLbl=text=%{116}", "--attr", "textLbl=text=%{133}"}},
        {"child-message", "MessageBox1Wnd.xml", {"--attr", "captionLbl=text=%{136}"}},
        {"server-refused",
         "NetworkTipWnd.xml",
         {"--attr", "textLbl=text=" + Formatted(123, code, "503")}},
    };
    // Every cause drawing has the same name; the counter in the PNG name keeps their files apart.
    for (const int cause : {121, 122, 124, 125}) {
        drawings.push_back({"cause",
                            "NetworkTipWnd.xml",
                            {"--attr", "textLbl=text=%{" + std::to_string(cause) + "}"}});
    }
    for (const int notice : {104, 133, 134, 135, 137, 138, 141}) {
        drawings.push_back({"notice",
                            "MessageBox2Wnd.xml",
                            {"--attr", "captionLbl=text=%{116}", "--attr",
                             "textLbl=text=%{" + std::to_string(notice) + "}"}});
    }
    return drawings;
}

TEST(SkinLanguages, EveryWindowFitsItsTextsWithoutCuttingAWordAtEveryScale) {
    // SKIN_WINDOWS_OUT keeps the rendered PNGs; create_directories does nothing if the folder
    // already exists.
    const fs::path out = fs::path(SKIN_WINDOWS_OUT);
    fs::create_directories(out);
    // Text and controls scale by different roundings (font sizes, hinting,
    // edges), so a text that fits at 1x may not at 1.25x.
    for (const char* scale : {"1", "1.25", "1.5", "2"}) {
        for (const char* code : kLanguages) {
            int n = 0;
            for (const Drawing& d : Drawings(code)) {
                // For example "en-US-1.25x-4-progress-100.png"; n restarts for each language and
                // scale, so every drawing of one pass gets its own file.
                const fs::path png = out / (std::string(code) + "-" + scale + "x-" +
                                            std::to_string(n++) + "-" + d.name + ".png");
                std::vector<std::string> args{
                    quibex::test::BuiltProgram("tools/skin-render/skin-render"),
                    "--builtin",
                    d.window,
                    png.string(),
                    "--language",
                    code,
                    "--scale",
                    scale,
                    "--check-fit"};
                args.insert(args.end(), d.options.begin(), d.options.end());
                const quibex::test::ProcessResult r = quibex::test::RunProcess(args);
                // A non-zero exit from the --check-fit run fails the case, and skin-render's
                // stderr is shown.
                EXPECT_EQ(r.exitStatus, 0)
                    << code << " at " << scale << "x, " << d.name << " (" << d.window << "):\n"
                    << r.err;
            }
        }
    }
}

}  // namespace
}  // namespace skintest
