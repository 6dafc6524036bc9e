// The lines the unattended mode prints: one per event or fact, whatever
// the text holds.

#include <gtest/gtest.h>

#include <string>

#include "app/unattended/EventLine.h"

namespace quibex::test {
namespace {

// Each row pairs the inputs of FormatEventLine with the exact UTF-8 line it must return. The line
// is the word "event", the code, the value and then the text, separated by blanks, and an empty
// text adds no trailing blank.
struct EventLineCase {
    int code;
    double value;
    std::wstring text;
    std::string line;
};

// The rows fix the printed form of the value: 1.0/3.0 prints as 0.3333333333333333, 1000.0 as 1000
// and -998.0 as -998. Control characters in the text become caret pairs (CR ^M, tab ^I, DEL ^?, LF
// ^J) and a literal caret doubles to ^^. A text of one blank still gets its separating blank.
const EventLineCase kCases[] = {
    {2002, 0.5, L"", "event 2002 0.5"},
    {1002, 1.0 / 3.0, L"", "event 1002 0.3333333333333333"},
    {2004, 1000.0, L"安装包安装失败", "event 2004 1000 安装包安装失败"},
    {3007, 4294967295.0, L"", "event 3007 4294967295"},
    {1004, -998.0, L"LibCurl", "event 1004 -998 LibCurl"},
    {3000, 0.0, L"C:\\A B\r", "event 3000 0 C:\\A B^M"},
    {3009, 0.0, L"a^b\tc\x7F\n", "event 3009 0 a^^b^Ic^?^J"},
    {3009, 0.0, L" ", "event 3009 0  "},
};

class EventLines : public ::testing::TestWithParam<EventLineCase> {};

TEST_P(EventLines, StayOnOneLineInUtf8) {
    const EventLineCase& c = GetParam();
    EXPECT_EQ(FormatEventLine(c.code, c.value, c.text), c.line);
}

INSTANTIATE_TEST_SUITE_P(Table, EventLines, ::testing::ValuesIn(kCases));

// A blank goes between the word and the text only when the text is non-empty; backslashes and
// inner blanks in the text pass through unchanged.
TEST(TextLines, HaveNoBlankBehindTheWordWithoutText) {
    EXPECT_EQ(FormatTextLine("refused", L""), "refused");
    EXPECT_EQ(FormatTextLine("folder", L"C:\\Program Files\\Quibex"),
              "folder C:\\Program Files\\Quibex");
}

}  // namespace
}  // namespace quibex::test
