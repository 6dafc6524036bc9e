// Folders made for this process alone, in temporary folders that others
// share or prepared.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "FreshMachine.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"

namespace {

namespace fs = std::filesystem;

// Prefix CreatePrivateDirectory is given throughout; the first test checks that every name it
// makes starts with the parent followed by this prefix.
constexpr wchar_t kPrefix[] = L"~KeltoTemp.92482B06FB471E17.";

// Uid used for folders that must belong to someone other than the test's user; a fixed uid stands
// in when the system has no "nobody" entry.
uid_t OtherUser() {
    const passwd* nobody = getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : 65534;
}

// lstat reports a symbolic link as itself rather than its target, which the link case below relies
// on. A failed call is recorded as a test failure, and the all-zero stat is returned.
struct stat StatOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Adds to FreshMachine a way to build host folders under driveC() with a chosen owner and mode,
// and to map C: paths back to the host.
class PrivateFolder : public quibex::test::FreshMachine {
protected:
    // A folder of drive C: with the given owner and mode.
    fs::path makeFolder(const char* name, uid_t owner, mode_t mode) {
        const fs::path host = driveC() / name;
        fs::create_directories(host);
        // A gid of -1 leaves the group as it is; only owner and mode matter to these tests.
        EXPECT_EQ(chown(host.c_str(), owner, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(chmod(host.c_str(), mode), 0);
        return host;
    }
    // A path ToHostPath cannot map becomes one that should not exist, so a later lstat fails the
    // test instead of the code reading an empty optional.
    static fs::path Host(const std::wstring& windowsPath) {
        return platform::ToHostPath(windowsPath).value_or("/nonexistent");
    }
};

TEST_F(PrivateFolder, IsNewOwnedByTheUserAndClosedToOthers) {
    // The parent is the user's own and writable by nobody else, so it passes the parent checks.
    makeFolder("Temp", geteuid(), 0755);
    std::set<std::wstring> made;
    // Three calls in a row: the set at the end must hold three distinct paths.
    for (int i = 0; i < 3; ++i) {
        auto folder = platform::CreatePrivateDirectory(L"C:\\Temp\\", kPrefix);
        ASSERT_TRUE(folder.has_value()) << "error " << platform::LastError();
        // rfind with position 0 only matches at the start, so this is a starts-with check.
        EXPECT_EQ(folder->rfind(std::wstring(L"C:\\Temp\\") + kPrefix, 0), 0u);
        const struct stat info = StatOf(Host(*folder));
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, geteuid());
        // All permission bits, setuid, setgid and sticky included, must be exactly 0700.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_TRUE(platform::IsPrivateDirectory(*folder));
        made.insert(*folder);
    }
    EXPECT_EQ(made.size(), 3u) << "every call makes a folder of its own";
}

TEST_F(PrivateFolder, NeverTakesAFolderSomeoneElsePrepared) {
    // Another user made the installer's old fixed folder, open to everyone,
    // and one under a name with the prefix.
    const fs::path shared = makeFolder("Shared", 0, 01777);
    // A folder with the bare prefix name and one with the prefix plus a sixteen-zero suffix, both
    // owned by another user and open to all; the call must make a new folder rather than reuse
    // either.
    makeFolder("Shared/~KeltoTemp.92482B06FB471E17", OtherUser(), 0777);
    makeFolder("Shared/~KeltoTemp.92482B06FB471E17.0000000000000000", OtherUser(), 0777);
    // The parent is given here without a trailing backslash, unlike the first test.
    auto folder = platform::CreatePrivateDirectory(L"C:\\Shared", kPrefix);
    ASSERT_TRUE(folder.has_value()) << "error " << platform::LastError();
    EXPECT_EQ(StatOf(Host(*folder)).st_uid, geteuid());
    EXPECT_NE(Host(*folder), shared / "~KeltoTemp.92482B06FB471E17");
    // A folder of another user with mode 0777 never counts as private, whatever its name.
    EXPECT_FALSE(platform::IsPrivateDirectory(L"C:\\Shared\\~KeltoTemp.92482B06FB471E17"));
}

TEST_F(PrivateFolder, IsRefusedWhereOthersCouldSwapIt) {
    struct ParentCase {
        const char* what;
        const char* name;
        bool otherOwner;
        mode_t mode;
        bool usable;
    };
    // Usable parents belong to the user and are not writable by group or others unless sticky;
    // group or world writable without sticky, or any folder of another user, even a sticky one, is
    // refused.
    const ParentCase kCases[] = {
        {"the user's own folder", "Own", false, 0700, true},
        {"a shared folder whose entries only their owners remove", "Sticky", false, 01777, true},
        {"a folder everyone may write", "Open", false, 0777, false},
        {"a folder the group may write", "Group", false, 0770, false},
        {"another user's folder", "Theirs", true, 0755, false},
        {"another user's shared folder", "TheirsSticky", true, 01777, false},
    };
    for (const ParentCase& c : kCases) {
        const uid_t owner = c.otherOwner ? OtherUser() : geteuid();
        makeFolder(c.name, owner, c.mode);
        // The ASCII name is widened one char at a time.
        const std::wstring parent = L"C:\\" + std::wstring(c.name, c.name + strlen(c.name));
        auto folder = platform::CreatePrivateDirectory(parent, kPrefix);
        EXPECT_EQ(folder.has_value(), c.usable) << c.what;
        if (!c.usable) {
            // A refusal reports access denied and leaves the parent empty, so the parent is
            // checked before anything is created in it.
            EXPECT_EQ(platform::LastError(), platform::kErrorAccessDenied) << c.what;
            EXPECT_TRUE(fs::is_empty(driveC() / c.name)) << c.what << ": nothing made there";
        }
    }
}

// Each case makes a fresh private folder, confirms it, changes it on the host, and expects
// IsPrivateDirectory to notice.
TEST_F(PrivateFolder, StopsCountingAsPrivateWhenItChanges) {
    makeFolder("Temp", geteuid(), 0755);
    struct ChangeCase {
        const char* what;
        void (*change)(const fs::path& folder);
    };
    const ChangeCase kCases[] = {
        {"opened to others", [](const fs::path& f) { chmod(f.c_str(), 0777); }},
        {"opened to the group", [](const fs::path& f) { chmod(f.c_str(), 0750); }},
        {"given to another user",
         [](const fs::path& f) { EXPECT_EQ(chown(f.c_str(), OtherUser(), gid_t(-1)), 0); }},
        {"replaced by a link to a private folder",
         [](const fs::path& f) {
             // The real folder stays private and owned by the user; only the path now is a link to
             // it, so the check must not follow links.
             const fs::path real = f.string() + ".real";
             fs::rename(f, real);
             fs::create_directory_symlink(real, f);
         }},
        {"replaced by a file",
         [](const fs::path& f) {
             // fopen with "w" puts a regular file at the same path once the folder is gone.
             fs::remove(f);
             std::FILE* file = std::fopen(f.c_str(), "w");
             std::fclose(file);
         }},
    };
    for (const ChangeCase& c : kCases) {
        auto folder = platform::CreatePrivateDirectory(L"C:\\Temp", kPrefix);
        ASSERT_TRUE(folder.has_value());
        ASSERT_TRUE(platform::IsPrivateDirectory(*folder));
        c.change(Host(*folder));
        EXPECT_FALSE(platform::IsPrivateDirectory(*folder)) << c.what;
    }
}

}  // namespace
