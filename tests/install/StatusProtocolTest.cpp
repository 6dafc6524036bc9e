// The status lines of the child installer and of the uninstaller, and the
// events and results they give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventRecorder.h"
#include "FreshMachine.h"
#include "install/CInstaller.h"
#include "install/CUnInstaller.h"
#include "install/InstallEvents.h"
#include "install/StatusLines.h"

namespace quibex::test {
namespace {

// One expected event: its code, numeric value and text.
struct Expected {
    int code;
    double value;
    std::wstring text;
};

// The text passed to Parse, the events it must send in order, and the result Parse must return.
struct ParseCase {
    const char* what;
    std::wstring text;
    std::vector<Expected> events;
    int result;
};

// Parses the case's text with `parser` (a CInstaller or a CUnInstaller that
// sends to `log`): the result and every event, in order, are the case's.
template <typename Parser>
void ExpectParseGives(Parser& parser, const EventRecorder& log, const ParseCase& c) {
    int result = parser.Parse(c.text.c_str());
    EXPECT_EQ(result, c.result) << c.what;
    auto events = log.events();
    // ASSERT is used here so that the loop below never indexes past either vector.
    ASSERT_EQ(events.size(), c.events.size()) << c.what << ": " << Describe(events);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].code, c.events[i].code) << c.what;
        // Values are compared with DOUBLE_EQ, so 0.25 and 0.4 match within rounding.
        EXPECT_DOUBLE_EQ(events[i].value, c.events[i].value) << c.what;
        EXPECT_EQ(events[i].text, c.events[i].text) << c.what;
    }
}

// This is longer than the 771 characters a text value is cut to.
const std::wstring kLongText(800, L'x');

