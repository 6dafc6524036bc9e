// The storage directory and identity file on a fresh machine: first and
// later runs, a changed collector, the login flag's spelling.
#include <gtest/gtest.h>

#include <regex>

#include "FreshMachine.h"
#include "analytics/tracker/IdentityStore.h"
#include "analytics/tracker/Utf8Text.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

namespace quibex::test {
using namespace kelto::usage;

namespace {

using quibex::test::FreshMachine;

// The application name is used twice in the expected paths: once as the folder under KTLocal and
// once as the prefix of the ini file name. That gives
// LocalAppData\KTLocal\Quibex.downloader\Quibex.downloader_KTSConfigure.ini.
constexpr const char* kApp = "Quibex.downloader";
// The two collectors differ only in their port. LoadIdentity compares the stored URL as a whole,
// so this one difference is enough to count as a changed collector.
constexpr const char* kCollectorA = "http://127.0.0.1:9/sa?project=pc";
constexpr const char* kCollectorB = "http://127.0.0.1:10/sa?project=pc";
// Upper-case hex grouped 8-4-4-4-12, the form GuidText produces. Lower-case output would fail this
// match.
const std::regex kGuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

// Every test starts on a FreshMachine, so the first Load in a test always finds no identity file.
class IdentityFile : public FreshMachine {
protected:
    // Each call builds a new TrackerState, so a later Load sees only what the file holds, as a
    // restarted program would. DetermineIdentityPaths must run first because LoadIdentity works on
    // the path it sets.
    std::unique_ptr<TrackerState> Load(const char* collector) {
        auto state = std::make_unique<TrackerState>();
        DetermineIdentityPaths(*state, kApp);
        LoadIdentity(*state, collector);
        return state;
    }

    // Reads the ini directly, bypassing the tracker, with an empty default. A key that is absent
    // therefore reads as "".
    std::string Read(const char* section, const char* key, const TrackerState& state) {
        return WideToAnsi(platform::GetProfileString(AnsiToWide(section), AnsiToWide(key), L"",
                                                     AnsiToWide(state.identityFilePath)));
    }

