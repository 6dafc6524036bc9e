// Folders and file digests on the emulated machine.

#include <gtest/gtest.h>
#include "Md5.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "FreshMachine.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/Text.h"
#include "utils/Folders.h"
#include "utils/Text.h"

namespace {

namespace fs = std::filesystem;

// The user "nobody" stands for another user of the machine.
constexpr uid_t kNobody = 65534;

class Folders : public quibex::test::FreshMachine {};

TEST_F(Folders, CreatesEveryMissingLevel) {
    EXPECT_TRUE(Utils::CreateDirectoryTree(L"C:\\Quibex\\deep\\er\\folder"));
    EXPECT_TRUE(fs::is_directory(driveC() / "Quibex" / "deep" / "er" / "folder"));
}

// The empty part after the trailing backslash is not treated as a level to create, and the call
// still succeeds.
TEST_F(Folders, TrailingBackslashNeedsNoLastPart) {
    EXPECT_TRUE(Utils::CreateDirectoryTree(L"C:\\One\\Two\\"));
    EXPECT_TRUE(fs::is_directory(driveC() / "One" / "Two"));
}

TEST_F(Folders, ExistingFolderIsTrueAndUntouched) {
    fs::create_directories(driveC() / "Existing" / "Inner");
    writeFile(driveC() / "Existing" / "Inner" / "keep.txt", "kept");
    // Making a tree that already exists succeeds and leaves the files inside it alone.
    EXPECT_TRUE(Utils::CreateDirectoryTree(L"C:\\Existing\\Inner"));
    EXPECT_EQ(readFile(driveC() / "Existing" / "Inner" / "keep.txt"), "kept");
}

TEST_F(Folders, ExistingFolderMatchesWithoutRegardToCase) {
    fs::create_directories(driveC() / "Quibex");
    // Levels are matched to existing folders without regard to case, so Sub is made inside the
    // existing Quibex rather than in a second folder spelled QUIBEX.
    EXPECT_TRUE(Utils::CreateDirectoryTree(L"C:\\QUIBEX\\Sub"));
    EXPECT_TRUE(fs::is_directory(driveC() / "Quibex" / "Sub"));
    EXPECT_FALSE(fs::exists(driveC() / "QUIBEX"));
}

struct LengthCase {
    size_t length;
    bool created;
};

// Paths of more than 260 characters are refused; 260 passes that check, but
// the file system takes no more than MAX_PATH with the terminating zero.
const LengthCase kLengthCases[] = {{200, true},  {259, true},  {260, false},
                                   {261, false}, {400, false}, {40000, false}};

TEST_F(Folders, PathsLongerThanTwoHundredSixtyCharactersAreRefused) {
    for (const LengthCase& c : kLengthCases) {
        // Worked example for 200: the loop stops at 198 characters ("C:\a" plus 97 "\b"), then
        // resize appends "cc", so the last level reads "bcc". Larger lengths only add levels; no
        // level is longer than three characters.
        std::wstring path = L"C:\\a";
        while (path.size() + 2 < c.length) {
            path += L"\\b";
        }
        path.resize(c.length, L'c');
        ASSERT_EQ(path.size(), c.length);
        EXPECT_EQ(Utils::CreateDirectoryTree(path), c.created)
            << "for " << c.length << " characters";
    }
}

TEST_F(Folders, TwoHundredSixtyOneCharactersCreateNothing) {
    // "C:\Quibex\" is 10 characters, so 251 more make 261; because even C:\Quibex is absent
    // afterwards, the length is refused before any level is made.
    const std::wstring path = L"C:\\Quibex\\" + std::wstring(251, L'x');
    ASSERT_EQ(path.size(), 261u);
    EXPECT_FALSE(Utils::CreateDirectoryTree(path));
    EXPECT_FALSE(fs::exists(driveC() / "Quibex"));
}

TEST_F(Folders, AFileInTheWayIsAFailure) {
    writeFile(driveC() / "Blocked", "a file, not a folder");
    // A path that runs through the file and the path of the file itself both give false.
    EXPECT_FALSE(Utils::CreateDirectoryTree(L"C:\\Blocked\\Sub"));
    EXPECT_FALSE(Utils::CreateDirectoryTree(L"C:\\Blocked"));
}

TEST_F(Folders, OnlyBackslashSeparatesLevels) {
    // "C:\a/b" is one level whose parent "C:\a" does not exist.
    EXPECT_FALSE(Utils::CreateDirectoryTree(L"C:\\a/b\\c"));
    // No folder "a" appears, so the slash was not taken as a separator.
    EXPECT_FALSE(fs::exists(driveC() / "a"));
}

TEST_F(Folders, UnknownDriveAndEmptyPathFail) {
    // A drive letter the machine lacks and an empty path both give false.
    EXPECT_FALSE(Utils::CreateDirectoryTree(L"Q:\\nowhere\\x"));
    EXPECT_FALSE(Utils::CreateDirectoryTree(L""));
}

TEST_F(Folders, TempDirIsAPrivateFolderOfThisRunInsideTemp) {
    const std::wstring temp = Utils::GetTempDir();
    ASSERT_FALSE(temp.empty());
    // rfind with position 0 can only match at the start, so this checks that the folder name
    // begins with the temp directory followed by the private-folder prefix.
    EXPECT_EQ(temp.rfind(platform::TempDirectory() + Utils::kPrivateTempFolderPrefix, 0), 0u)
        << platform::WideToMultiByte(temp, platform::kCodePageUtf8);
    EXPECT_EQ(temp.back(), L'\\');
    // The trailing backslash is dropped before asking whether the folder is private.
    EXPECT_TRUE(platform::IsPrivateDirectory(temp.substr(0, temp.size() - 1)));
    EXPECT_EQ(Utils::GetTempDir(), temp) << "a second call finds the same folder";

    // Nothing was put inside the folder, so it counts as empty and is removed.
    Utils::RemoveTempDirWhenEmpty();
    EXPECT_FALSE(platform::DirectoryExists(temp)) << "an empty folder goes at the end";
}

TEST_F(Folders, TempDirNeverTakesAFolderAnotherUserPrepared) {
    // TMP is shared, like /tmp, and another user made the installer's old
    // fixed folder there, open to everyone.
    const fs::path shared = driveC() / "Shared";
    fs::create_directories(shared / "~KeltoTemp.92482B06FB471E17");
    // Mode 01777 opens C:\Shared to every user with the sticky bit set, as on /tmp.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const fs::path planted = shared / "~KeltoTemp.92482B06FB471E17";
    // Giving the folder to another user needs the privilege to change ownership; without that
    // privilege, the assertion ends the test.
    ASSERT_EQ(chown(planted.c_str(), kNobody, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(planted.c_str(), 0777), 0);
    setEnv("TMP", "C:\\Shared");

    const std::wstring temp = Utils::GetTempDir();
    ASSERT_FALSE(temp.empty());
    // The chosen folder's name starts with the planted name and a dot, so it is a separate folder
    // beside the planted one.
    EXPECT_EQ(temp.rfind(L"C:\\Shared\\~KeltoTemp.92482B06FB471E17.", 0), 0u);
    // ToHostPath may give no path; the fallback then makes lstat fail, and the test stops.
    const fs::path host = platform::ToHostPath(temp).value_or("/nonexistent");
    struct stat info {};
    // lstat reports on a symbolic link itself rather than on its target.
    ASSERT_EQ(lstat(host.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, geteuid());
    // Masking with 07777 keeps the setuid, setgid and sticky bits, so this requires owner-only
    // access with none of those bits set.
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // Opened to others afterwards: a new folder is made instead of using it.
    ASSERT_EQ(chmod(host.c_str(), 0777), 0);
    // The earlier folder is no longer private, so a later call makes another folder instead of
    // handing that one back.
    const std::wstring again = Utils::GetTempDir();
    EXPECT_NE(again, temp);
    EXPECT_TRUE(platform::IsPrivateDirectory(again.substr(0, again.size() - 1)));
}

TEST_F(Folders, TempDirIsEmptyWhereOthersCouldReplaceIt) {
    const fs::path open = driveC() / "Open";
    fs::create_directories(open);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    setEnv("TMP", "C:\\Open");
    // With TMP open to every user and no sticky bit set, any user may remove or rename entries
    // there; GetTempDir then gives the empty text and leaves nothing behind.
    EXPECT_EQ(Utils::GetTempDir(), L"");
    EXPECT_TRUE(fs::is_empty(open));
}

struct Md5Case {
    const char* name;
    std::string bytes;
};

std::string PatternBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // 131 is odd, so i * 131 mod 256 takes every byte value once in each run of 256 bytes. For
        // example, i = 0, 1, 2 give 7, 138 and 13.
        bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    }
    return bytes;
}

TEST_F(Folders, FileMd5MatchesTheDigestOfTheBytes) {
    // Sizes sit on and one byte past multiples of 1 KiB and 64 KiB, so chunked reading meets both
    // an exact fit and a one-byte tail. binary.bin holds NUL, CR LF, 0x1A and 0xFF, bytes that a
    // text-mode read could alter or stop at.
    const Md5Case cases[] = {
        {"empty.bin", ""},
        {"abc.bin", "abc"},
        {"block.bin", PatternBytes(1024)},
        {"block-and-one.bin", PatternBytes(1025)},
        {"read.bin", PatternBytes(64 * 1024)},
        {"read-and-one.bin", PatternBytes(64 * 1024 + 1)},
        {"large.bin", PatternBytes(3 * 1024 * 1024 + 17)},
        {"binary.bin", std::string("\0\r\n\x1A\xFF", 5)},
    };
    for (const Md5Case& c : cases) {
        writeFile(driveC() / "files" / c.name, c.bytes);
        const std::string path = std::string("C:\\files\\") + c.name;
        // The expected value comes from the separate Md5Hex under tools, not from the code being
        // tested.
        EXPECT_EQ(Utils::FileMd5(path), quibex::tools::Md5Hex(c.bytes)) << c.name;
    }
    // Known digests, so the check above is no tautology.
    EXPECT_EQ(Utils::FileMd5("C:\\files\\empty.bin"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utils::FileMd5("C:\\files\\abc.bin"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(Folders, FileMd5OfNoFileIsEmpty) {
    fs::create_directories(driveC() / "folder");
    // An empty path, a missing file and a folder all give the empty text instead of a digest.
    EXPECT_EQ(Utils::FileMd5(""), "");
    EXPECT_EQ(Utils::FileMd5("C:\\missing.bin"), "");
    EXPECT_EQ(Utils::FileMd5("C:\\folder"), "");
}

TEST_F(Folders, FileMd5TakesAnsiPaths) {
    // Code page 936 makes GBK the machine's ANSI code page. The folder is named in UTF-8 on the
    // host, but FileMd5 receives the name as GBK bytes, so the digest of abc comes out only if the
    // path is decoded with that code page.
    setEnv("QUIBEX_ACP", "936");
    writeFile(driveC() / "\xE5\xAE\x89\xE8\xA3\x85" / "p.bin", "abc");  // "安装" in UTF-8
    const std::string ansiPath =
        Utils::WideToMultiByte(L"C:\\\u5B89\u88C5\\p.bin", platform::kCodePageGbk);
    EXPECT_EQ(Utils::FileMd5(ansiPath), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
