/*
 * Table tests for the pure path helpers: the relative path between two Windows folders, and
 * splitting a path into its file name and its folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

TEST(PathHelpersTest, RelativePathBetweenTwoFolders) {
    struct RelativeCase {
        std::wstring from;
        std::wstring to;
        std::optional<std::wstring> expected;
    };
    // Comparison ignores case and trailing backslashes, and a descent starts with ".\\". Paths on
    // different drives or different shares give no relative path.
    const RelativeCase kCases[] = {
        {L"C:\\Program Files\\Quibex", L"C:\\Program Files\\Quibex", L"."},
        {L"C:\\Program Files\\Quibex", L"c:\\program files\\QUIBEX\\", L"."},
        {L"C:\\Program Files\\Quibex\\", L"C:\\Program Files\\Quibex", L"."},
        {L"C:\\a", L"C:\\a\\b\\c", L".\\b\\c"},
        {L"C:\\a\\b", L"C:\\a\\c", L"..\\c"},
        {L"C:\\a\\b\\c", L"C:\\a", L"..\\.."},
        {L"C:\\a\\b", L"C:\\x\\y", L"..\\..\\x\\y"},
        {L"C:\\", L"C:\\x", L".\\x"},
        {L"C:\\a", L"D:\\a", std::nullopt},
        {L"\\\\server\\share\\a", L"\\\\server\\other\\a", std::nullopt},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(platform::RelativePathTo(c.from, c.to), c.expected)
            << platform::WideToUtf8(c.from) << " -> " << platform::WideToUtf8(c.to);
    }
}

TEST(PathHelpersTest, FileNameAndFolderParts) {
    struct PartCase {
        std::wstring path;
        std::wstring fileName;
        std::wstring folder;
    };
    // Both kinds of slash count as separators, a root stays whole in both parts, and a
    // drive-relative name splits after the colon.
    const PartCase kCases[] = {
        {L"C:\\Program Files\\Quibex\\Quibex.exe", L"Quibex.exe", L"C:\\Program Files\\Quibex"},
        {L"C:\\Quibex.exe", L"Quibex.exe", L"C:\\"},
        {L"C:\\", L"C:\\", L"C:\\"},
        {L"C:\\dir\\", L"dir\\", L"C:\\dir"},
        {L"Z:/work/build/quibex-setup", L"quibex-setup", L"Z:/work/build"},
        {L"file.txt", L"file.txt", L""},
        {L"C:file.txt", L"file.txt", L"C:"},
        {L"\\file.txt", L"file.txt", L"\\"},
        {L"", L"", L""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(platform::FileNamePart(c.path), c.fileName) << platform::WideToUtf8(c.path);
        EXPECT_EQ(platform::FolderPart(c.path), c.folder) << platform::WideToUtf8(c.path);
    }
}

}  // namespace
