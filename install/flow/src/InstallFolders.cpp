#include "flow/InstallFolders.h"

#include <algorithm>

#include "platform/Paths.h"

namespace quibex {

namespace {

constexpr wchar_t kProductFolder[] = L"\\Quibex";
constexpr wchar_t kSameFolder[] = L".";

}  // namespace

std::wstring CustomInstallFolder(const std::wstring& defaultFolder, const std::wstring& editText) {
    std::wstring folder = editText;
    std::replace(folder.begin(), folder.end(), L'/', L'\\');
    // The default folder typed with "/" is still the default folder.
    if (platform::RelativePathTo(defaultFolder, folder) == std::wstring(kSameFolder)) {
        return defaultFolder;
    }
    while (!folder.empty() && folder.back() == L'\\') {
        folder.pop_back();
    }
    return folder + kProductFolder;
}

}  // namespace quibex