    // Edits the file behind the tracker's back, to stand for values left by hand or by an earlier
    // run.
    void Write(const char* section, const char* key, const char* value, const TrackerState& state) {
        platform::WriteProfileString(AnsiToWide(section).c_str(), AnsiToWide(key).c_str(),
                                     AnsiToWide(value).c_str(), AnsiToWide(state.identityFilePath));
    }
};

// The odd wording "SecondGuid" in this test's name is kept as it stands; the checks below only
// require one upper-case GUID stored as both the distinct and the primary id.
TEST_F(IdentityFile, FirstRunCreatesTheFolderAndStoresTheSecondGuidAsBothIds) {
    const auto stateOwner = Load(kCollectorA);
    const TrackerState& state = *stateOwner;
    const std::string localAppData =
        WideToAnsi(platform::GetSpecialFolder(platform::SpecialFolder::LocalAppData));
    // The directory ends in a backslash, so the identity file path on the next line is a plain
    // concatenation.
    EXPECT_EQ(state.storageDirectory, localAppData + "\\KTLocal\\" + kApp + "\\");
    EXPECT_EQ(state.identityFilePath, state.storageDirectory + kApp + "_KTSConfigure.ini");
    EXPECT_TRUE(platform::DirectoryExists(AnsiToWide(state.storageDirectory)));

    EXPECT_TRUE(std::regex_match(state.distinctId, kGuid)) << state.distinctId;
    EXPECT_EQ(state.primaryDistinctId, state.distinctId);
    EXPECT_EQ(Read("Base", "DistinctId", state), state.distinctId);
    EXPECT_EQ(Read("Base", "PrimaryDistinctId", state), state.distinctId);
    // A new identity is stored as not logged in, spelled "NG", with a VIP level of "0".
    EXPECT_EQ(Read("Base", "isLogined", state), "NG");
    EXPECT_EQ(Read("Base", "URL", state), kCollectorA);
    EXPECT_EQ(Read("Base", "UserVipLevel", state), "0");
    EXPECT_FALSE(state.loggedIn);
}

TEST_F(IdentityFile, SecondRunWithTheSameCollectorKeepsTheIdentity) {
    const auto firstOwner = Load(kCollectorA);
    const TrackerState& first = *firstOwner;
    const auto secondOwner = Load(kCollectorA);
    const TrackerState& second = *secondOwner;
    // The second Load finds the file written by the first and reuses both ids instead of drawing
    // new ones.
    EXPECT_EQ(second.distinctId, first.distinctId);
    EXPECT_EQ(second.primaryDistinctId, first.primaryDistinctId);
}

TEST_F(IdentityFile, AnotherCollectorLogsOutAndFallsBackToThePrimaryId) {
    const auto firstOwner = Load(kCollectorA);
    TrackerState& first = *firstOwner;
    // This simulates a login in memory. Nothing reaches the file until SaveIdentity runs.
    first.userId = "user-42";
    first.distinctId = "user-42";
    first.loggedIn = true;
    first.vipLevel = 1;
    SaveIdentity(first);

    const auto sameCollectorOwner = Load(kCollectorA);
    const TrackerState& sameCollector = *sameCollectorOwner;
    EXPECT_TRUE(sameCollector.loggedIn);
    EXPECT_EQ(sameCollector.userId, "user-42");
    EXPECT_EQ(sameCollector.distinctId, "user-42");
    EXPECT_EQ(sameCollector.vipLevel, 1);

    // The stored URL differs from collector B, so the login is dropped and the user id cleared.
    // The distinct id falls back to the primary id. The file is rewritten with the new URL and
    // "NG".
    const auto movedOwner = Load(kCollectorB);
    const TrackerState& moved = *movedOwner;
    EXPECT_FALSE(moved.loggedIn);
    EXPECT_EQ(moved.userId, "");
    EXPECT_EQ(moved.distinctId, first.primaryDistinctId);
    EXPECT_EQ(Read("Base", "URL", moved), kCollectorB);
    EXPECT_EQ(Read("Base", "isLogined", moved), "NG");
    EXPECT_EQ(Read("Base", "DistinctId", moved), first.primaryDistinctId);
}

struct LongIdentityCase {
    const char* what;
    std::string collector;
    std::string userId;
};

TEST_F(IdentityFile, LongCollectorUrlsAndUserIdsSurviveARestart) {
    const std::string longCollector =
        "http://127.0.0.1:9/sa?project=pc&token=" + std::string(160, 'a');
    // One case stresses the stored collector URL, the other the stored user id. Both must come
    // back unchanged after a reload.
    const LongIdentityCase kCases[] = {
        {"a collector URL of 200 bytes", longCollector, "user-7"},
        {"a user id of 255 bytes", kCollectorA, std::string(255, 'u')},
    };
    for (const LongIdentityCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const auto firstOwner = Load(c.collector.c_str());
        TrackerState& first = *firstOwner;
        first.userId = c.userId;
        first.distinctId = c.userId;
        first.loggedIn = true;
        SaveIdentity(first);

        const auto nextOwner = Load(c.collector.c_str());
        const TrackerState& next = *nextOwner;
        EXPECT_TRUE(next.loggedIn) << "the same collector keeps the login";
        EXPECT_EQ(next.userId, c.userId);
        EXPECT_EQ(next.distinctId, c.userId);
        // The stored URL has to round-trip exactly. If it were shortened, the next Load would see
        // a different collector and log the user out.
        EXPECT_EQ(next.storedCollectorUrl, c.collector);
    }

    const auto stateOwner = Load(kCollectorA);
    // A 300-byte id written straight into the file. On the next Load only the first 255 bytes are
    // kept.
    Write("Base", "DistinctId", std::string(300, 'd').c_str(), *stateOwner);
    EXPECT_EQ(Load(kCollectorA)->distinctId, std::string(255, 'd'))
        << "a stored id too long for the analytics library reads as its first 255 bytes";
}

TEST_F(IdentityFile, LoginFlagCountsOnlyWhenSpelledInUpperCase) {
    const struct {
        const char* stored;
        bool loggedIn;
    } cases[] = {{"OK", true}, {"ok", false}, {"Ok", false}, {"NG", false}, {"", false}};
    for (const auto& c : cases) {
        const auto stateOwner = Load(kCollectorA);
        TrackerState& state = *stateOwner;
        // A user id is present in every case, so the flag alone decides the outcome.
        Write("Base", "UserId", "user-7", state);
        Write("Base", "isLogined", c.stored, state);
        EXPECT_EQ(Load(kCollectorA)->loggedIn, c.loggedIn) << "isLogined=" << c.stored;
    }
}

TEST_F(IdentityFile, ApplicationEntriesAndCachedLocationUseTheirSections) {
    const auto stateOwner = Load(kCollectorA);
    TrackerState& state = *stateOwner;
    // Application entries go to the UninstallInfo section, not Base.
    WriteApplicationEntries(state, "quibex-setup", kApp, "1.7.9");
    EXPECT_EQ(Read("UninstallInfo", "AppStore", state), "quibex-setup");
    EXPECT_EQ(Read("UninstallInfo", "AppName", state), kApp);
    EXPECT_EQ(Read("UninstallInfo", "AppVersion", state), "1.7.9");

    const LocationInfo location{"203.0.113.9", "CN", "CN", "ZJ", "HZ"};
    // Passing a location makes SaveIdentity write the Local section as well.
    SaveIdentity(state, &location);
    EXPECT_EQ(Read("Local", "AssistIP", state), "203.0.113.9");
    const auto laterOwner = Load(kCollectorA);
    TrackerState& later = *laterOwner;
    // Load by itself is not relied on to fill the location, so the cached values are read
    // explicitly here.
    ReadCachedLocation(later);
    EXPECT_EQ(later.location.ip, "203.0.113.9");
    EXPECT_EQ(later.location.countryCode, "CN");
    EXPECT_EQ(later.location.province, "ZJ");
    EXPECT_EQ(later.location.city, "HZ");
}

TEST_F(IdentityFile, OldSystemsKeepTheIdentityInTheCommonDocuments) {
    // 6.0.6002 is the Vista row of the version table. On such a system the storage moves from
    // LocalAppData to the common documents folder.
    setEnv("QUIBEX_WINDOWS_VERSION", "6.0.6002");
    const auto stateOwner = Load(kCollectorA);
    const TrackerState& state = *stateOwner;
    const std::string documents =
        WideToAnsi(platform::GetSpecialFolder(platform::SpecialFolder::CommonDocuments));
    EXPECT_EQ(state.storageDirectory, documents + "\\KTLocal\\" + kApp + "\\");
    EXPECT_TRUE(platform::DirectoryExists(AnsiToWide(state.storageDirectory)));
}

TEST_F(IdentityFile, DirectoryLevelsAreCreatedFromTheFirst) {
    // Each level is created from the drive downward. A trailing backslash is accepted.
    EXPECT_TRUE(CreateDirectoryLevels("C:\\one\\two\\three\\"));
    EXPECT_TRUE(platform::DirectoryExists(L"C:\\one\\two\\three"));
    // A path that already exists counts as success.
    EXPECT_TRUE(CreateDirectoryLevels("C:\\one\\two"));  // existing: nothing to do
    writeFile(driveC() / "file", "x");
    // A file named "file" at the root stands where a folder is needed, so the call fails.
    EXPECT_FALSE(CreateDirectoryLevels("C:\\file\\below")) << "a file blocks the level";
    EXPECT_FALSE(CreateDirectoryLevels("Q:\\nowhere")) << "an unknown drive";
}

}  // namespace
}  // namespace quibex::test
