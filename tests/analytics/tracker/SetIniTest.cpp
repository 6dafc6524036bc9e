// A Set.ini beside the executable names the identity file. This program runs
// from a folder of its own, so its Set.ini touches no other test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "FreshMachine.h"
#include "analytics/tracker/IdentityStore.h"
#include "analytics/tracker/Utf8Text.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace quibex::test {
using namespace kelto::usage;

namespace {

// Set.ini is written next to the test executable. TearDown deletes it so that it cannot affect
// later tests in this program.
class SetIniBesideTheProgram : public quibex::test::FreshMachine {
protected:
    void SetUp() override {
        FreshMachine::SetUp();
        exeFolder_ = platform::FolderPart(platform::ExecutablePath());
        setIni_ = exeFolder_ + L"\\Set.ini";
    }
    void TearDown() override {
        platform::DeleteFile(setIni_);
        FreshMachine::TearDown();
    }
    void WriteSetIni(const std::string& content) {
        ASSERT_TRUE(platform::WriteFileAtomically(setIni_, content));
    }

    std::wstring exeFolder_;
    std::wstring setIni_;
};

// "{data}" stands for the user's roaming application data folder, with
// backslashes; "{data/}" for the same with forward slashes.
struct SetIniCase {
    const char* content;
    const char* identityFile;      // "" : the default place
    const char* storageDirectory;  // "" : the default place
};
// Accepted names lie inside roaming AppData; forward slashes become backslashes, and the directory
// is the file's folder with a trailing backslash. Refused and fallen back to the default: a
// relative or empty name, a wrong section, a place outside the data folder, ".." that leaves it,
// device names, an alternate stream, and a name ending in a backslash.
const SetIniCase kCases[] = {
    {"[Install]\r\nKTUsageAnalyticsIni={data/}/KeltoData/Quibex/x.ini\r\n",
     "{data}\\KeltoData\\Quibex\\x.ini", "{data}\\KeltoData\\Quibex\\"},
    {"[Install]\r\nKTUsageAnalyticsIni={data}\\deep\\er\\KTUsageAnalytics.ini\r\n",
     "{data}\\deep\\er\\KTUsageAnalytics.ini", "{data}\\deep\\er\\"},
    {"[Install]\r\nKTUsageAnalyticsIni=plain.ini\r\n", "", ""},
    {"[Install]\r\nKTUsageAnalyticsIni=\r\n", "", ""},
    {"[Other]\r\nKTUsageAnalyticsIni=C:\\data\\x.ini\r\n", "", ""},
    // Outside the user's data folders, or leaving them: refused.
    {"[Install]\r\nKTUsageAnalyticsIni=C:/data/x.ini\r\n", "", ""},
    {"[Install]\r\nKTUsageAnalyticsIni=C:\\Windows\\System32\\x.ini\r\n", "", ""},
    {"[Install]\r\nKTUsageAnalyticsIni={data}\\..\\..\\x.ini\r\n", "", ""},
    {"[Install]\r\nKTUsageAnalyticsIni={data}\\KeltoData\\..\\..\\x.ini\r\n", "", ""},
    {"[Install]\r\nKTUsageAnalyticsIni={data}\\NUL\r\n", "", ""},
    {"[Install]\r\nKTUsageAnalyticsIni={data}\\com1.ini\r\n", "", ""},
    {"[Install]\r\nKTUsageAnalyticsIni={data}\\x.ini:stream\r\n", "", ""},
    {"[Install]\r\nKTUsageAnalyticsIni={data}\\\r\n", "", ""},
};

// Substitutes the data folder into a case's text. With data "C:\D", "{data/}/x" becomes "C:/D/x"
// and "{data}\x" becomes "C:\D\x". Each search restarts from the front, and a value never contains
// its mark, so the loop ends.
std::string Filled(std::string text, const std::string& data) {
    std::string forward = data;
    for (char& c : forward) {
        if (c == '\\') {
            c = '/';
        }
    }
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{data/}", forward},
                                      std::pair<std::string, std::string>{"{data}", data}}) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

