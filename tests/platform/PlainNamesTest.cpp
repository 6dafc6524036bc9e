// Names and paths from files that others may write: which ones stay inside
// the folder they are put in.
#include <gtest/gtest.h>

#include "platform/Paths.h"

namespace {

// One expectation for IsPlainFileName: the name and whether it must be accepted.
struct NameCase {
    const wchar_t* name;
    bool plain;
};

// A trailing dot or blank, a separator, a colon for a drive or stream, a wildcard or quote, a
// control character, and a device name (in any case, or followed by an extension, or by a blank
// and an extension) must all be refused.
const NameCase kNames[] = {
    {L"Quibex.downloader", true},
    {L"KTUsageAnalytics.ini", true},
    {L"name with blanks", true},
    {L"Quibex-1.7_9", true},
    {L"CONSOLE", true},  // only the device names themselves are reserved
    {L"COM10", true},
    {L"LPT0", true},
    {L"", false},
    {L".", false},
    {L"..", false},
    {L"...", false},
    {L"name.", false},
    {L"name ", false},
    {L"a\\b", false},
    {L"a/b", false},
    {L"..\\x", false},
    {L"C:x", false},
    {L"x:stream", false},
    {L"a*b", false},
    {L"a?b", false},
    {L"a<b>", false},
    {L"a|b", false},
    {L"a\"b", false},
    {L"tab\there", false},
    {L"CON", false},
    {L"con", false},
    {L"Nul.txt", false},
    {L"aux .ini", false},
    {L"PRN", false},
    {L"COM1", false},
    {L"com9.log", false},
    {L"LPT3", false},
};

TEST(PlainFileName, RefusesEverythingThatCouldLeaveItsFolder) {
    for (const NameCase& c : kNames) {
        // The message copies each wchar_t into a char, which reads right only for ASCII; every
        // name in the table is ASCII.
        EXPECT_EQ(platform::IsPlainFileName(c.name), c.plain)
            << "\"" << std::string(c.name, c.name + wcslen(c.name)) << "\" should "
            << (c.plain ? "" : "not ") << "count as a plain name";
    }
}

// One expectation for IsPlainPathBelow: a path, the folder it must lie strictly below, and the
// result.
struct BelowCase {
    const wchar_t* path;
    const wchar_t* folder;
    bool below;
};

// Accepted are paths inside the folder written in any case, with either slash, against a folder
// with or without a trailing backslash. Refused are the folder itself, a sibling that only shares
// its prefix (RoamingX), any ".." segment, an empty segment, a device name, a stream suffix,
// another drive, and an empty folder.
const BelowCase kPaths[] = {
    {L"C:\\Users\\q\\AppData\\Roaming\\KeltoData\\Quibex\\KTUsageAnalytics.ini",
     L"C:\\Users\\q\\AppData\\Roaming", true},
    {L"c:/users/q/appdata/roaming/x.ini", L"C:\\Users\\q\\AppData\\Roaming\\", true},
    {L"C:\\Users\\q\\AppData\\Roaming", L"C:\\Users\\q\\AppData\\Roaming", false},
    {L"C:\\Users\\q\\AppData\\Roaming\\", L"C:\\Users\\q\\AppData\\Roaming", false},
    {L"C:\\Users\\q\\AppData\\RoamingX\\x.ini", L"C:\\Users\\q\\AppData\\Roaming", false},
    {L"C:\\Users\\q\\AppData\\Roaming\\..\\x.ini", L"C:\\Users\\q\\AppData\\Roaming", false},
    {L"C:\\Users\\q\\AppData\\Roaming\\a\\..\\..\\x.ini", L"C:\\Users\\q\\AppData\\Roaming", false},
    {L"C:\\Users\\q\\AppData\\Roaming\\a\\\\x.ini", L"C:\\Users\\q\\AppData\\Roaming", false},
    {L"C:\\Users\\q\\AppData\\Roaming\\CON\\x.ini", L"C:\\Users\\q\\AppData\\Roaming", false},
    {L"C:\\Users\\q\\AppData\\Roaming\\x.ini:s", L"C:\\Users\\q\\AppData\\Roaming", false},
    {L"D:\\Users\\q\\AppData\\Roaming\\x.ini", L"C:\\Users\\q\\AppData\\Roaming", false},
    {L"C:\\Windows\\x.ini", L"", false},
};

TEST(PlainPathBelow, AcceptsOnlyPlainNamesInsideTheFolder) {
    for (const BelowCase& c : kPaths) {
        // The message shows only the path; the folder is the same in most cases.
        EXPECT_EQ(platform::IsPlainPathBelow(c.path, c.folder), c.below)
            << std::string(c.path, c.path + wcslen(c.path));
    }
}

}  // namespace
