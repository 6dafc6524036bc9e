/*
 * Checks how Windows paths map into the fresh machine's system root and back. Each drive letter is
 * a drive_ folder under the root, and Z: is the host's own root. Further cases cover refusals and
 * their error codes, matching existing names regardless of case, the folders laid out on first
 * use, special and temporary folders, short names, the executable's path and free disk space.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "FreshMachine.h"
#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

class PathsTest : public quibex::test::FreshMachine {
protected:
    // The system root as a host path string, the base of most expected results.
    std::string root() const { return sysroot().string(); }
};

TEST_F(PathsTest, MapsDrivesIntoTheSystemRootAndTheHost) {
    fs::create_directories(sysroot() / "drive_d");
    struct MapCase {
        std::wstring windows;
        std::string host;  // relative to the system root unless it starts with "/"
    };
    // "." and ".." are resolved, and ".." cannot climb above a drive's root. Trailing dots and
    // spaces are dropped from a name, and D: exists only because its folder was created above.
    const MapCase kCases[] = {
        {L"C:\\Windows\\System32", "drive_c/Windows/System32"},
        {L"c:/Windows/System32/", "drive_c/Windows/System32"},
        {L"C:", "drive_c"},
        {L"C:\\", "drive_c"},
        {L"C:\\a\\.\\b\\..\\c", "drive_c/a/c"},
        {L"C:\\..\\..\\x", "drive_c/x"},
        {L"C:\\name. \\file.txt", "drive_c/name/file.txt"},
        {L"D:\\data", "drive_d/data"},
        {L"Z:\\usr\\bin", "/usr/bin"},
        {L"Z:\\", "/"},
    };
    for (const auto& c : kCases) {
        // A host value starting with '/' is absolute; any other value is joined to the system
        // root.
        const std::string expected = c.host.front() == '/' ? c.host : root() + "/" + c.host;
        EXPECT_EQ(platform::ToHostPath(c.windows), expected) << fs::path(c.windows).string();
    }
}

TEST_F(PathsTest, RefusesPathsThatNameNoPlaceOnTheMachine) {
    struct RefusedCase {
        std::wstring windows;
        uint32_t error;
    };
    // Relative paths, rooted paths without a drive, drive-relative paths and drives with no folder
    // all give path-not-found. A '|' or a colon past the drive letter gives invalid-name.
    const RefusedCase kCases[] = {
        {L"relative\\path", platform::kErrorPathNotFound},
        {L"\\rooted", platform::kErrorPathNotFound},
        {L"Q:\\no-such-drive", platform::kErrorPathNotFound},
        {L"C:relative", platform::kErrorPathNotFound},
        {L"C:\\bad|name", platform::kErrorInvalidName},
        {L"C:\\a\\b:c", platform::kErrorInvalidName},
        {L"C:\\" + std::wstring(257, L'x'), platform::kErrorFilenameTooLong},
        {L"", platform::kErrorPathNotFound},
    };
    for (const auto& c : kCases) {
        EXPECT_FALSE(platform::ToHostPath(c.windows).has_value()) << fs::path(c.windows).string();
        EXPECT_EQ(platform::LastError(), c.error) << fs::path(c.windows).string();
    }
    // 259 characters is the longest path Windows takes.
    EXPECT_TRUE(platform::ToHostPath(L"C:\\" + std::wstring(256, L'x')).has_value());
}

TEST_F(PathsTest, MatchesExistingNamesWithoutRegardToCase) {
    fs::create_directories(driveC() / "Program Files (x86)" / "Quibex");
    writeFile(driveC() / "Program Files (x86)" / "Quibex" / "Set.INI", "x");
    // Each existing component takes the spelling found on disk.
    EXPECT_EQ(platform::ToHostPath(L"c:\\PROGRAM FILES (X86)\\quibex\\set.ini"),
              root() + "/drive_c/Program Files (x86)/Quibex/Set.INI");
    // A new name below an existing folder keeps its own spelling.
    EXPECT_EQ(platform::ToHostPath(L"C:\\program files (x86)\\QUIBEX\\New\\Child.txt"),
              root() + "/drive_c/Program Files (x86)/Quibex/New/Child.txt");
}

TEST_F(PathsTest, TurnsHostPathsIntoWindowsPaths) {
    struct BackCase {
        std::string host;
        std::wstring windows;
    };
    fs::create_directories(sysroot() / "drive_e");
    const BackCase kCases[] = {
        {root() + "/drive_c/Users", L"C:\\Users"},
        {root() + "/drive_c", L"C:\\"},
        {root() + "/drive_e/x/y", L"E:\\x\\y"},
        {"/usr/lib/", L"Z:\\usr\\lib"},
        {"/", L"Z:\\"},
        {root() + "/drive_cx", L"Z:" + fs::path(root() + "/drive_cx").wstring()},
    };
    for (const auto& c : kCases) {
        std::wstring expected = c.windows;
        // Expected values built from host paths contain '/', so slashes become backslashes before
        // comparing.
        for (auto& ch : expected) {
            if (ch == L'/') {
                ch = L'\\';
            }
        }
        EXPECT_EQ(platform::FromHostPath(c.host), expected) << c.host;
    }
}

TEST_F(PathsTest, SystemRootIsLaidOutOnFirstUse) {
    EXPECT_EQ(platform::SystemRootHostPath(), root());
    // The user name is the last component of the profile folder.
    const std::string user = [] {
        auto profile = platform::GetSpecialFolder(platform::SpecialFolder::Profile);
        return fs::path(platform::FileNamePart(profile)).string();
    }();
    for (const char* folder : {"drive_c/Windows/System32", "drive_c/Program Files",
                               "drive_c/Program Files (x86)", "drive_c/Users/Public/Documents"}) {
        EXPECT_TRUE(fs::is_directory(sysroot() / folder)) << folder;
    }
    for (const char* folder : {"AppData/Roaming", "AppData/Local/Temp"}) {
        EXPECT_TRUE(fs::is_directory(driveC() / "Users" / user / folder)) << folder;
    }
}

TEST_F(PathsTest, DefaultSystemRootIsUnderTheUsersDataFolder) {
    const fs::path data = sysroot() / "xdg";
    // With QUIBEX_SYSROOT unset, the root goes under XDG_DATA_HOME and is laid out there as well.
    setEnv("QUIBEX_SYSROOT", std::nullopt);
    setEnv("XDG_DATA_HOME", data.string());
    EXPECT_EQ(platform::SystemRootHostPath(), (data / "quibex" / "sysroot").string());
    EXPECT_TRUE(fs::is_directory(data / "quibex" / "sysroot" / "drive_c" / "Windows" / "System32"));
}

TEST_F(PathsTest, KnowsTheFoldersOfTheMachine) {
    const std::wstring profile = platform::GetSpecialFolder(platform::SpecialFolder::Profile);
    ASSERT_TRUE(profile.starts_with(L"C:\\Users\\"));
    struct FolderCase {
        platform::SpecialFolder folder;
        std::wstring expected;
    };
    const FolderCase kCases[] = {
        {platform::SpecialFolder::AppData, profile + L"\\AppData\\Roaming"},
        {platform::SpecialFolder::LocalAppData, profile + L"\\AppData\\Local"},
        {platform::SpecialFolder::ProgramFilesX86, L"C:\\Program Files (x86)"},
        {platform::SpecialFolder::ProgramFiles, L"C:\\Program Files (x86)"},
        {platform::SpecialFolder::CommonDocuments, L"C:\\Users\\Public\\Documents"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(platform::GetSpecialFolder(c.folder), c.expected);
        // Each folder must also exist on the host, so ToHostPath is expected to succeed here.
        EXPECT_TRUE(fs::is_directory(*platform::ToHostPath(c.expected)));
    }
    EXPECT_EQ(platform::SystemDirectory(), L"C:\\Windows\\System32");
    // The temporary folder ends with a backslash.
    EXPECT_EQ(platform::TempDirectory(), profile + L"\\AppData\\Local\\Temp\\");

    // A 32-bit Windows has one program files folder.
    setEnv("QUIBEX_WOW64", "0");
    EXPECT_EQ(platform::GetSpecialFolder(platform::SpecialFolder::ProgramFilesX86),
              L"C:\\Program Files");
}

TEST_F(PathsTest, TemporaryFolderFollowsTheEnvironment) {
    setEnv("TMP", "C:\\Tmp");
    EXPECT_EQ(platform::TempDirectory(), L"C:\\Tmp\\");
    setEnv("TMP", "/var/tmp");
    // A host path in TMP comes back through Z:.
    EXPECT_EQ(platform::TempDirectory(), L"Z:\\var\\tmp\\") << "a host folder";
    // Without TMP, TEMP names the folder.
    ASSERT_TRUE(platform::SetEnvironmentVariable(L"TMP", nullptr));
    setEnv("TEMP", "C:\\Temp");
    EXPECT_EQ(platform::TempDirectory(), L"C:\\Temp\\");
}

TEST_F(PathsTest, ShortNamesAreTheLongOnes) {
    const std::wstring local = platform::GetSpecialFolder(platform::SpecialFolder::LocalAppData);
    // A long path that exists comes back unchanged, and a missing one gives an empty string with
    // file-not-found.
    EXPECT_EQ(platform::ShortPathName(local), local);
    EXPECT_EQ(platform::ShortPathName(local + L"\\missing"), L"");
    EXPECT_EQ(platform::LastError(), platform::kErrorFileNotFound);
}

TEST_F(PathsTest, ExecutablePathIsThisProgram) {
    const std::wstring path = platform::ExecutablePath();
    EXPECT_EQ(platform::FileNamePart(path), L"platform_paths_test");
    // The Windows path maps back to the host file that /proc/self/exe points at.
    EXPECT_EQ(platform::ToHostPath(path), fs::read_symlink("/proc/self/exe").string());
}

TEST_F(PathsTest, ReportsFreeSpaceOfTheDrive) {
    // A bare drive, a drive root and a folder on the drive all give the drive's figures.
    for (const wchar_t* drive : {L"C:", L"C:\\", L"C:\\Windows"}) {
        auto space = platform::GetDiskFreeSpace(drive);
        ASSERT_TRUE(space.has_value()) << fs::path(drive).string();
        EXPECT_GT(space->totalBytes, 0u);
        EXPECT_LE(space->availableToCaller, space->totalBytes);
        EXPECT_LE(space->totalFreeBytes, space->totalBytes);
    }
    EXPECT_FALSE(platform::GetDiskFreeSpace(L"C:\\missing\\folder").has_value());
    EXPECT_EQ(platform::LastError(), platform::kErrorPathNotFound);
    // A drive with no folder in the system root has no free space figures.
    EXPECT_FALSE(platform::GetDiskFreeSpace(L"Q:").has_value());

    // QUIBEX_DISK_FREE overrides the figures with a byte count for both the caller's share and the
    // total free.
    setEnv("QUIBEX_DISK_FREE", "1000");
    auto full = platform::GetDiskFreeSpace(L"C:");
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->availableToCaller, 1000u);
    EXPECT_EQ(full->totalFreeBytes, 1000u);
}

}  // namespace