// The rows show that Progress reads a leading number after blanks, with a plus sign or in hex, and
// gives 0 when there is no number or it overflows. State words are trimmed and case-sensitive,
// keys count only at the start of a line, and the last deciding line sets the result.
const ParseCase kInstallerCases[] = {
    {"progress number", L"Progress=0.25\n", {{IST_CODE_PROGRESS, 0.25, L""}}, kStatusUndecided},
    {"progress after blanks", L"Progress=  0.5", {{IST_CODE_PROGRESS, 0.5, L""}}, 0},
    {"progress letters read as 0", L"Progress=abc\n", {{IST_CODE_PROGRESS, 0.0, L""}}, 0},
    {"progress beyond a double is 0", L"Progress=1e999\n", {{IST_CODE_PROGRESS, 0.0, L""}}, 0},
    {"progress with a plus sign", L"Progress=+0.75\n", {{IST_CODE_PROGRESS, 0.75, L""}}, 0},
    {"progress with two signs is 0", L"Progress=--0.5\n", {{IST_CODE_PROGRESS, 0.0, L""}}, 0},
    {"progress in hexadecimal", L"Progress=0x1p-2\n", {{IST_CODE_PROGRESS, 0.25, L""}}, 0},
    {"progress followed by text", L"Progress=0.4 done\n", {{IST_CODE_PROGRESS, 0.4, L""}}, 0},
    {"text keeps its carriage return",
     L"InstPath=C:\\A B\r\n",
     {{IST_CODE_INST_PATH, 0.0, L"C:\\A B\r"}},
     0},
    {"empty text", L"InstPath=\n", {{IST_CODE_INST_PATH, 0.0, L""}}, 0},
    {"success word trimmed",
     L"State=Success\r\n",
     {{IST_CODE_SUCCESS, 0.0, L""}},
     kStatusSucceeded},
    {"fail word trimmed",
     L"State= Fail \n",
     {{IST_CODE_FAIL, 0.0, L"安装包安装失败"}},
     kStatusFailed},
    {"other state word ignored", L"State=Done\n", {}, 0},
    {"state words are case-sensitive", L"State=success\n", {}, 0},
    {"exe path", L"ExePath=C:\\Q\\Quibex.exe", {{IST_CODE_EXE_PATH, 0.0, L"C:\\Q\\Quibex.exe"}}, 0},
    {"start exe", L"StartExe=C:\\Q\\run.exe", {{IST_CODE_EXE_PATH, 0.0, L"C:\\Q\\run.exe"}}, 0},
    {"uninstaller path is not the exe path",
     L"UninstExePath=C:\\Q\\u.exe",
     {{IST_CODE_UNINST_EXE, 0.0, L"C:\\Q\\u.exe"}},
     0},
    {"uninstaller exe",
     L"UninstExe=C:\\Q\\u.exe",
     {{IST_CODE_UNINST_EXE, 0.0, L"C:\\Q\\u.exe"}},
     0},
    {"uninstall entry point",
     L"UninstEp=C:\\Q\\uninst.ep",
     {{IST_CODE_UNINST_EP, 0.0, L"C:\\Q\\uninst.ep"}},
     0},
    {"error line", L"Error=磁盘已满\n", {{IST_CODE_FAIL, 1000.0, L"磁盘已满"}}, kStatusFailed},
    {"top-show delay of minus one",
     L"TopShowDetention=-1\n",
     {{IST_CODE_TOP_SHOW_DETENTION, 4294967295.0, L""}},
     0},
    {"close delay",
     L"FinsihCloseDetention=5000\n",
     {{IST_CODE_FINISH_CLOSE_DETENTION, 5000.0, L""}},
     0},
    {"close delay without a number",
     L"FinsihCloseDetention=soon\n",
     {{IST_CODE_FINISH_CLOSE_DETENTION, 0.0, L""}},
     0},
    {"start address",
     L"StartUrl=http://example.invalid/welcome",
     {{IST_CODE_START_URL, 0.0, L"http://example.invalid/welcome"}},
     0},
    {"auto startup", L"StartupStyle= AutoStartup\r\n", {{IST_CODE_STARTUP_STYLE, 1.0, L""}}, 0},
    {"user startup", L"StartupStyle=UserStartup", {{IST_CODE_STARTUP_STYLE, 2.0, L""}}, 0},
    {"no startup", L"StartupStyle=NonStartup", {{IST_CODE_STARTUP_STYLE, 0.0, L""}}, 0},
    {"unknown startup word", L"StartupStyle=Sometimes", {{IST_CODE_STARTUP_STYLE, 0.0, L""}}, 0},
    {"message", L"Message=你好\n", {{IST_CODE_MESSAGE, 0.0, L"你好"}}, 0},
    {"version gives no event", L"InstallVersion=1.7.9\n", {}, 0},
    {"encode gives no event", L"Encode=UTF8\n", {}, 0},
    {"key only at the start of a line", L"  State=Success\nxInstPath=C:\\\n", {}, 0},
    {"empty lines and lines without a key", L"\n\nhello\nProgress\n", {}, 0},
    {"unknown keys", L"Note=whatever\nPROGRESS=0.5\n", {}, 0},
    {"success then progress in one chunk",
     L"State=Success\nProgress=0.5\n",
     {{IST_CODE_SUCCESS, 0.0, L""}, {IST_CODE_PROGRESS, 0.5, L""}},
     kStatusSucceeded},
    {"the last deciding line decides",
     L"State=Fail\nState=Success\n",
     {{IST_CODE_FAIL, 0.0, L"安装包安装失败"}, {IST_CODE_SUCCESS, 0.0, L""}},
     kStatusSucceeded},
    {"an error after success decides",
     L"State=Success\nError=late\n",
     {{IST_CODE_SUCCESS, 0.0, L""}, {IST_CODE_FAIL, 1000.0, L"late"}},
     kStatusFailed},
    {"a long text is cut to 771 characters",
     L"Message=" + kLongText,
     {{IST_CODE_MESSAGE, 0.0, std::wstring(771, L'x')}},
     0},
};

// Each row of kInstallerCases becomes its own case.
class InstallerStatusLines : public FreshMachine,
                             public ::testing::WithParamInterface<ParseCase> {};

