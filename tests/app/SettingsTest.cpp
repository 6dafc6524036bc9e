// The Installer settings: built-in defaults, the settings file beside the
// executable, the command line and the download route.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "FreshMachine.h"
#include "app/settings/InstallerSettings.h"

namespace {

// The installer as if it ran from C:\setup on the fresh machine.
constexpr const wchar_t* kExePath = L"C:\\setup\\quibex-setup.exe";

// The file goes to C:\setup on the simulated drive, the folder of kExePath, so it lies beside the
// executable that InstallerSettings is given.
class Settings : public quibex::test::FreshMachine {
protected:
    void writeSettingsFile(const std::string& bytes) {
        writeFile(driveC() / "setup" / "KeltoInstallerConfig.ini", bytes);
    }
};

// No settings file exists on a fresh machine, so each field keeps its built-in value.
TEST_F(Settings, WithoutAFileTheBuiltInDefaultsHold) {
    const InstallerSettings s(kExePath);
    EXPECT_EQ(s.ProductName, L"Quibex");
    EXPECT_EQ(s.ProductVersion, L"1.7.9");
    EXPECT_EQ(s.ExeName, L"quibex-setup.exe");
    EXPECT_EQ(s.DlAppNameSuffix, L".downloader");
    EXPECT_EQ(s.DlAppVersion, L"");
    EXPECT_EQ(s.InstCmd, L"");
    EXPECT_EQ(s.DownloadUrl, L"https://download.quibex.invalid/software/355");
    EXPECT_EQ(s.DownloadType, 1);
    EXPECT_FALSE(s.IsCheckNet);
    EXPECT_TRUE(s.IsEnableAppAnalytics);
    EXPECT_DOUBLE_EQ(s.DownloadScale, 0.7);
    EXPECT_TRUE(s.CurlReady);
    EXPECT_EQ(s.GetAbGroup(), L"IN");
    EXPECT_EQ(s.LanguageIndex, 0);
    EXPECT_FALSE(s.InsNew);
}

// Instance() returns the same object on each call, and its ExeName comes from the running test
// binary, not from kExePath.
TEST_F(Settings, TheProcessWideRecordNamesThisExecutable) {
    const InstallerSettings& s = InstallerSettings::Instance();
    EXPECT_EQ(&s, &InstallerSettings::Instance());
    EXPECT_EQ(s.ExeName, L"app_settings_test");
    EXPECT_EQ(s.ProductName, L"Quibex");
}

// A file with only the section gives IsCheckNet true, where no file at all gives false.
TEST_F(Settings, AFileWithOnlyTheSectionTurnsTheNetworkCheckOn) {
    writeSettingsFile("[Install]\r\n");
    const InstallerSettings s(kExePath);
    EXPECT_TRUE(s.IsCheckNet) << "the key's default text is \"true\"";
    EXPECT_TRUE(s.IsEnableAppAnalytics);
    EXPECT_EQ(s.DownloadType, 1);
    EXPECT_DOUBLE_EQ(s.DownloadScale, 0.7);
    EXPECT_EQ(s.DownloadUrl, L"https://download.quibex.invalid/software/355");
    EXPECT_EQ(s.DlAppNameSuffix, L".downloader");
}

// Every key of the file sets its field; the product name is never read from it.
TEST_F(Settings, EveryKeyOfTheFileIsRead) {
    writeSettingsFile(
        "[Install]\r\n"
        "DownloadUrl=http://127.0.0.1:8080/software/355\r\n"
        "DownloadType=3\r\n"
        "IsCheckNet=false\r\n"
        "IsEnableAppAnalytics=false\r\n"
        "DlAppNameSuffix=.dl\r\n"
        "m_DlAppVersion=2.0.1\r\n"
        "DownloadScale=0.5\r\n"
        "InstCmd=/quiet /x\r\n");
    const InstallerSettings s(kExePath);
    EXPECT_EQ(s.DownloadUrl, L"http://127.0.0.1:8080/software/355");
    EXPECT_EQ(s.DownloadType, 3);
    EXPECT_FALSE(s.IsCheckNet);
    EXPECT_FALSE(s.IsEnableAppAnalytics);
    EXPECT_EQ(s.DlAppNameSuffix, L".dl");
    EXPECT_EQ(s.DlAppVersion, L"2.0.1");
    EXPECT_DOUBLE_EQ(s.DownloadScale, 0.5);
    EXPECT_EQ(s.InstCmd, L"/quiet /x");
    EXPECT_EQ(s.ProductName, L"Quibex") << "the product name is not taken from the file";
}

// One file content and the three field values it must produce.
struct FileValueCase {
    const char* what;
    std::string file;
    int downloadType;
    bool isCheckNet;
    double downloadScale;
};

// Each case shows a reading rule: "2x" gives 2 and " 0.25xyz" gives 0.25 from the leading digits;
// an empty type keeps 1 but an empty scale gives 0.0; section and key names ignore case; only the
// first duplicate counts.
const FileValueCase kFileValueCases[] = {
    {"upper-case TRUE is not true", "[Install]\nIsCheckNet=TRUE\n", 1, false, 0.7},
    {"text that is no number gives 0", "[Install]\nDownloadType=abc\nDownloadScale=abc\n", 0, true,
     0.0},
    {"leading digits count", "[Install]\nDownloadType=2x\nDownloadScale= 0.25xyz\n", 2, true, 0.25},
    {"an out-of-range number is no number",
     "[Install]\nDownloadType=99999999999\n"
     "DownloadScale=1e999\n",
     0, true, 0.0},
    {"a negative type", "[Install]\nDownloadType=-3\n", -3, true, 0.7},
    {"an empty type keeps the default", "[Install]\nDownloadType=\n", 1, true, 0.7},
    {"an empty scale is no number", "[Install]\nDownloadScale=\n", 1, true, 0.0},
    {"names ignore case", "[install]\ndownloadtype=3\nISCHECKNET=true\n", 3, true, 0.7},
    {"the first of duplicate keys wins", "[Install]\nDownloadType=3\nDownloadType=2\n", 3, true,
     0.7},
    {"keys outside the section are ignored", "DownloadType=3\n[Other]\nIsCheckNet=false\n", 1, true,
     0.7},
    {"a file without sections", "DownloadType=3\nIsCheckNet=false\n", 1, true, 0.7},
    {"binary junk", std::string("\x00\xFF\xFE\x01[\x9C\x00]=\n\x7F", 12), 1, true, 0.7},
    {"a very long line before the section",
     std::string(1 << 20, 'x') + "\n[Install]\nDownloadType=3\n", 3, true, 0.7},
    {"a very long junk line inside the section",
     "[Install]\n" + std::string(1 << 20, '=') + "\nDownloadType=2\n", 2, true, 0.7},
    {"an empty check value is not true", "[Install]\nIsCheckNet=\n", 1, false, 0.7},
    {"surrounding blanks are no part of a value", "[Install]\nIsCheckNet = true \n", 1, true, 0.7},
    {"a scale in exponent notation", "[Install]\nDownloadScale=25e-2\n", 1, true, 0.25},
};

// Each case overwrites the same settings file and constructs fresh settings, so no case sees
// another's values.
TEST_F(Settings, FileValuesAreReadAsTheProfileFunctionsReadThem) {
    for (const FileValueCase& c : kFileValueCases) {
        writeSettingsFile(c.file);
        const InstallerSettings s(kExePath);
        EXPECT_EQ(s.DownloadType, c.downloadType) << c.what;
        EXPECT_EQ(s.IsCheckNet, c.isCheckNet) << c.what;
        EXPECT_DOUBLE_EQ(s.DownloadScale, c.downloadScale) << c.what;
    }
}

TEST_F(Settings, LongValuesAreCutTo259Characters) {
    const std::string longUrl = "http://h/" + std::string(5000, 'p');
    writeSettingsFile("[Install]\nDownloadUrl=" + longUrl + "\nInstCmd=" + std::string(300, 'c') +
                      "\n");
    const InstallerSettings s(kExePath);
    // The file is read as bytes and widened one character per byte, so the prefix of the narrow
    // URL is the expected value.
    EXPECT_EQ(s.DownloadUrl, std::wstring(longUrl.begin(), longUrl.begin() + 259));
    EXPECT_EQ(s.InstCmd, std::wstring(259, L'c'));
}

TEST_F(Settings, FileValuesKeepTheirEqualSignsAndAnEmptyUrlStaysEmpty) {
    // Values are split at the first "=" only, so the query's and the folder's own "=" signs stay.
    writeSettingsFile("[Install]\nDownloadUrl=http://h/p?a=1&b=2\nInstCmd=/D=C:\\Q\n");
    InstallerSettings s(kExePath);
    EXPECT_EQ(s.DownloadUrl, L"http://h/p?a=1&b=2");
    EXPECT_EQ(s.InstCmd, L"/D=C:\\Q");

    // An empty value differs from an absent key: the field takes the empty text instead of the
    // built-in URL.
    writeSettingsFile("[Install]\nDownloadUrl=\n");
    EXPECT_EQ(InstallerSettings(kExePath).DownloadUrl, L"")
        << "a present key gives its text, even the empty one";
}

// A directory at the file's path reads as no file at all: IsCheckNet stays false, as in the case
// without a file.
TEST_F(Settings, AFolderNamedLikeTheFileIsNoFile) {
    std::filesystem::create_directories(driveC() / "setup" / "KeltoInstallerConfig.ini");
    const InstallerSettings s(kExePath);
    EXPECT_FALSE(s.IsCheckNet);
}

// One command line and the six fields it must leave.
struct OptionCase {
    const char* what;
    std::wstring arguments;  // after the program path
    std::wstring downloadUrl;
    int downloadType;
    bool isCheckNet;
    std::wstring instCmd;
    bool insNew;
    int languageIndex;
};

const std::wstring kBuiltIn = L"https://download.quibex.invalid/software/355";

// On the command line, unlike the file, option names are case-sensitive, a bare -downloadtype
// gives 0 and a bare -insnew gives false; in the last case the doubled backslash before the quote
// becomes one backslash and the quote ends the value, leaving "/D=C:\Q\".
const OptionCase kOptionCases[] = {
    {"no options", L"", kBuiltIn, 1, false, L"", false, 0},
    {"the multi-part downloader", L"-downloadtype=3", kBuiltIn, 3, false, L"", false, 0},
    {"a quoted value keeps its blank", L"\"-instcmd=-a b\"", kBuiltIn, 1, false, L"-a b", false, 0},
    {"a query with more = signs", L"-downloadurl=http://h/p?a=1&b=2", L"http://h/p?a=1&b=2", 1,
     false, L"", false, 0},
    {"-insnew without a value", L"-insnew", kBuiltIn, 1, false, L"", false, 0},
    {"-insnew=true", L"-insnew=true", kBuiltIn, 1, false, L"", true, 0},
    {"the first of two options wins", L"-downloadtype=2 -downloadtype=3", kBuiltIn, 2, false, L"",
     false, 0},
    {"True is not true", L"-ischecknet=True", kBuiltIn, 1, false, L"", false, 0},
    {"true is true", L"-ischecknet=true", kBuiltIn, 1, true, L"", false, 0},
    {"an empty value empties the field", L"-downloadurl= -downloadtype", L"", 0, false, L"", false,
     0},
    {"the language index", L"-language=2", kBuiltIn, 1, false, L"", false, 2},
    {"a language that is no number", L"-language=zh", kBuiltIn, 1, false, L"", false, 0},
    {"keys are case-sensitive", L"-DownloadType=3 -INSNEW=true", kBuiltIn, 1, false, L"", false, 0},
    {"unknown options are ignored", L"-whatever=1 plain", kBuiltIn, 1, false, L"", false, 0},
    {"an unbalanced quote runs to the end", L"\"-instcmd=/a /b", kBuiltIn, 1, false, L"/a /b",
     false, 0},
    {"an out-of-range number is no number", L"-downloadtype=99999999999 -language=-99999999999",
     kBuiltIn, 0, false, L"", false, 0},
    {"an empty option name is ignored", L"- -= =", kBuiltIn, 1, false, L"", false, 0},
    {"backslashes before a quote", L"\"-instcmd=/D=C:\\Q\\\\\" -insnew=true", kBuiltIn, 1, false,
     L"/D=C:\\Q\\", true, 0},
};

// Fresh settings for each case; the quoted program path leads the command line, as it would in a
// real process.
TEST_F(Settings, CommandLineOptionsOverrideTheirFields) {
    for (const OptionCase& c : kOptionCases) {
        // Built from kExePath on a machine without a settings file, so fields not named in a case
        // keep their built-in values.
        InstallerSettings s(kExePath);
        s.ApplyCommandLine(L"\"C:\\setup\\quibex-setup.exe\" " + c.arguments);
        EXPECT_EQ(s.DownloadUrl, c.downloadUrl) << c.what;
        EXPECT_EQ(s.DownloadType, c.downloadType) << c.what;
        EXPECT_EQ(s.IsCheckNet, c.isCheckNet) << c.what;
        EXPECT_EQ(s.InstCmd, c.instCmd) << c.what;
        EXPECT_EQ(s.InsNew, c.insNew) << c.what;
        EXPECT_EQ(s.LanguageIndex, c.languageIndex) << c.what;
    }
}

// The file is read in the constructor and the command line applied afterwards, so options replace
// file values and the scale, not named as an option, keeps the file's 0.4.
TEST_F(Settings, TheCommandLineOverridesTheFile) {
    writeSettingsFile("[Install]\nDownloadType=3\nIsEnableAppAnalytics=true\nDownloadScale=0.4\n");
    InstallerSettings s(kExePath);
    EXPECT_EQ(s.DownloadType, 3);
    s.ApplyCommandLine(
        L"setup.exe -downloadtype=2 -isenableappanalytics=false -dlappnamesuffix=.x "
        L"-dlappversion=9");
    EXPECT_EQ(s.DownloadType, 2);
    EXPECT_FALSE(s.IsEnableAppAnalytics);
    EXPECT_DOUBLE_EQ(s.DownloadScale, 0.4) << "absent options leave their fields";
    EXPECT_EQ(s.DlAppNameSuffix, L".x");
    EXPECT_EQ(s.DlAppVersion, L"9");
}

// Values that would take the analytics folder out of its place: refused
// with a log line, whether from the file or from the command line.
struct SuffixCase {
    // The DlAppNameSuffix value to try.
    const char* value;
    // Whether it is taken; a refused value leaves the field unchanged.
    bool accepted;
};
// Plain text, the empty value and text with a blank are accepted; separators, "..", a drive colon,
// a lone dot, a device name and a pipe are refused.
const SuffixCase kSuffixCases[] = {
    {".dl", true},    {"", true},       {"-beta 2", true},  {"\\..\\..\\x", false},
    {"/../x", false}, {"..\\x", false}, {":stream", false}, {"\\C:\\x", false},
    {".", false},     {"\\NUL", false}, {"x|y", false},
};

// The debug output goes to a file, removed before each case so the refusal line found belongs to
// that case alone.
TEST_F(Settings, ASuffixThatIsNoPlainNameIsRefusedWithALogLine) {
    const auto log = sysroot() / "debug-output.txt";
    setEnv("QUIBEX_DEBUG_OUTPUT", log.string());
    for (const SuffixCase& c : kSuffixCases) {
        std::filesystem::remove(log);
        writeSettingsFile(std::string("[Install]\r\nDlAppNameSuffix=") + c.value + "\r\n");
        InstallerSettings s(kExePath);
        // The values are ASCII, so widening byte by byte gives the same text.
        const std::wstring wide(c.value, c.value + std::strlen(c.value));
        EXPECT_EQ(s.DlAppNameSuffix, c.accepted ? wide : std::wstring(L".downloader"))
            << "from the file: " << c.value;
        // A refused suffix from the file writes the refusal line and keeps the built-in
        // ".downloader".
        EXPECT_EQ(readFile(log).find("DlAppNameSuffix from the settings file refused") !=
                      std::string::npos,
                  !c.accepted)
            << c.value << "\n"
            << readFile(log);

        writeSettingsFile("[Install]\r\nDlAppNameSuffix=.file\r\n");
        InstallerSettings fromLine(kExePath);
        // The option is quoted so a value with a blank stays one argument; a refused value keeps
        // the file's ".file".
        fromLine.ApplyCommandLine(L"setup.exe \"-dlappnamesuffix=" + wide + L"\"");
        EXPECT_EQ(fromLine.DlAppNameSuffix, c.accepted ? wide : std::wstring(L".file"))
            << "from the command line: " << c.value;
    }
}

// An option and the scale it must give.
struct ScaleCase {
    const wchar_t* option;
    double scale;  // NaN: a quiet NaN
};

// Unlike the file, where an empty scale gives 0.0, an empty or missing value on the command line
// gives NaN, and " 0.9x" inside quotes still gives 0.9 from its leading digits.
const ScaleCase kScaleCases[] = {
    {L"-downloadscale=0.5", 0.5},       {L"-downloadscale=5e-1", 0.5},
    {L"\"-downloadscale= 0.9x\"", 0.9}, {L"-downloadscale=abc", std::nan("")},
    {L"-downloadscale=", std::nan("")}, {L"-downloadscale", std::nan("")},
};

TEST_F(Settings, AnUnreadableScaleOptionGivesNotANumber) {
    for (const ScaleCase& c : kScaleCases) {
        InstallerSettings s(kExePath);
        s.ApplyCommandLine(std::wstring(L"setup.exe ") + c.option);
        // NaN never compares equal, so those cases are checked with isnan.
        if (std::isnan(c.scale)) {
            EXPECT_TRUE(std::isnan(s.DownloadScale)) << s.DownloadScale;
        } else {
            EXPECT_DOUBLE_EQ(s.DownloadScale, c.scale);
        }
    }
}

// The download route on simulated systems; one machine per case.
struct RouteCase {
    // Simulated version, passed through QUIBEX_WINDOWS_VERSION.
    const char* windowsVersion;
    // "1" or "0", passed through QUIBEX_WOW64.
    const char* wow64;
    // The text ${ROUTE} must become on that system.
    const wchar_t* route;
};

// Each parameter gets a fresh machine, so the environment set for one system cannot carry over to
// the next.
class DownloadRoute : public quibex::test::FreshMachine,
                      public testing::WithParamInterface<RouteCase> {};

// ResolveRoute replaces every ${ROUTE}, leaves text without it alone and ignores the lower-case
// form; the same resolution applies both to the file's URL and to the command line's.
TEST_P(DownloadRoute, PlaceholderBecomesTheRouteForThisSystem) {
    setEnv("QUIBEX_WINDOWS_VERSION", std::string(GetParam().windowsVersion));
    setEnv("QUIBEX_WOW64", std::string(GetParam().wow64));
    const std::wstring route = GetParam().route;
    EXPECT_EQ(ResolveRoute(L"http://h/${ROUTE}/${ROUTE}.exe"),
              L"http://h/" + route + L"/" + route + L".exe");
    EXPECT_EQ(ResolveRoute(L"http://h/no/placeholder.exe"), L"http://h/no/placeholder.exe");
    EXPECT_EQ(ResolveRoute(L"http://h/${route}/"), L"http://h/${route}/") << "case-sensitive";

    writeFile(driveC() / "setup" / "KeltoInstallerConfig.ini",
              "[Install]\nDownloadUrl=http://f/${ROUTE}.exe\n");
    InstallerSettings s(kExePath);
    EXPECT_EQ(s.DownloadUrl, L"http://f/" + route + L".exe");
    s.ApplyCommandLine(L"setup.exe -downloadurl=http://c/${ROUTE}");
    EXPECT_EQ(s.DownloadUrl, L"http://c/" + route);
}

// Product 568 has no 64-bit package, so 64-bit Windows takes the plain route.
const RouteCase kRouteCases[] = {
    {"5.1.2600", "0", L"download_silent_xp"}, {"5.1.2600", "1", L"download_silent_xp"},
    {"5.2.3790", "1", L"download_silent"},    {"4.0.1381", "0", L"download_silent_xp"},
    {"6.1.7601", "0", L"download_silent"},    {"6.1.7601", "1", L"download_silent"},
    {"10.0.19045", "0", L"download_silent"},  {"10.0.19045", "1", L"download_silent"},
    {"10.0.22631", "0", L"download_silent"},  {"10.0.22631", "1", L"download_silent"},
    {"5.3.0", "0", L"download_silent_xp"},    {"5.0.2195", "0", L"download_silent"},
};

// Test parameter names may hold only letters, digits and underscores, so each dot becomes an
// underscore: "5.1.2600" with "0" gives Windows_5_1_2600_wow64_0.
std::string RouteCaseName(const testing::TestParamInfo<RouteCase>& param) {
    std::string name =
        std::string("Windows_") + param.param.windowsVersion + "_wow64_" + param.param.wow64;
    for (char& c : name) {
        c = c == '.' ? '_' : c;
    }
    return name;
}

// One test per row of kRouteCases, named by RouteCaseName.
INSTANTIATE_TEST_SUITE_P(Systems, DownloadRoute, testing::ValuesIn(kRouteCases), RouteCaseName);

}  // namespace
