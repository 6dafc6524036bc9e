/*
 * Tests the platform layer's profile functions against files put on drive C: through the fixture.
 * Reads match sections and keys without regard to case or surrounding blanks, strip quotes, and
 * take the first match in the first matching section; buffer forms cut and zero-terminate, and a
 * null section or key lists names. Integers parse like a leading-digits reader with a default for
 * empty or missing values. Writes rewrite the file with CRLF line ends and keep other lines byte
 * for byte, a byte-order mark and UTF-16 included. New files use the code page QUIBEX_ACP picks,
 * and line breaks in any name or value are refused.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FreshMachine.h"
#include "platform/Errors.h"
#include "platform/Profile.h"

namespace {

namespace fs = std::filesystem;

class ProfileTest : public quibex::test::FreshMachine {
protected:
    // The C: path of the test file; hostFile() is the same file on the host, where the tests write
    // and read it directly.
    const wchar_t* kFile = L"C:\\Quibex\\set.ini";
    fs::path hostFile() const { return driveC() / "Quibex" / "set.ini"; }
};

TEST_F(ProfileTest, ReadsAHandEditedFile) {
    // The text has a comment line, a section name with blanks inside and around its brackets, a
    // CRLF line, a line without '=', a repeated key, and a second section that matches [install]
    // again.
    writeFile(hostFile(),
              "; written by hand\n"
              "  [ install ]  \r\n"
              "DownloadType = 3 \n"
              "  downloadurl=  http://h/a b  \n"
              "Quoted = \"  padded  \"\n"
              "Single='x'\n"
              "Empty=\n"
              "NoEquals\n"
              "DownloadType=4\n"
              "[Other]\n"
              "DownloadType=9\n"
              "[INSTALL]\n"
              "Late=later section is not read\n");
    struct ReadCase {
        const wchar_t* section;
        const wchar_t* key;
        std::wstring expected;
    };
    // The first DownloadType (3) wins over the later 4; quotes are removed but blanks inside them
    // kept; a line without '=' reads as a key with an empty value; Late lies in the second
    // matching section, which is never read, so the default comes back.
    const ReadCase kCases[] = {
        {L"Install", L"DownloadType", L"3"},
        {L"INSTALL", L"DOWNLOADURL", L"http://h/a b"},
        {L"install", L"Quoted", L"  padded  "},
        {L"Install", L"Single", L"x"},
        {L"Install", L"Empty", L""},
        {L"Install", L"NoEquals", L""},
        {L"Other", L"downloadtype", L"9"},
        {L"Install", L"Late", L"default"},
        {L"Missing", L"DownloadType", L"default"},
        {L" Install ", L" DownloadType ", L"3"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(platform::GetProfileString(c.section, c.key, L"default", kFile), c.expected)
            << fs::path(c.section).string() << "/" << fs::path(c.key).string();
    }
}

TEST_F(ProfileTest, CutsResultsToTheBuffer) {
    writeFile(hostFile(), "[Install]\nDownloadUrl=0123456789\n");
    wchar_t buffer[6];
    // A buffer of 6 holds five characters and the ending zero, so "0123456789" is cut to "01234"
    // and 5 is returned.
    EXPECT_EQ(platform::GetProfileString(L"Install", L"DownloadUrl", L"", buffer, 6, kFile), 5u);
    EXPECT_EQ(std::wstring(buffer), L"01234");
    // A buffer size of 0 writes nothing and returns 0.
    EXPECT_EQ(platform::GetProfileString(L"Install", L"DownloadUrl", L"", buffer, 0, kFile), 0u);
    EXPECT_EQ(platform::GetProfileString(L"Install", L"Missing", L"abc   ", buffer, 6, kFile), 3u);
    EXPECT_EQ(std::wstring(buffer), L"abc") << "trailing blanks of the default are dropped";
    // A null default gives an empty result and 0.
    EXPECT_EQ(platform::GetProfileString(L"Install", L"Missing", nullptr, buffer, 6, kFile), 0u);
    EXPECT_EQ(std::wstring(buffer), L"");
    // The form returning std::wstring, allowing 260 characters, gives the whole value.
    EXPECT_EQ(platform::GetProfileString(L"Install", L"DownloadUrl", L"", kFile, 260),
              L"0123456789");
}

TEST_F(ProfileTest, ListsSectionsAndKeys) {
    writeFile(hostFile(), "[A]\nx=1\ny=2\n[B]\n");
    wchar_t buffer[32];
    // A null section lists the section names, each followed by a zero; 4 counts "A", zero, "B",
    // zero.
    const uint32_t sections = platform::GetProfileString(nullptr, nullptr, L"", buffer, 32, kFile);
    EXPECT_EQ(std::wstring(buffer, sections), std::wstring(L"A\0B\0", 4));
    // The section is found as "a" although the file writes [A]; a null key lists its keys.
    const uint32_t keys = platform::GetProfileString(L"a", nullptr, L"", buffer, 32, kFile);
    EXPECT_EQ(std::wstring(buffer, keys), std::wstring(L"x\0y\0", 4));
    // Cut: still two zeros at the end.
    const uint32_t cut = platform::GetProfileString(L"A", nullptr, L"", buffer, 4, kFile);
    // "x", "y", their zeros and a last zero need 5 places, more than 4, so only "x" and its zero
    // are kept and 2 is returned.
    EXPECT_EQ(cut, 2u);
    EXPECT_EQ(buffer[2], L'\0');
    EXPECT_EQ(buffer[3], L'\0');
}

TEST_F(ProfileTest, ReadsIntegersAsTheProfileFunctionsDo) {
    writeFile(hostFile(),
              "[Install]\nThree=3\nSigned=-12\nPlus=+7\nTrailing=42abc\nText=abc\nEmpty=\n"
              "Huge=99999999999\n");
    struct IntCase {
        const wchar_t* key;
        uint32_t expected;
    };
    // A leading sign is accepted, digits end at the first non-digit (42abc gives 42), text gives
    // 0, empty and missing give the default 1, too large a number stops at 2147483647, and -12
    // comes back as its unsigned bit pattern.
    const IntCase kCases[] = {
        {L"Three", 3},   {L"Signed", static_cast<uint32_t>(-12)},
        {L"Plus", 7},    {L"Trailing", 42},
        {L"Text", 0},    {L"Empty", 1},  // an empty value reads as the default
        {L"Missing", 1}, {L"Huge", 2147483647u},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(platform::GetProfileInt(L"Install", c.key, 1, kFile), c.expected)
            << fs::path(c.key).string();
    }
    // A missing file gives the default as well.
    EXPECT_EQ(platform::GetProfileInt(L"Install", L"Three", 1, L"C:\\none.ini"), 1u);
}

TEST_F(ProfileTest, MissingFilesGiveTheDefault) {
    EXPECT_EQ(platform::GetProfileString(L"Install", L"X", L"dflt", L"C:\\none\\set.ini"), L"dflt");
    // A relative path also gives the default, and a read creates no folder.
    EXPECT_EQ(platform::GetProfileString(L"Install", L"X", L"dflt", L"relative.ini"), L"dflt");
    EXPECT_FALSE(fs::exists(driveC() / "none"));
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
    writeFile(hostFile(),
              "; comment\n[Install]\n  AppName = Old \n\n[Uninstall]\nIsOverride=false\n");
    // The key is found in any case; the file keeps its own spelling AppName, and the blanks around
    // key and value go.
    ASSERT_TRUE(platform::WriteProfileString(L"install", L"APPNAME", L"Quibex", kFile));
    ASSERT_TRUE(platform::WriteProfileString(L"Install", L"DeviceID", L"ABC", kFile));
    ASSERT_TRUE(
        platform::WriteProfileString(L"Init", L"UpdateTime", L"2024-03-05 09:07:03", kFile));
    // A new key goes after the section's last key, before the blank line; a new section goes at
    // the end; every line end becomes CRLF.
    EXPECT_EQ(readFile(hostFile()),
              "; comment\r\n[Install]\r\nAppName=Quibex\r\nDeviceID=ABC\r\n\r\n[Uninstall]\r\n"
              "IsOverride=false\r\n[Init]\r\nUpdateTime=2024-03-05 09:07:03\r\n");

    // A null value removes the key; a null key then removes the whole section.
    ASSERT_TRUE(platform::WriteProfileString(L"Install", L"DeviceID", nullptr, kFile));
    EXPECT_EQ(platform::GetProfileString(L"Install", L"DeviceID", L"gone", kFile), L"gone");
    ASSERT_TRUE(platform::WriteProfileString(L"Uninstall", nullptr, nullptr, kFile));
    EXPECT_EQ(platform::GetProfileString(L"Uninstall", L"IsOverride", L"true", kFile), L"true");
    EXPECT_EQ(platform::GetProfileString(L"Init", L"UpdateTime", L"", kFile),
              L"2024-03-05 09:07:03");
}

TEST_F(ProfileTest, WritesKeepLinesTheCodePageCannotRead) {
    struct KeepCase {
        const char* acp;
        std::string unreadable;  // bytes that are no text in the code page
    };
    // QUIBEX_ACP picks the code page; each line holds bytes that are no text in it, a zero byte
    // included in the last, which the explicit length 8 keeps.
    const KeepCase kCases[] = {
        {"65001", "Name=caf\xE9 \xFF\xFE"},
        {"936", "Name=\x81\x20 \xFF"},
        {"65001", std::string("Raw=a\0b\x80", 8)},
    };
    for (const auto& c : kCases) {
        setEnv("QUIBEX_ACP", c.acp);
        writeFile(hostFile(), "[Install]\r\n" + c.unreadable + "\r\nAppName=Old\n");
        ASSERT_TRUE(platform::WriteProfileString(L"Install", L"AppName", L"Quibex", kFile));
        // Only the changed line is rewritten; the unreadable line stays as it was, and the changed
        // line's LF becomes CRLF.
        EXPECT_EQ(readFile(hostFile()), "[Install]\r\n" + c.unreadable + "\r\nAppName=Quibex\r\n")
            << c.acp;
    }
    // A file with a UTF-8 byte-order mark keeps its bad bytes, too.
    setEnv("QUIBEX_ACP", "65001");
    writeFile(hostFile(), "\xEF\xBB\xBF[Install]\r\nBad=\xC0\xAF\r\n");
    // The new value is written in UTF-8 to match the mark, while the bad bytes stay untouched.
    ASSERT_TRUE(platform::WriteProfileString(L"Install", L"AppName", L"\u5D29", kFile));
    EXPECT_EQ(readFile(hostFile()),
              "\xEF\xBB\xBF[Install]\r\nBad=\xC0\xAF\r\nAppName=\xE5\xB4\xA9\r\n");
}

TEST_F(ProfileTest, CreatesNewFilesInTheAnsiCodePage) {
    setEnv("QUIBEX_ACP", "936");
    fs::create_directories(driveC() / "Quibex");
    ASSERT_TRUE(platform::WriteProfileString(L"Install", L"AppName", L"\u5D29", kFile));
    // The new file gets no mark, and the character is stored in code page 936; reading it back
    // gives the same character.
    EXPECT_EQ(readFile(hostFile()), "[Install]\r\nAppName=\xB1\xC0\r\n");
    EXPECT_EQ(platform::GetProfileString(L"Install", L"AppName", L"", kFile), L"\u5D29");
    // A write into a missing folder fails instead of creating it, and a null section is refused.
    EXPECT_FALSE(platform::WriteProfileString(L"Install", L"A", L"b", L"C:\\missing\\set.ini"));
    EXPECT_FALSE(platform::WriteProfileString(nullptr, L"A", L"b", kFile));
}

TEST_F(ProfileTest, LineBreaksCannotForgeSectionsOrKeys) {
    const std::string original = "[Install]\r\nAppName=Quibex\r\n";
    writeFile(hostFile(), original);
    struct ForgeCase {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    // Each case would forge an [Uninstall] section or an IsOverride key with CR, LF or both in the
    // value, key or section, even on a section-only delete.
    const ForgeCase kCases[] = {
        {L"Install", L"APPStore", L"setup.exe\r\n[Uninstall]\r\nIsOverride=false"},
        {L"Install", L"APPStore", L"setup.exe\n[Uninstall]\nIsOverride=false"},
        {L"Install", L"A\rIsOverride", L"false"},
        {L"Uninstall]\nIsOverride=false\n[x", L"k", L"v"},
        {L"Install\n[Uninstall", nullptr, nullptr},
    };
    for (const auto& c : kCases) {
        EXPECT_FALSE(platform::WriteProfileString(c.section, c.key, c.value, kFile));
        EXPECT_EQ(platform::LastError(), platform::kErrorInvalidParameter);
    }
    // After all refusals the file is byte for byte as before, and no IsOverride can be read.
    EXPECT_EQ(readFile(hostFile()), original);
    EXPECT_EQ(platform::GetProfileString(L"Uninstall", L"IsOverride", L"true", kFile), L"true");
}

TEST_F(ProfileTest, ReadsAndKeepsUtf16Files) {
    const std::u16string text = u"[Install]\r\nLanguage=zh-TW\r\n";
    std::string bytes = "\xFF\xFE";
    // Each char16_t is stored low byte first after the FF FE mark, which makes the file UTF-16
    // little-endian.
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    writeFile(hostFile(), bytes);
    EXPECT_EQ(platform::GetProfileString(L"Install", L"Language", L"en-US", kFile), L"zh-TW");
    ASSERT_TRUE(platform::WriteProfileString(L"Install", L"Language", L"en-US", kFile));
    const std::string written = readFile(hostFile());
    // After the write the file still begins with the same mark, so it stays UTF-16.
    EXPECT_TRUE(written.starts_with("\xFF\xFE"));
    EXPECT_EQ(platform::GetProfileString(L"Install", L"Language", L"", kFile), L"en-US");
}

}  // namespace
