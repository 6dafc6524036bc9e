// The interface language: choosing by index and by code, the texts of a
// "language.json" in a real 7z skin archive, what is skipped or refused, and
// the language of an earlier installation redrawn into a window's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkinFixture.h"
#include "platform/ui/DeviceContext.h"
#include "skinui/WindowUIManager.h"
#include "ui/Language.h"
#include "ui/LanguageDocument.h"

namespace quibex::test {
namespace {

using SkinUI::CWindowUIManager;

// Ids 104 and 7 have all three languages, and id 8 has only en-US. The emoji in id 7 lies outside
// the 16-bit range, so the expectations below spell it as two UTF-16 surrogates.
const char kTable[] = R"([
  {"id": 104, "en-US": "Not enough disk space", "zh-CN": "磁盘空间不足", "zh-TW": "磁碟空間不足"},
  {"id": 7, "en-US": "Café ready", "zh-CN": "安装完成 😀", "zh-TW": "安裝完成"},
  {"id": 8, "en-US": "only English"}
])";

std::wstring TextOf(int id) {
    const std::wstring* text = CWindowUIManager::GetMultiLanguageString(id);
    return text == nullptr ? L"<none>" : *text;
}

class Language : public SkinFixture {
protected:
    // Every table is loaded from a real skin archive, with a minimal window file next to
    // language.json.
    void UseTable(const std::string& document) {
        UseArchive(
            {{"exitTipWnd.xml", "<Window><Control /></Window>"}, {"language.json", document}});
    }
};

TEST_F(Language, TableCodesInIndexOrder) {
    EXPECT_STREQ(LanguageCode(0), L"en-US");
    EXPECT_STREQ(LanguageCode(1), L"zh-CN");
    EXPECT_STREQ(LanguageCode(2), L"zh-TW");
    EXPECT_EQ(LanguageCode(3), nullptr);
    EXPECT_EQ(LanguageCode(-1), nullptr);
}

struct ChoiceCase {
    int index;
    const wchar_t* code;
    int chosen;
    const wchar_t* text7;
};

// A code found in the table wins; otherwise the index is used if it is between 0 and 2; otherwise
// it is 0. For example, index 0 with "zh-TW" gives 2, while −3 with "fr-FR" gives 0. Code matching
// is case-sensitive here.
TEST_F(Language, ChoosesByCodeElseByIndex) {
    const ChoiceCase kCases[] = {
        {1, L"", 1, L"安装完成 \xD83D\xDE00"},
        {2, L"", 2, L"安裝完成"},
        {0, L"zh-TW", 2, L"安裝完成"},
        {2, L"en-US", 0, L"Café ready"},
        {1, L"fr-FR", 1, L"安装完成 \xD83D\xDE00"},  // unknown code: the index decides
        {0, L"fr-FR", 0, L"Café ready"},
        {5, L"", 0, L"Café ready"},  // outside the table: the first language
        {-3, L"fr-FR", 0, L"Café ready"},
        {0, L"ZH-CN", 0, L"Café ready"},  // codes compare exactly
    };
    UseTable(kTable);
    for (const ChoiceCase& c : kCases) {
        // Texts are cleared before each case, so a text left over from an earlier case cannot
        // satisfy the check.
        CWindowUIManager::RemoveAllMultiLanguageStrings();
        EXPECT_EQ(LoadLanguage(c.index, c.code), c.chosen) << c.index << " " << c.code;
        EXPECT_EQ(TextOf(7), c.text7) << c.index << " " << c.code;
    }
}

// Without language.json, every call returns 0, and a text the skin registered earlier stays.
TEST_F(Language, WithoutTableNothingIsChosenOrRegistered) {
    UseArchive({{"exitTipWnd.xml", "<Window><Control /></Window>"}});
    CWindowUIManager::AddMultiLanguageString(7, L"skin text");
    EXPECT_EQ(LoadLanguage(2, L"zh-TW"), 0);
    EXPECT_EQ(LoadLanguage(1, L""), 0);
    EXPECT_EQ(TextOf(7), L"skin text");
}

TEST_F(Language, WithoutArchiveNothingIsChosen) {
    EXPECT_EQ(LoadLanguage(2, L"zh-TW"), 0);
}

TEST_F(Language, EntryWithoutTheCodeRegistersTheEmptyText) {
    UseTable(kTable);
    EXPECT_EQ(LoadLanguage(1, L""), 1);
    EXPECT_EQ(TextOf(8), L"");
    EXPECT_EQ(TextOf(104), L"磁盘空间不足");
}

