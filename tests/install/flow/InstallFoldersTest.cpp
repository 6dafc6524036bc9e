// The custom page's folder from the edit's text.

#include <gtest/gtest.h>

#include "flow/InstallFolders.h"

namespace quibex {
namespace {

constexpr wchar_t kDefault[] = L"C:\\Program Files (x86)\\Quibex";

struct FolderCase {
    const wchar_t* editText;
    const wchar_t* folder;
};

TEST(CustomInstallFolder, IsTheDefaultOrTheTextWithQuibexAppended) {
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
    };
    for (const FolderCase& c : cases) {
        EXPECT_EQ(CustomInstallFolder(kDefault, c.editText), c.folder) << "case " << (&c - cases);
    }
}

}  // namespace
}  // namespace quibex
