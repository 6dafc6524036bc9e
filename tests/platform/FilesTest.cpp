#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "FreshMachine.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace {

namespace fs = std::filesystem;

class FilesTest : public quibex::test::FreshMachine {};

TEST_F(FilesTest, CreatesAndRemovesFolders) {
    EXPECT_TRUE(platform::CreateDirectory(L"C:\\Data"));
    EXPECT_TRUE(fs::is_directory(driveC() / "Data"));
    // Lowercase "c:\data" finds the folder created as "Data".
    EXPECT_TRUE(platform::DirectoryExists(L"c:\\data"));

    struct FailureCase {
        const char* what;
        bool (*call)();
        uint32_t error;
    };
    // Each failing call sits in a captureless lambda so LastError is read right after it, before
    // any other platform call. A missing parent gives path-not-found, while a missing folder
    // itself gives file-not-found.
    const FailureCase kCases[] = {
        {"creating an existing folder", [] { return platform::CreateDirectory(L"C:\\Data"); },
         platform::kErrorAlreadyExists},
        {"creating below a missing parent",
         [] { return platform::CreateDirectory(L"C:\\Missing\\Child"); },
         platform::kErrorPathNotFound},
        {"removing a missing folder", [] { return platform::RemoveDirectory(L"C:\\Nothing"); },
         platform::kErrorFileNotFound},
        {"creating with a bad name", [] { return platform::CreateDirectory(L"C:\\a?b"); },
         platform::kErrorInvalidName},
    };
    for (const auto& c : kCases) {
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(platform::LastError(), c.error) << c.what;
    }

    writeFile(driveC() / "Data" / "file.txt", "x");
    // A folder holding a file can't be removed on its own; RemoveDirectoryTree removes it with the
    // file.
    EXPECT_FALSE(platform::RemoveDirectory(L"C:\\Data"));
    EXPECT_EQ(platform::LastError(), platform::kErrorDirNotEmpty);
    EXPECT_TRUE(platform::RemoveDirectoryTree(L"C:\\Data"));
    EXPECT_FALSE(fs::exists(driveC() / "Data"));
    EXPECT_TRUE(platform::CreateDirectory(L"C:\\Empty"));
    // The upper-case name removes the folder created as "Empty".
    EXPECT_TRUE(platform::RemoveDirectory(L"C:\\EMPTY"));
}

TEST_F(FilesTest, ExistenceAndSize) {
    writeFile(driveC() / "dir" / "Five.bin", "12345");
    EXPECT_TRUE(platform::FileExists(L"C:\\dir\\five.bin"));
    // FileExists is true for a folder too, while DirectoryExists is false for a file.
    EXPECT_TRUE(platform::FileExists(L"C:\\dir"));
    EXPECT_FALSE(platform::DirectoryExists(L"C:\\dir\\Five.bin"));
    EXPECT_EQ(platform::FileSize(L"C:\\dir\\Five.bin"), 5u);
    EXPECT_FALSE(platform::FileSize(L"C:\\dir\\none.bin").has_value());
    // A missing file in an existing folder gives file-not-found; a missing folder in the path
    // gives path-not-found.
    EXPECT_EQ(platform::LastError(), platform::kErrorFileNotFound);
    EXPECT_FALSE(platform::FileSize(L"C:\\nodir\\none.bin").has_value());
    EXPECT_EQ(platform::LastError(), platform::kErrorPathNotFound);
    EXPECT_FALSE(platform::FileExists(L"C:\\nothing"));
    // A string with no drive names no file.
    EXPECT_FALSE(platform::FileExists(L"not a path"));
}