// Entries that are not objects, ids that are not whole numbers within int, missing ids, and texts
// that are numbers or objects are skipped. For a repeated id the later text wins, and a null text
// registers as empty.
TEST_F(Language, MalformedEntriesAreSkippedAndTheRestLoads) {
    UseTable(R"([
      5, "text", [1, 2], null,
      {"id": "3", "en-US": "id as text"},
      {"id": 1.5, "en-US": "fractional id"},
      {"id": 99999999999, "en-US": "id beyond int"},
      {"en-US": "no id"},
      {"id": 2, "en-US": 7},
      {"id": 9, "en-US": {"nested": "object"}},
      {"id": 4, "en-US": "kept"},
      {"id": 4, "en-US": "kept, later"},
      {"id": 10, "en-US": null}
    ])");
    EXPECT_EQ(LoadLanguage(0, L"en-US"), 0);
    EXPECT_EQ(TextOf(4), L"kept, later");
    EXPECT_EQ(TextOf(10), L"") << "a null text is a missing text";
    for (int skipped : {2, 3, 9}) {
        EXPECT_EQ(TextOf(skipped), L"<none>") << "id " << skipped;
    }
}

// A top-level object is read as a set of entries: its values are used and its keys are ignored.
TEST_F(Language, TopLevelObjectOfEntriesLoadsToo) {
    UseTable(R"({"a": {"id": 11, "zh-CN": "第一"}, "b": {"id": 12, "zh-CN": "第二"}})");
    EXPECT_EQ(LoadLanguage(1, L""), 1);
    EXPECT_EQ(TextOf(11), L"第一");
    EXPECT_EQ(TextOf(12), L"第二");
}

// A document that does not parse registers nothing and keeps the skin's text, but the code is
// still looked up in the fixed table: "zh-TW" gives 2. This differs from the empty and oversized
// documents, which give 0.
TEST_F(Language, NotJsonKeepsTheTextsButStillChooses) {
    UseTable("[{\"id\": 7, \"en-US\": \"cut off");
    CWindowUIManager::AddMultiLanguageString(7, L"skin text");
    EXPECT_EQ(LoadLanguage(0, L"zh-TW"), 2);
    EXPECT_EQ(TextOf(7), L"skin text");
}

// A document that is neither an array nor an object registers nothing, and the index still
// decides.
TEST_F(Language, ScalarDocumentRegistersNothing) {
    UseTable("\"just a string\"");
    EXPECT_EQ(LoadLanguage(1, L""), 1);
    EXPECT_EQ(TextOf(0), L"<none>");
}

TEST_F(Language, SizeLimitIsFourMebibytes) {
    const std::string entry = R"([{"id": 7, "en-US": "fits"}])";
    // Padding with spaces after the JSON makes the document exactly kMaxLanguageDocumentBytes
    // long; one more space goes over the limit.
    std::string atLimit = entry + std::string(kMaxLanguageDocumentBytes - entry.size(), ' ');
    UseTable(atLimit);
    EXPECT_EQ(LoadLanguage(1, L""), 1);
    EXPECT_EQ(TextOf(7), L"");  // zh-CN is missing in this entry

    // Resources are reset before the next archive so that the previous table is not reused.
    CWindowUIManager::ResetResourcesForTesting();
    CWindowUIManager::RemoveAllMultiLanguageStrings();
    UseTable(atLimit + " ");
    EXPECT_EQ(LoadLanguage(1, L""), 0) << "one byte over the limit is refused";
    EXPECT_EQ(TextOf(7), L"<none>");

    CWindowUIManager::ResetResourcesForTesting();
    UseTable("");
    EXPECT_EQ(LoadLanguage(1, L""), 0) << "an empty table is refused";
}

// QUIBEX_ACP selects code page 936. The texts must still be decoded as UTF-8, so the emoji, which
// GBK cannot hold, and the é in English both survive.
TEST_F(Language, TextsKeepEveryCharacterUnderCodePage936) {
    setEnv("QUIBEX_ACP", "936");
    UseTable(kTable);
    EXPECT_EQ(LoadLanguage(1, L""), 1);
    EXPECT_EQ(TextOf(104), L"磁盘空间不足");
    EXPECT_EQ(TextOf(7), L"安装完成 \xD83D\xDE00") << "a character GBK lacks survives";
    EXPECT_EQ(LoadLanguage(2, L""), 2);
    EXPECT_EQ(TextOf(104), L"磁碟空間不足");
    EXPECT_EQ(LoadLanguage(0, L""), 0);
    EXPECT_EQ(TextOf(7), L"Café ready") << "English is UTF-8 too, not ANSI";
}

