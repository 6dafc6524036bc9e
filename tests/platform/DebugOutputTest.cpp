/*
 * Checks the debug-output layer. Without QUIBEX_DEBUG_OUTPUT nothing counts as attached and
 * nothing is written under drive_c. With it, wide texts land in that file as UTF-8, and narrow
 * ones are read in the code page set by QUIBEX_ACP. Lines written from many threads at once must
 * come out unbroken.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "FreshMachine.h"
#include "platform/DebugOutput.h"

namespace {

namespace fs = std::filesystem;

class DebugOutputTest : public quibex::test::FreshMachine {};

TEST_F(DebugOutputTest, NothingIsWrittenWithoutADebugger) {
    EXPECT_FALSE(platform::IsDebugOutputAttached());
    platform::OutputDebugText(L"nobody listens\r\n");
    EXPECT_TRUE(fs::is_empty(sysroot() / "drive_c"));
}

TEST_F(DebugOutputTest, TextsGoToTheFileAsUtf8) {
    const fs::path log = sysroot() / "debug.log";
    setEnv("QUIBEX_DEBUG_OUTPUT", log.string());
    EXPECT_TRUE(platform::IsDebugOutputAttached());
    platform::OutputDebugText(L"<P00042>(Utils::Thread::CallBack)<0101>: THREAD BEGIN\r\n");
    platform::OutputDebugText(L"\u5D29\u6E83 100% ");
    // The explicit length keeps the embedded NUL in the string; the expected file shows output
    // stops at it, writing only "cut".
    platform::OutputDebugText(std::wstring(L"cut\0hidden", 10));
    setEnv("QUIBEX_ACP", "936");
    // Read in the code page just set; the expected bytes repeat the UTF-8 sequence of the wide
    // character written before.
    platform::OutputDebugTextNarrow("\xB1\xC0\n");
    EXPECT_EQ(readFile(log),
              "<P00042>(Utils::Thread::CallBack)<0101>: THREAD BEGIN\r\n"
              "\xE5\xB4\xA9\xE6\xBA\x83 100% cut\xE5\xB4\xA9\n");
}

TEST_F(DebugOutputTest, LinesFromManyThreadsStayWhole) {
    const fs::path log = sysroot() / "threads.log";
    setEnv("QUIBEX_DEBUG_OUTPUT", log.string());
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            const std::wstring line = L"thread " + std::to_wstring(t) + L" " +
                                      std::wstring(200, static_cast<wchar_t>(L'a' + t)) + L"\n";
            for (int i = 0; i < kLines; ++i) {
                platform::OutputDebugText(line);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::istringstream lines(readFile(log));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        ASSERT_GE(line.size(), 9u);
        // line[7] is the digit after "thread " (7 characters), which works only while t stays
        // below 10.
        const int t = line[7] - '0';
        EXPECT_EQ(line, "thread " + std::to_string(t) + " " +
                            std::string(200, static_cast<char>('a' + t)));
    }
    // 8 threads times 200 lines gives 1600; a torn line would fail the comparison above or change
    // this count.
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