TEST_F(FilesTest, DeletesMovesAndCopies) {
    writeFile(driveC() / "a.txt", "alpha");
    writeFile(driveC() / "b.txt", "beta");

    // Without replace, moving onto an existing file fails and the target keeps "beta"; with
    // replace it takes "alpha" and the source is gone.
    EXPECT_FALSE(platform::MoveFile(L"C:\\a.txt", L"C:\\b.txt", false));
    EXPECT_EQ(platform::LastError(), platform::kErrorAlreadyExists);
    EXPECT_EQ(readFile(driveC() / "b.txt"), "beta");
    EXPECT_TRUE(platform::MoveFile(L"C:\\a.txt", L"C:\\b.txt", true));
    EXPECT_EQ(readFile(driveC() / "b.txt"), "alpha");
    EXPECT_FALSE(fs::exists(driveC() / "a.txt"));
    EXPECT_FALSE(platform::MoveFile(L"C:\\a.txt", L"C:\\c.txt", false));
    EXPECT_EQ(platform::LastError(), platform::kErrorFileNotFound);

    // Changing only the case of a name renames it.
    EXPECT_TRUE(platform::MoveFile(L"C:\\b.txt", L"C:\\B.TXT", false));
    // Only the new spelling remains on the host.
    EXPECT_TRUE(fs::exists(driveC() / "B.TXT"));
    EXPECT_FALSE(fs::exists(driveC() / "b.txt"));

    EXPECT_TRUE(platform::CopyFile(L"C:\\B.TXT", L"C:\\copy.txt", true));
    EXPECT_EQ(readFile(driveC() / "copy.txt"), "alpha");
    writeFile(driveC() / "B.TXT", "gamma");
    // CopyFile's flag works the other way from MoveFile's: true refuses an existing target, with
    // kErrorFileExists rather than kErrorAlreadyExists, and false overwrites.
    EXPECT_FALSE(platform::CopyFile(L"C:\\B.TXT", L"C:\\copy.txt", true));
    EXPECT_EQ(platform::LastError(), platform::kErrorFileExists);
    EXPECT_EQ(readFile(driveC() / "copy.txt"), "alpha");
    EXPECT_TRUE(platform::CopyFile(L"C:\\B.TXT", L"C:\\copy.txt", false));
    EXPECT_EQ(readFile(driveC() / "copy.txt"), "gamma");
    EXPECT_FALSE(platform::CopyFile(L"C:\\none.txt", L"C:\\x.txt", false));
    // A failed copy leaves no target file behind.
    EXPECT_FALSE(fs::exists(driveC() / "x.txt"));

    EXPECT_TRUE(platform::DeleteFile(L"C:\\copy.txt"));
    // A second delete fails with file-not-found; deleting a folder fails with access denied.
    EXPECT_FALSE(platform::DeleteFile(L"C:\\copy.txt"));
    EXPECT_EQ(platform::LastError(), platform::kErrorFileNotFound);
    fs::create_directories(driveC() / "folder");
    EXPECT_FALSE(platform::DeleteFile(L"C:\\folder"));
    EXPECT_EQ(platform::LastError(), platform::kErrorAccessDenied);
}

TEST_F(FilesTest, CopyKeepsTheExecuteBit) {
    writeFile(driveC() / "tool", "#!/bin/sh\n");
    // owner_all includes the owner's execute permission, which the copy must carry over.
    fs::permissions(driveC() / "tool", fs::perms::owner_all);
    ASSERT_TRUE(platform::CopyFile(L"C:\\tool", L"C:\\tool2", false));
    EXPECT_NE(fs::status(driveC() / "tool2").permissions() & fs::perms::owner_exec,
              fs::perms::none);
}

TEST_F(FilesTest, ListsAFolder) {
    writeFile(driveC() / "list" / "one.txt", "1");
    writeFile(driveC() / "list" / "two.txt", "22");
    fs::create_directories(driveC() / "list" / "sub");
    // The folder is named in upper case; entries keep their own spelling, and the folder entry
    // reports size 0.
    auto entries = platform::ListDirectory(L"C:\\LIST");
    ASSERT_TRUE(entries.has_value());
    std::map<std::wstring, std::pair<bool, uint64_t>> found;
    for (const auto& entry : *entries) {
        found[entry.name] = {entry.isDirectory, entry.size};
    }
    const std::map<std::wstring, std::pair<bool, uint64_t>> expected = {
        {L"one.txt", {false, 1}}, {L"two.txt", {false, 2}}, {L"sub", {true, 0}}};
    EXPECT_EQ(found, expected);
    // Listing a file or a missing path gives no value.
    EXPECT_FALSE(platform::ListDirectory(L"C:\\list\\one.txt").has_value());
    EXPECT_FALSE(platform::ListDirectory(L"C:\\nothing").has_value());
}