TEST_F(Language, BrokenUtf8BecomesReplacementCharacters) {
    // The literal is split so that the hex escape ends at \xFF; otherwise \xFFb would be read as
    // one escape. The same holds for \xFFFD followed by "b" below.
    UseTable(
        "[{\"id\": 7, \"en-US\": \"a\xFF"
        "b\"}]");
    EXPECT_EQ(LoadLanguage(0, L""), 0);
    EXPECT_EQ(TextOf(7),
              L"a\xFFFD"
              L"b");
}

struct InstalledCase {
    const char* configIni;  // null: no file
    int index;
};

// Reads Language under [Install] in config.ini in the given folder and returns its table index. A
// missing key, another section, an unknown code or no file gives 0. nullptr means no window is
// redrawn.
TEST_F(Language, LanguageOfAnEarlierInstallation) {
    const InstalledCase kCases[] = {
        {"[Install]\r\nLanguage=zh-TW\r\n", 2},
        {"[Install]\r\nLanguage=zh-CN\r\n", 1},
        {"[install]\r\nlanguage = zh-CN \r\n", 1},  // profile names ignore case, values are trimmed
        {"[Install]\r\nLanguage=fr-FR\r\n", 0},
        {"[Install]\r\nPath=C:\\Quibex\r\n", 0},  // default en-US
        {"[Other]\r\nLanguage=zh-TW\r\n", 0},
        {nullptr, 0},
    };
    UseTable(kTable);
    const auto folder = driveC() / "Program Files" / "Quibex";
    for (const InstalledCase& c : kCases) {
        // The folder is recreated for each case, so an earlier case's config.ini cannot be read.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (c.configIni != nullptr) {
            writeFile(folder / "config.ini", c.configIni);
        }
        EXPECT_EQ(ReadInstalledLanguage(L"C:\\Program Files\\Quibex", nullptr), c.index)
            << (c.configIni ? c.configIni : "no config.ini");
    }
}

// The interface language: the command line, the earlier installation, the
// desktop's locale, Chinese; languages the table does not speak are passed over.
struct OrderCase {
    const char* what;
    const wchar_t* commandLine;
    const char* configIni;  // of the earlier installation; null: no file
    const char* lcAll;      // null: unset
    const char* lcMessages;
    const char* lang;
    const wchar_t* chosen;
};

// The table here has only en-US and zh-CN. zh-TW on the command line or in config.ini therefore
// falls through to the next source, and a zh_TW locale still gives zh-CN.
TEST_F(Language, TheLanguageIsChosenInItsOrder) {
    const OrderCase kCases[] = {
        {"command line code", L"en-US", "[Install]\r\nLanguage=zh-CN\r\n", "zh_CN.UTF-8", nullptr,
         nullptr, L"en-US"},
        {"command line ignores case", L"zh-cn", "[Install]\r\nLanguage=en-US\r\n", "en_US.UTF-8",
         nullptr, nullptr, L"zh-CN"},
        {"command line index 1", L"1", "[Install]\r\nLanguage=en-US\r\n", nullptr, nullptr,
         "en_US.UTF-8", L"zh-CN"},
        {"command line index 0", L"0", nullptr, nullptr, nullptr, "zh_CN.UTF-8", L"en-US"},
        {"command line language without texts", L"zh-TW", "[Install]\r\nLanguage=en-US\r\n",
         nullptr, nullptr, "zh_CN.UTF-8", L"en-US"},
        {"command line unknown code", L"fr-FR", "[Install]\r\nLanguage=zh-CN\r\n", nullptr, nullptr,
         "en_US.UTF-8", L"zh-CN"},
        {"command line index outside the table", L"7", nullptr, nullptr, nullptr, "en_US.UTF-8",
         L"en-US"},
        {"earlier installation before the locale", L"", "[Install]\r\nLanguage=en-US\r\n", nullptr,
         nullptr, "zh_CN.UTF-8", L"en-US"},
        {"earlier installation without a language: en-US", L"", "[Install]\r\nInstDir=C:\\Q\r\n",
         "zh_CN.UTF-8", nullptr, nullptr, L"en-US"},
        {"earlier language without texts", L"", "[Install]\r\nLanguage=zh-TW\r\n", nullptr, nullptr,
         "en_GB.UTF-8", L"en-US"},
        {"LC_ALL before LANG", L"", nullptr, "en_US.UTF-8", nullptr, "zh_CN.UTF-8", L"en-US"},
        {"LC_ALL before LC_MESSAGES", L"", nullptr, "zh_CN.GB18030", "en_US.UTF-8", nullptr,
         L"zh-CN"},
        {"LC_MESSAGES before LANG", L"", nullptr, nullptr, "zh_TW.UTF-8", "en_US.UTF-8", L"zh-CN"},
        {"an empty LC_ALL counts as unset", L"", nullptr, "", nullptr, "zh_SG.UTF-8", L"zh-CN"},
        {"any other locale is English", L"", nullptr, nullptr, nullptr, "de_DE.UTF-8", L"en-US"},
        {"the C locale is English", L"", nullptr, nullptr, nullptr, "C.UTF-8", L"en-US"},
        {"no locale at all", L"", nullptr, nullptr, nullptr, nullptr, L"zh-CN"},
    };
    UseTable(R"([{"id": 104, "en-US": "Not enough disk space", "zh-CN": "磁盘空间不足"}])");
    const auto folder = driveC() / "Quibex";
    for (const OrderCase& c : kCases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (c.configIni != nullptr) {
            writeFile(folder / "config.ini", c.configIni);
        }
        // All three variables are set or removed in every case, so none carries over from the
        // previous case.
        setEnv("LC_ALL", c.lcAll ? std::optional<std::string>(c.lcAll) : std::nullopt);
        setEnv("LC_MESSAGES",
               c.lcMessages ? std::optional<std::string>(c.lcMessages) : std::nullopt);
        setEnv("LANG", c.lang ? std::optional<std::string>(c.lang) : std::nullopt);
        EXPECT_EQ(ChooseInterfaceLanguage(c.commandLine, L"C:\\Quibex"), c.chosen) << c.what;
    }
    std::filesystem::remove_all(folder);
    setEnv("LANG", std::nullopt);
    // The last case left all three locale variables unset. With the folder gone as well, nothing
    // is left to choose from, and the result is Chinese.
    EXPECT_EQ(ChooseInterfaceLanguage(L"", L""), L"zh-CN") << "no earlier installation";
}