TEST_F(SetIniBesideTheProgram, NamesTheIdentityFileInsideTheUsersDataFolders) {
    const std::string data =
        WideToAnsi(platform::GetSpecialFolder(platform::SpecialFolder::AppData));
    const std::string defaultDirectory =
        WideToAnsi(platform::GetSpecialFolder(platform::SpecialFolder::LocalAppData)) +
        "\\KTLocal\\App\\";
    // For every case, one Set.ini is written, the paths are worked out, and the expected file and
    // folder are compared. An empty expectation means the default place under
    // LocalAppData\KTLocal\App.
    for (const SetIniCase& c : kCases) {
        const std::string content = Filled(c.content, data);
        WriteSetIni(content);
        TrackerState state;
        DetermineIdentityPaths(state, "App");
        const std::string file = *c.identityFile ? Filled(c.identityFile, data)
                                                 : defaultDirectory + "App_KTSConfigure.ini";
        const std::string directory =
            *c.storageDirectory ? Filled(c.storageDirectory, data) : defaultDirectory;
        EXPECT_EQ(state.identityFilePath, file) << content;
        EXPECT_EQ(state.storageDirectory, directory) << content;
        // The directory is created even when the default place is used.
        EXPECT_TRUE(platform::DirectoryExists(AnsiToWide(directory))) << content;

        // LoadIdentity writes the identity file, so the file must now exist at the expected path.
        LoadIdentity(state, "http://127.0.0.1:9/sa?project=pc");
        EXPECT_TRUE(platform::FileExists(AnsiToWide(file))) << content;
    }
    // Refused names must not have caused a write at the place they named.
    EXPECT_FALSE(platform::FileExists(L"C:\\data\\x.ini")) << "nothing was written outside";
    EXPECT_FALSE(platform::FileExists(L"C:\\Windows\\System32\\x.ini"));
}

struct AppNameCase {
    const char* appName;
    bool used;  // false: no identity file, nothing created
};
// Plain names are accepted. Traversal, slashes, drive-relative names, device names and a trailing
// dot are refused.
const AppNameCase kAppNames[] = {
    {"Quibex.downloader", true},
    {"Quibex", true},
    {"Quibex\\..\\..\\x", false},
    {"..", false},
    {"Quibex/x", false},
    {"C:x", false},
    {"NUL", false},
    {"Quibex.", false},
};

TEST_F(SetIniBesideTheProgram, AnAppNameThatIsNoPlainNameMakesNoFiles) {
    const std::string base =
        WideToAnsi(platform::GetSpecialFolder(platform::SpecialFolder::LocalAppData)) +
        "\\KTLocal\\";
    for (const AppNameCase& c : kAppNames) {
        TrackerState state;
        DetermineIdentityPaths(state, c.appName);
        if (c.used) {
            EXPECT_EQ(state.storageDirectory, base + c.appName + "\\") << c.appName;
        } else {
            // A refused name leaves both paths empty. LoadIdentity still produces an identity,
            // just without a file.
            EXPECT_TRUE(state.identityFilePath.empty()) << c.appName;
            EXPECT_TRUE(state.storageDirectory.empty()) << c.appName;
            LoadIdentity(state, "http://127.0.0.1:9/sa?project=pc");
            EXPECT_FALSE(state.distinctId.empty()) << "the identity lives in memory";
        }
    }
    // Afterwards KTLocal may hold only the folders of the two accepted names, and nothing may have
    // been created next to it.
    std::vector<std::string> made;
    for (const auto& entry : platform::ListDirectory(AnsiToWide(base))
                                 .value_or(std::vector<platform::DirectoryEntry>{})) {
        made.push_back(WideToAnsi(entry.name));
    }
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"Quibex", "Quibex.downloader"}));
    EXPECT_FALSE(platform::DirectoryExists(
        platform::GetSpecialFolder(platform::SpecialFolder::LocalAppData) + L"\\x"));
}

}  // namespace
}  // namespace quibex::test