TEST_F(FilesTest, WholeFileReadsAndAtomicWrites) {
    // 13 bytes including a NUL and CR LF, so the write and read must be byte-exact.
    const std::string bytes("binary\0data\r\n", 13);
    EXPECT_TRUE(platform::WriteFileAtomically(L"C:\\whole.bin", bytes));
    EXPECT_EQ(platform::ReadFileBytes(L"C:\\whole.bin"), bytes);
    // A shorter rewrite replaces the whole content instead of overwriting its start.
    EXPECT_TRUE(platform::WriteFileAtomically(L"C:\\whole.bin", "new"));
    EXPECT_EQ(readFile(driveC() / "whole.bin"), "new");
    // No temporary file is left beside it.
    int count = 0;
    for (const auto& entry : fs::directory_iterator(driveC())) {
        count += entry.path().filename().string().find("whole") != std::string::npos;
    }
    EXPECT_EQ(count, 1);

    // A missing folder fails the write with path-not-found; a missing file fails the read with
    // file-not-found.
    EXPECT_FALSE(platform::WriteFileAtomically(L"C:\\missing\\whole.bin", "x"));
    EXPECT_EQ(platform::LastError(), platform::kErrorPathNotFound);
    EXPECT_FALSE(platform::ReadFileBytes(L"C:\\missing.bin").has_value());
    EXPECT_EQ(platform::LastError(), platform::kErrorFileNotFound);
}

TEST_F(FilesTest, PathsBeyondTheWindowsLimitFailWithoutTouchingTheDisk) {
    // 259 characters is the longest path; one more is refused, and the
    // long-path prefix \\?\ lifts the limit as on Windows.
    const std::wstring folder = L"C:\\" + std::wstring(200, L'd');
    ASSERT_TRUE(platform::CreateDirectory(folder));
    // The folder is "C:\" plus 200 characters, 203 in all, so the name gets 259 - 203 - 1 = 55 and
    // the whole path is exactly 259.
    const size_t nameLength = 259 - folder.size() - 1;
    const std::wstring longest = folder + L"\\" + std::wstring(nameLength, L'f');
    const std::wstring tooLong = longest + L"x";
    ASSERT_EQ(longest.size(), 259u);
    EXPECT_TRUE(platform::WriteFileAtomically(longest, "fits"));
    struct LongCase {
        const char* what;
        bool result;
    };
    // The calls run in order while the array is built, after "fits" was written; each must fail on
    // the 260-character path, and the move must leave the longest file in place.
    const LongCase kCases[] = {
        {"writing", platform::WriteFileAtomically(tooLong, "x")},
        {"creating a folder", platform::CreateDirectory(tooLong)},
        {"testing for a file", platform::FileExists(tooLong)},
        {"copying onto it", platform::CopyFile(longest, tooLong, false)},
        {"moving onto it", platform::MoveFile(longest, tooLong, true)},
        {"deleting", platform::DeleteFile(tooLong)},
        {"opening with the runtime", platform::OpenFileWide(tooLong, "wb") != nullptr},
    };
    for (const auto& c : kCases) {
        EXPECT_FALSE(c.result) << c.what;
    }
    // FileSize is checked outside the array so that the LastError read next belongs to it.
    EXPECT_FALSE(platform::FileSize(tooLong).has_value());
    EXPECT_EQ(platform::LastError(), platform::kErrorFilenameTooLong);
    // Copying char by char works because the path is plain ASCII; the runtime open reports
    // ENAMETOOLONG instead.
    const std::string narrow(tooLong.begin(), tooLong.end());
    EXPECT_EQ(platform::OpenFile(narrow.c_str(), "wb"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    const fs::path hostFolder = driveC() / std::string(200, 'd');
    EXPECT_EQ(readFile(hostFolder / std::string(nameLength, 'f')), "fits")
        << "the file of the longest path was touched";
    EXPECT_TRUE(platform::WriteFileAtomically(L"\\\\?\\" + tooLong, "long form"));
    EXPECT_EQ(readFile(hostFolder / (std::string(nameLength, 'f') + "x")), "long form");
}

TEST_F(FilesTest, RelativePathsNameTheCurrentFolder) {
    // The previous folder is restored at the end so later tests keep their working folder.
    const fs::path previous = fs::current_path();
    fs::create_directories(driveC() / "work");
    fs::current_path(driveC() / "work");
    // A relative name lands in the current folder, and ".\" with a different case finds it again.
    EXPECT_TRUE(platform::WriteFileAtomically(L"here.txt", "here"));
    EXPECT_EQ(readFile(driveC() / "work" / "here.txt"), "here");
    EXPECT_TRUE(platform::FileExists(L".\\HERE.txt"));
    fs::current_path(previous);
}

}  // namespace