// Without language.json, the command line and locale are ignored and zh-CN is returned; the table
// is not reported to contain en-US.
TEST_F(Language, WithoutATableTheSkinsOwnLanguageIsKept) {
    UseArchive({{"exitTipWnd.xml", "<Window><Control /></Window>"}});
    setEnv("LANG", "en_US.UTF-8");
    EXPECT_EQ(ChooseInterfaceLanguage(L"en-US", L""), L"zh-CN");
    EXPECT_FALSE(LanguageTableHas(L"en-US"));
}

TEST_F(Language, TokensAreDrawnWithTheNewTextsAfterAChange) {
    const std::wstring markup =
        L"<Window size=\"240,40\"><Font id=\"0\" name=\"微软雅黑\" size=\"16\" default=\"true\" />"
        L"<VerticalLayout bkcolor=\"#FFFFFFFF\"><Label name=\"lbl\" text=\"%s\" "
        L"textcolor=\"#FF000000\" /></VerticalLayout></Window>";
    // Substitutes a text into the markup's single "%s" placeholder by plain string replacement.
    auto withText = [&](const std::wstring& text) {
        std::wstring m = markup;
        m.replace(m.find(L"%s"), 2, text);
        return m;
    };
    UseTable(kTable);
    const auto folder = driveC() / "Quibex";
    writeFile(folder / "config.ini", "[Install]\r\nLanguage=zh-CN\r\n");

    // No language is loaded yet, so "%{104}" is drawn as the token itself.
    const auto before = Render(withText(L"%{104}"));
    // Given the manager, reading the earlier installation's zh-CN also registers its texts and
    // marks the window for a new layout. The paint below then shows 磁盘空间不足 in place of the token.
    EXPECT_EQ(ReadInstalledLanguage(L"C:\\Quibex", manager.get()), 1);
    EXPECT_TRUE(manager->IsLayoutNeeded()) << "the window is laid out again";
    platform::ui::Surface after(240, 40);
    platform::ui::DeviceContext dc(after);
    manager->Paint(dc, {0, 0, 240, 40}, {0, 0, 240, 40});

    // A fresh manager draws the reference with the literal text, so nothing from the changed
    // manager affects it.
    manager = std::make_unique<CWindowUIManager>();
    const auto expected = Render(withText(L"磁盘空间不足"));
    int differFromBefore = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 240; ++x) {
            // Every pixel must match the reference, and more than 50 must differ from the drawing
            // made before the change.
            ASSERT_EQ(after.pixel(x, y), expected.pixel(x, y)) << "at " << x << "," << y;
            differFromBefore += after.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(differFromBefore, 50) << "the token was drawn as itself before the change";
}

}  // namespace
}  // namespace quibex::test
