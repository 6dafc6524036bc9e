// The diagnostic log on the debugger output: prefix, tag, line number,
// messages with "%" in them, whole lines from many threads, and silence
// without a listener.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "DebugOutputFile.h"
#include "utils/Log.h"

namespace {

using quibex::test::MachineWithDebugOutput;

class DiagnosticLog : public MachineWithDebugOutput {};

TEST_F(DiagnosticLog, LineCarriesProcessTagLineNumberAndMessage) {
    // __LINE__ + 1 is the line of the macro call below, so the two lines must stay next to each
    // other.
    const int expectedLine = __LINE__ + 1;
    QUIBEX_LOG(L"Utils::Thread::CallBack", L"THREAD BEGIN\r\n");
    const auto lines = debugLines();
    ASSERT_EQ(lines.size(), 1u) << debugText();
    const auto parts = quibex::test::ParseLogLine(lines[0]);
    ASSERT_TRUE(parts.has_value()) << lines[0];
    EXPECT_EQ(parts->processId, static_cast<long>(getpid()));
    EXPECT_EQ(parts->threadId, static_cast<long>(gettid()));
    EXPECT_EQ(parts->tag, "Utils::Thread::CallBack");
    EXPECT_EQ(parts->line, expectedLine);
    // The closing \r\n is the line end that debugLines splits on, so it is not part of the
    // message.
    EXPECT_EQ(parts->message, "THREAD BEGIN");
}

struct MessageCase {
    const char* what;
    std::wstring runtimeText;
    const char* expectedMessage;
};

// Texts made at run time are printed as they stand, conversions and all.
const MessageCase kRuntimeMessages[] = {
    {"conversions", L"download 50% done, %s %d %n %x", "download 50% done, %s %d %n %x"},
    {"a lone percent at the end", L"100%", "100%"},
    {"Chinese text", L"安装成功", "安装成功"},
    {"empty text", L"", ""},
};

TEST_F(DiagnosticLog, RuntimeTextIsNeverUsedAsAFormat) {
    for (const MessageCase& c : kRuntimeMessages) {
        QUIBEX_LOG_TEXT(L"CDownloadInstaller::Start", c.runtimeText);
    }
    const auto lines = debugLines();
    // Getting back as many lines as texts shows that each text, the empty one included, ended a
    // line of its own.
    ASSERT_EQ(lines.size(), std::size(kRuntimeMessages)) << debugText();
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto parts = quibex::test::ParseLogLine(lines[i]);
        ASSERT_TRUE(parts.has_value()) << lines[i];
        EXPECT_EQ(parts->message, kRuntimeMessages[i].expectedMessage) << kRuntimeMessages[i].what;
    }
}

TEST_F(DiagnosticLog, PercentInArgumentsIsPrintedAsItIs) {
    const std::wstring url = L"http://h/a%20b/%s.exe";
    // The argument holds %20 and %s, which must come out literally, because only the format string
    // is interpreted.
    QUIBEX_LOG(L"CurlClient::Start", L"url:%s code:%d\r\n", url, 7);
    const auto lines = debugLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(CurlClient::Start)<"), std::string::npos);
    EXPECT_NE(lines[0].find(">: url:http://h/a%20b/%s.exe code:7"), std::string::npos) << lines[0];
}

TEST_F(DiagnosticLog, MessagesWithoutLineBreakRunIntoTheNextLine) {
    QUIBEX_LOG(L"Utils::CheckNetwork", L"GetConnectivity %d", 0);
    QUIBEX_LOG(L"CInstaller::Parse", L"ExePath: %s", L"C:\\Quibex\\Quibex.exe");
    const std::string text = debugText();
    EXPECT_EQ(text.find("\r\n"), std::string::npos) << text;
    // Without a line break, the second entry's "<P" prefix follows the first message directly.
    const size_t joint = text.find("GetConnectivity 0<P");
    EXPECT_NE(joint, std::string::npos) << text;
    EXPECT_NE(text.find("(CInstaller::Parse)"), std::string::npos);
    // 29 is the length of "ExePath: C:\Quibex\Quibex.exe" (9 + 20), so the output ends with the
    // second message and no line break.
    EXPECT_EQ(text.substr(text.size() - 29), "ExePath: C:\\Quibex\\Quibex.exe");
}

TEST_F(DiagnosticLog, AMalformedFormatDropsTheLineInsteadOfReadingGarbage) {
    // The format asks for two values but gets one; the whole entry is dropped, so the next call's
    // line is the only line.
    Utils::LogLine(L"%d %s\r\n", 5);
    QUIBEX_LOG(L"A::b", L"after\r\n");
    const auto lines = debugLines();
    ASSERT_EQ(lines.size(), 1u) << debugText();
    EXPECT_NE(lines[0].find(">: after"), std::string::npos);
}

TEST_F(DiagnosticLog, LinesFromManyThreadsStayWhole) {
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each thread pads its lines with 100 copies of its own letter, so a line made from
            // two threads' output shows mixed letters or fails to parse.
            const std::wstring filler(100, static_cast<wchar_t>(L'a' + t));
            for (int i = 0; i < kLinesEach; ++i) {
                QUIBEX_LOG(L"Worker::Run", L"thread %d line %d %s\r\n", t, i, filler);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto lines = debugLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
    // nextLine holds, for each thread, the number that thread's next line must carry.
    std::vector<int> nextLine(kThreads, 0);
    for (const std::string& line : lines) {
        const auto parts = quibex::test::ParseLogLine(line);
        ASSERT_TRUE(parts.has_value()) << "a mixed line: " << line;
        int t = -1;
        int i = -1;
        char filler[128] = {};
        // %127s fits the 128-byte buffer with its terminator, and the filler has no space, so it
        // is read whole.
        ASSERT_EQ(std::sscanf(parts->message.c_str(), "thread %d line %d %127s", &t, &i, filler), 3)
            << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, nextLine[t]++) << "lines of one thread keep their order";
        EXPECT_EQ(std::string(filler), std::string(100, static_cast<char>('a' + t))) << line;
    }
}

class DiagnosticLogWithoutListener : public quibex::test::FreshMachine {};

TEST_F(DiagnosticLogWithoutListener, NothingIsWrittenAnywhere) {
    // This fixture sets no debugger output file, so both standard streams are captured to show
    // that the calls print nowhere else either.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    QUIBEX_LOG(L"Utils::CheckNetwork", L"get_IsConnectedToInternet:%d", 0);
    QUIBEX_LOG_TEXT(L"A::b", L"text");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Nothing was stored on the machine either.
    size_t files = 0;
    // Every regular file under the machine's root is searched for the tag.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sysroot())) {
        if (entry.is_regular_file() &&
            readFile(entry.path()).find("Utils::CheckNetwork") != std::string::npos) {
            ++files;
        }
    }
    EXPECT_EQ(files, 0u);
}

// Last in the file: it renumbers the lines after it.
TEST_F(DiagnosticLog, LineNumbersAboveNineThousandNineHundredNinetyNineKeepAllDigits) {
#line 123456
    QUIBEX_LOG(L"CurlClient::Head", L"late line\r\n");
    const auto lines = debugLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(CurlClient::Head)<123456>: late line"), std::string::npos)
        << lines[0];
}

}  // namespace
