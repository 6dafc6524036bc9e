// The reason texts of the installer's failure reports.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestLocale.h"
#include "analytics/installer/InstallEventReporter.h"

namespace {

// Each case pairs a reason text built by the code under test with the exact text it must equal, so
// any change of separator, label, order or precision fails the comparison.
struct ReasonCase {
    std::wstring text;
    std::wstring expected;
};

// 12.3456 printed with two decimals gives "12.35G", and 0.0 gives "0.00G". The second fact prints
// 可读 when true and 无权限 when false, and an empty message leaves "msg=" bare. FailureReason starts
// with ':' while the other two do not. The "100%s%n" message must come out literally, so the
// message is never used as a format string.
TEST(ReportReasons, AreFilledInTheirFixedFormats) {
    const ReasonCase cases[] = {
        {DownloadFailureReason(28, L"Timeout was reached", {12.3456, true, 64}),
         L"1.code=28；2.msg=Timeout was reached；3.缓存磁盘容量=12.35G；4.缓存读写权限=可读；"
         L"5.服务器连接状态code=64"},
        {DownloadFailureReason(-998, L"", {0.0, false, 0}),
         L"1.code=-998；2.msg=；3.缓存磁盘容量=0.00G；4.缓存读写权限=无权限；5.服务器连接状态code="
         L"0"},
        {FailureReason(7, L"拒绝访问"), L":1.code=7；2.msg=拒绝访问"},
        {FailureReason(0, L"100%s%n"), L":1.code=0；2.msg=100%s%n"},
        {FileLengthFailureReason(404), L"1.获取文件大小的状态码为=404；"},
        {FileLengthFailureReason(0), L"1.获取文件大小的状态码为=0；"},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so one mismatch does not hide the cases after it.
    for (const ReasonCase& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(ReportReasons, LongMessagesAreCutToTheBuffer) {
    const std::wstring message(500, L'x');
    // 500 characters cannot fit, so the result is cut to 199 characters. The prefix survives whole
    // and the cut falls inside the message, which is why the last character is still 'x'.
    const std::wstring reason = FailureReason(1, message);
    EXPECT_EQ(reason.size(), 199u);
    EXPECT_EQ(reason.substr(0, 13), L":1.code=1；2.m");
    EXPECT_EQ(reason.back(), L'x');
}

// The reasons are formatted on worker threads while anything may have set
// the process locale: a German one writes "12,35" with printf.
TEST(ReportReasons, KeepTheirDecimalPointWhateverTheLocale) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "quibex-reason-locales";
    std::string error;
    // A de_DE locale is built into a temporary folder, and glibc finds it there through LOCPATH.
    ASSERT_TRUE(quibex::test::GenerateLocale(folder, "de_DE", &error)) << error;
    setenv("LOCPATH", folder.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char printed[16];
    // This is the control: it proves the locale really writes a decimal comma, otherwise the check
    // below would pass without testing anything.
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    const std::string cPrinted = printed;

    const std::wstring reason = DownloadFailureReason(28, L"x", {12.3456, true, 64});
    // The C locale and the environment are restored before any assertion, because a failing ASSERT
    // returns early and would leave the German locale set for the cases that follow.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);

    ASSERT_EQ(cPrinted, "1,50") << "the locale writes a decimal comma";
    EXPECT_NE(reason.find(L"缓存磁盘容量=12.35G"), std::wstring::npos);
}

}  // namespace
