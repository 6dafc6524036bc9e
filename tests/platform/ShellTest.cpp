/*
 * Tests ShellOpen on the emulated machine, with failures reporting their codes through LastError.
 * With QUIBEX_SHELL_OPEN_LOG set, each request is appended to that file. Otherwise a C: program
 * path is started in its mapped folder, while documents and URLs need a desktop opener found on
 * PATH.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "FreshMachine.h"
#include "ProcessRunner.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

namespace {

namespace fs = std::filesystem;

class ShellTest : public quibex::test::FreshMachine {};

TEST_F(ShellTest, RequestsAreLoggedWhenTheLogIsSet) {
    const fs::path log = sysroot() / "shell.log";
    setEnv("QUIBEX_SHELL_OPEN_LOG", log.string());
    EXPECT_TRUE(platform::ShellOpen(L"C:\\Program Files (x86)\\Quibex\\Quibex.exe", L"",
                                    L"C:\\Program Files (x86)\\Quibex"));
    EXPECT_TRUE(platform::ShellOpen(L"https://quibex.invalid/start?\u5D29", L"-a b", L""));
    // Each call adds one line of open, target, arguments and folder, separated by tabs, with empty
    // fields kept. The wide URL is logged as UTF-8, so its non-ASCII character shows as three
    // bytes.
    EXPECT_EQ(
        readFile(log),
        "open\tC:\\Program Files (x86)\\Quibex\\Quibex.exe\t\tC:\\Program Files (x86)\\Quibex\n"
        "open\thttps://quibex.invalid/start?\xE5\xB4\xA9\t-a b\t\n");
}

// The test child is copied in as Quibex.exe. Its marker must show the working directory in C: form
// followed by the extra argument. Polling allows up to 2000 × 10 ms, 20 seconds, for the marker to
// appear.
TEST_F(ShellTest, StartsProgramsInTheirFolder) {
    const fs::path folder = driveC() / "Program Files (x86)" / "Quibex";
    fs::create_directories(folder);
    fs::copy_file(quibex::test::BuiltProgram("tests/platform/platform-child"),
                  folder / "Quibex.exe");
    const fs::path marker = sysroot() / "started.txt";
    ASSERT_TRUE(platform::ShellOpen(L"C:\\Program Files (x86)\\Quibex\\Quibex.exe",
                                    L"cwdto " + marker.wstring() + L" -from-shell",
                                    L"C:\\Program Files (x86)\\Quibex"));
    for (int i = 0; i < 2000 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(readFile(marker), "C:\\Program Files (x86)\\Quibex -from-shell");
}

TEST_F(ShellTest, DocumentsWithoutADesktopOpenerFail) {
    writeFile(driveC() / "agreement.html", "<html></html>");
    fs::create_directories(sysroot() / "empty-path");
    // PATH points at an empty folder, so no opener can be found, either for a file or for a URL.
    setEnv("PATH", (sysroot() / "empty-path").string());
    EXPECT_FALSE(platform::ShellOpen(L"C:\\agreement.html", L"", L""));
    EXPECT_EQ(platform::LastError(), platform::kErrorNoAssociation);
    EXPECT_FALSE(platform::ShellOpen(L"https://quibex.invalid/agreement", L"", L""));
    EXPECT_EQ(platform::LastError(), platform::kErrorNoAssociation);
}

TEST_F(ShellTest, MissingTargetsFail) {
    EXPECT_FALSE(platform::ShellOpen(L"C:\\missing\\Quibex.exe", L"", L""));
    EXPECT_EQ(platform::LastError(), platform::kErrorFileNotFound);
    // An empty target fails too; its error code is not checked.
    EXPECT_FALSE(platform::ShellOpen(L"", L"", L""));
}

}  // namespace
