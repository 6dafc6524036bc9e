/*
 * Checks the runtime-style file calls. OpenFile takes narrow Windows paths in the ANSI code page
 * set by QUIBEX_ACP, matches host names case-insensitively and accepts fopen-like modes. StatFile,
 * RenameFileNarrow and RemoveFileNarrow return 0 or -1 and set errno. Writing modes refuse to go
 * through a symbolic link planted at the target, while reading follows it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "FreshMachine.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace {

namespace fs = std::filesystem;

class FilesCrtTest : public quibex::test::FreshMachine {};

TEST_F(FilesCrtTest, OpensForAppendingOnWindowsPaths) {
    fs::create_directories(driveC() / "Quibex");
    for (const char* chunk : {"first ", "second"}) {
        // The lowercase "quibex" finds the host folder "Quibex", and "ab+" appends on each pass,
        // so the two chunks join as "first second".
        FILE* file = platform::OpenFile("C:\\quibex\\__Package_Quibex.exe.part", "ab+");
        ASSERT_NE(file, nullptr);
        std::fputs(chunk, file);
        std::fclose(file);
    }
    EXPECT_EQ(readFile(driveC() / "Quibex" / "__Package_Quibex.exe.part"), "first second");

    // A "ccs=UTF-8" suffix after the mode letters still opens the file for reading.
    FILE* text = platform::OpenFile("C:\\Quibex\\__Package_Quibex.exe.part", "rt, ccs=UTF-8");
    ASSERT_NE(text, nullptr);
    // Six zeroed bytes leave a terminator after the five read, which EXPECT_STREQ needs.
    char buffer[6] = {};
    EXPECT_EQ(std::fread(buffer, 1, 5, text), 5u);
    EXPECT_STREQ(buffer, "first");
    std::fclose(text);
}

TEST_F(FilesCrtTest, NarrowNamesAreInTheAnsiCodePage) {
    struct NameCase {
        const char* acp;
        const char* ansiName;
        const char* hostName;
    };
    const NameCase kCases[] = {
        {"65001", "C:\\\xE5\xB4\xA9.txt", "\xE5\xB4\xA9.txt"},
        {"936", "C:\\\xB1\xC0.txt", "\xE5\xB4\xA9.txt"},
    };
    for (const auto& c : kCases) {
        setEnv("QUIBEX_ACP", c.acp);
        // Each code page's own bytes must name the same host file, whose name is in UTF-8.
        FILE* file = platform::OpenFile(c.ansiName, "wb");
        ASSERT_NE(file, nullptr) << c.acp;
        std::fclose(file);
        EXPECT_TRUE(fs::exists(driveC() / c.hostName)) << c.acp;
        fs::remove(driveC() / c.hostName);
    }
    // Bytes that are no text in the code page name no file.
    setEnv("QUIBEX_ACP", "65001");
    EXPECT_EQ(platform::OpenFile("C:\\\xFF.txt", "wb"), nullptr);
}

TEST_F(FilesCrtTest, StatRemoveAndRename) {
    writeFile(driveC() / "old.part", "123456");
    platform::FileStatus status;
    ASSERT_EQ(platform::StatFile("C:\\old.part", &status), 0);
    EXPECT_EQ(status.size, 6u);
    EXPECT_FALSE(status.isDirectory);
    // Only checked to be positive, since the file was just written.
    EXPECT_GT(status.modifiedUnixSeconds, 0);
    // The drive root counts as a folder.
    ASSERT_EQ(platform::StatFile("C:\\", &status), 0);
    EXPECT_TRUE(status.isDirectory);
    EXPECT_EQ(platform::StatFile("C:\\none", &status), -1);
    // A null path returns -1 like a missing one.
    EXPECT_EQ(platform::StatFile(nullptr, &status), -1);

    writeFile(driveC() / "final.exe", "older");
    // The runtime's rename does not replace: the caller deletes first.
    EXPECT_EQ(platform::RenameFileNarrow("C:\\old.part", "C:\\final.exe"), -1);
    // The refused rename leaves the target's text as it was.
    EXPECT_EQ(readFile(driveC() / "final.exe"), "older");
    EXPECT_EQ(platform::RemoveFileNarrow("C:\\final.exe"), 0);
    EXPECT_EQ(platform::RenameFileNarrow("C:\\old.part", "C:\\final.exe"), 0);
    EXPECT_EQ(readFile(driveC() / "final.exe"), "123456");
    // old.part is gone after the rename, so removing it again fails with ENOENT.
    EXPECT_EQ(platform::RemoveFileNarrow("C:\\old.part"), -1);
    EXPECT_EQ(errno, ENOENT);

    fs::create_directories(driveC() / "folder");
    // RemoveFileNarrow refuses a folder and leaves it in place.
    EXPECT_EQ(platform::RemoveFileNarrow("C:\\folder"), -1);
    EXPECT_TRUE(fs::is_directory(driveC() / "folder"));
}

TEST_F(FilesCrtTest, RefusesBadModesAndMissingFolders) {
    // An unknown mode letter and a null mode fail, a missing parent folder fails even for writing,
    // and "rb" on a missing file fails with ENOENT.
    EXPECT_EQ(platform::OpenFile("C:\\x.txt", "q"), nullptr);
    EXPECT_EQ(platform::OpenFile("C:\\x.txt", nullptr), nullptr);
    EXPECT_EQ(platform::OpenFile("C:\\no\\such\\x.txt", "wb"), nullptr);
    EXPECT_EQ(platform::OpenFile("C:\\x.txt", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // OpenFileWide takes a wide path with a narrow mode.
    FILE* wide = platform::OpenFileWide(L"C:\\Wide.txt", "w");
    ASSERT_NE(wide, nullptr);
    std::fclose(wide);
    EXPECT_TRUE(fs::exists(driveC() / "Wide.txt"));
}

// A file planted under a name the installer writes, as a link to something
// of the user's or as a file of its own, is never written through or
// truncated; reading through a link still works.
TEST_F(FilesCrtTest, WritingNeverFollowsAPlantedLink) {
    writeFile(driveC() / "precious.txt", "keep me");
    fs::create_symlink(driveC() / "precious.txt", driveC() / "planted.part");
    // Every writing mode, including "rb+", which opens an existing file, fails with ELOOP on the
    // link, and the target keeps its text.
    for (const char* mode : {"wb", "ab+", "rb+", "w+", "a"}) {
        errno = 0;
        EXPECT_EQ(platform::OpenFile("C:\\planted.part", mode), nullptr) << mode;
        EXPECT_EQ(errno, ELOOP) << mode;
    }
    EXPECT_EQ(readFile(driveC() / "precious.txt"), "keep me");
    FILE* reading = platform::OpenFile("C:\\planted.part", "rb");
    ASSERT_NE(reading, nullptr);
    std::fclose(reading);

    // "x" creates a new file or fails, whatever is planted there.
    for (const char* planted : {"planted.part", "precious.txt"}) {
        const std::string name = std::string("C:\\") + planted;
        // Both names already exist, the link and the real file, so "x" fails with EEXIST for each.
        EXPECT_EQ(platform::OpenFile(name.c_str(), "wbx"), nullptr) << planted;
        EXPECT_EQ(errno, EEXIST) << planted;
    }
    EXPECT_EQ(readFile(driveC() / "precious.txt"), "keep me");
    // On a name with nothing there, "wbx" creates the file and writes it.
    FILE* fresh = platform::OpenFile("C:\\fresh.tmp", "wbx");
    ASSERT_NE(fresh, nullptr);
    std::fputs("new", fresh);
    std::fclose(fresh);
    EXPECT_EQ(readFile(driveC() / "fresh.tmp"), "new");
}

}  // namespace