TEST_P(InstallerStatusLines, GiveTheirEventsAndResult) {
    EventRecorder log;
    CInstaller installer(log.callback(), L"\"C:\\p.exe\"", L"");
    ExpectParseGives(installer, log, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, InstallerStatusLines, ::testing::ValuesIn(kInstallerCases));

// Unlike the installer, State=Fail here gives UNIST_CODE_ERROR, Error lines carry the value 0
// instead of 1000, and installer keys such as InstPath give no events.
const ParseCase kUninstallerCases[] = {
    {"progress", L"Progress=0.5\n", {{UNIST_CODE_PROGRESS, 0.5, L""}}, 0},
    {"progress letters", L"Progress=half\n", {{UNIST_CODE_PROGRESS, 0.0, L""}}, 0},
    {"error", L"Error=文件被占用\n", {{UNIST_CODE_ERROR, 0.0, L"文件被占用"}}, kStatusFailed},
    {"success", L"State=Success\r\n", {{UNIST_CODE_SUCCESS, 0.0, L""}}, kStatusSucceeded},
    {"fail", L"State=Fail", {{UNIST_CODE_ERROR, 0.0, L"安装包卸载失败"}}, kStatusFailed},
    {"other state word", L"State=Removed\n", {}, 0},
    {"installer keys mean nothing here", L"InstPath=C:\\x\nMessage=hi\nExePath=C:\\y\n", {}, 0},
    {"success then error",
     L"State=Success\nError=late\n",
     {{UNIST_CODE_SUCCESS, 0.0, L""}, {UNIST_CODE_ERROR, 0.0, L"late"}},
     kStatusFailed},
};

class UninstallerStatusLines : public FreshMachine,
                               public ::testing::WithParamInterface<ParseCase> {};

TEST_P(UninstallerStatusLines, GiveTheirEventsAndResult) {
    EventRecorder log;
    CUnInstaller uninstaller(log.callback(), L"C:\\u.exe", L"C:\\Q");
    ExpectParseGives(uninstaller, log, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, UninstallerStatusLines, ::testing::ValuesIn(kUninstallerCases));

struct CodePageCase {
    std::wstring line;
    int installer;    // code page the installer reads later chunks in
    int uninstaller;  // and the uninstaller
};

// The installer takes UTF8 as 65001 and otherwise the leading number (936abc gives 936). The
// uninstaller knows only UTF8. An unknown word, lower case, an empty value or a number that is too
// large all give 0.
const CodePageCase kCodePageCases[] = {
    {L"Encode=UTF8\n", 65001, 65001},
    {L"Encode= UTF8 \r\n", 65001, 65001},
    {L"Encode=ACP\n", 0, 0},
    {L"Encode=936\n", 936, 0},
    {L"Encode=936abc\n", 936, 0},
    {L"Encode=utf8\n", 0, 0},
    {L"Encode=\n", 0, 0},
    {L"Encode=99999999999\n", 0, 0},
};

class EncodeLines : public FreshMachine, public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(EncodeLines, ChooseTheCodePageOfLaterOutput) {
    const CodePageCase& c = GetParam();
    EventRecorder log;
    CInstaller installer(log.callback(), L"\"C:\\p.exe\"", L"");
    CUnInstaller uninstaller(log.callback(), L"C:\\u.exe", L"C:\\Q");
    // Start from another code page, so that a line that sets 0 is seen to do so.
    EXPECT_EQ(installer.Parse(L"Encode=UTF8\n"), 0);
    EXPECT_EQ(uninstaller.Parse(L"Encode=UTF8\n"), 0);
    EXPECT_EQ(installer.Parse(c.line.c_str()), 0);
    EXPECT_EQ(uninstaller.Parse(c.line.c_str()), 0);
    EXPECT_EQ(installer.codePage(), c.installer);
    EXPECT_EQ(uninstaller.codePage(), c.uninstaller);
    // Encode lines change only the code page and send no events.
    EXPECT_TRUE(log.events().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, EncodeLines, ::testing::ValuesIn(kCodePageCases));

class InstallerVersion : public FreshMachine {};

TEST_F(InstallerVersion, KeepsEachNumberItCouldRead) {
    EventRecorder log;
    CInstaller installer(log.callback(), L"\"C:\\p.exe\"", L"");
    EXPECT_EQ(installer.Parse(L"InstallVersion=1.7.9\r\n"), 0);
    EXPECT_EQ(installer.installedVersion().major, 1);
    EXPECT_EQ(installer.installedVersion().minor, 7);
    EXPECT_EQ(installer.installedVersion().patch, 9);
    // The "x" is not a number, so reading stops there: minor and patch keep their earlier values 7
    // and 9, and the 5 after it is not taken.
    EXPECT_EQ(installer.Parse(L"InstallVersion=2.x.5\n"), 0);
    EXPECT_EQ(installer.installedVersion().major, 2);
    EXPECT_EQ(installer.installedVersion().minor, 7) << "a number that is not there keeps the old";
    EXPECT_EQ(installer.installedVersion().patch, 9);
}

TEST(StatusText, LongValuesAreNeverCutInsideASurrogatePair) {
    std::wstring value(770, L'a');
    // 770 units plus a surrogate pair make 772, and a cut at 771 would fall between the pair's two
    // halves. ReadText drops the whole pair instead, leaving 770.
    value += L"\xD83D\xDE00";  // one character beyond the BMP, across the limit
    EXPECT_EQ(StatusLines::ReadText(value), std::wstring(770, L'a'));
    // A short value comes back unchanged, including its carriage return.
    EXPECT_EQ(StatusLines::ReadText(L"short\r"), L"short\r");
}

}  // namespace
}  // namespace quibex::test
