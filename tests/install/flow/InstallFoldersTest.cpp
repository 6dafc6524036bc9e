// The custom page's folder from the edit's text.

#include <gtest/gtest.h>

#include "flow/InstallFolders.h"

namespace quibex {
namespace {

// Both the default that CustomInstallFolder receives and the expected result of the first three
// cases.
constexpr wchar_t kDefault[] = L"C:\\Program Files (x86)\\Quibex";

struct FolderCase {
    const wchar_t* editText;
    const wchar_t* folder;
};

TEST(CustomInstallFolder, IsTheDefaultOrTheTextEndingInQuibex) {
    // Trailing separators are dropped and forward slashes become backslashes. Quibex is appended
    // unless the last component is already Quibex, compared without case and kept as written. So
    // MyQuibex still gets the suffix, and empty text yields `\Quibex`.
    const FolderCase cases[] = {
        {L"C:\\Program Files (x86)\\Quibex", kDefault},
        {L"C:\\Program Files (x86)\\Quibex\\", kDefault},
        {L"C:/Program Files (x86)/Quibex", kDefault},
        {L"D:\\Apps", L"D:\\Apps\\Quibex"},
        {L"D:/Apps", L"D:\\Apps\\Quibex"},
        {L"D:\\Apps\\", L"D:\\Apps\\Quibex"},
        {L"D:\\Apps\\\\", L"D:\\Apps\\Quibex"},
        {L"C:\\", L"C:\\Quibex"},
        {L"C:/", L"C:\\Quibex"},
        {L"C:\\Program Files (x86)", L"C:\\Program Files (x86)\\Quibex"},
        {L"", L"\\Quibex"},
        // What the folder field shows after browsing is used as it is.
        {L"D:\\Apps\\Quibex", L"D:\\Apps\\Quibex"},
        {L"D:/Apps/quibex/", L"D:\\Apps\\quibex"},
        {L"D:\\Quibex", L"D:\\Quibex"},
        {L"D:\\MyQuibex", L"D:\\MyQuibex\\Quibex"},
    };
    for (const FolderCase& c : cases) {
        // The pointer difference gives the failing case's index.
        EXPECT_EQ(CustomInstallFolder(kDefault, c.editText), c.folder) << "case " << (&c - cases);
    }
}

}  // namespace
}  // namespace quibex
