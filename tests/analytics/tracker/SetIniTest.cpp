// A Set.ini beside the executable names the identity file. This program runs
// from a folder of its own, so its Set.ini touches no other test.
#include <gtest/gtest.h>

#include "FreshMachine.h"
#include "analytics/tracker/IdentityStore.h"
#include "analytics/tracker/Utf8Text.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace quibex::test {
using namespace kelto::usage;

namespace {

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

struct SetIniCase {
    const char* content;
    const char* identityFile;      // "" : the default place
    const char* storageDirectory;  // "" : the default place
};
const SetIniCase kCases[] = {
    {"[Install]\r\nKTUsageAnalyticsIni=C:/data/x.ini\r\n", "C:\\data\\x.ini", "C:\\data\\"},
    {"[Install]\r\nKTUsageAnalyticsIni=C:\\deep\\er\\KTUsageAnalytics.ini\r\n",
     "C:\\deep\\er\\KTUsageAnalytics.ini", "C:\\deep\\er\\"},
    {"[Install]\r\nKTUsageAnalyticsIni=plain.ini\r\n", "", ""},
    {"[Install]\r\nKTUsageAnalyticsIni=\r\n", "", ""},
    {"[Other]\r\nKTUsageAnalyticsIni=C:\\data\\x.ini\r\n", "", ""},
};

TEST_F(SetIniBesideTheProgram, NamesTheIdentityFileWithEitherSlash) {
    const std::string defaultDirectory =
        WideToAnsi(platform::GetSpecialFolder(platform::SpecialFolder::LocalAppData)) +
        "\\KTLocal\\App\\";
    for (const SetIniCase& c : kCases) {
        WriteSetIni(c.content);
        TrackerState state;
        DetermineIdentityPaths(state, "App");
        const std::string file =
            *c.identityFile ? c.identityFile : defaultDirectory + "App_KTSConfigure.ini";
        const std::string directory = *c.storageDirectory ? c.storageDirectory : defaultDirectory;
        EXPECT_EQ(state.identityFilePath, file) << c.content;
        EXPECT_EQ(state.storageDirectory, directory) << c.content;
        EXPECT_TRUE(platform::DirectoryExists(AnsiToWide(directory))) << c.content;

        LoadIdentity(state, "http://127.0.0.1:9/sa?project=pc");
        EXPECT_TRUE(platform::FileExists(AnsiToWide(file))) << c.content;
    }
}

}  // namespace
}  // namespace quibex::test
