#include "flow/InstallFolders.h"

#include <algorithm>
#include <cwctype>

#include "platform/Paths.h"

namespace quibex {

namespace {

constexpr wchar_t kProductFolder[] = L"\\Quibex";
constexpr wchar_t kSameFolder[] = L".";

bool EndsWithProductFolder(const std::wstring& folder) {
    const std::wstring_view product(kProductFolder);
    if (folder.size() < product.size()) {
        return false;
    }
    return std::equal(
        product.begin(), product.end(), folder.end() - product.size(), [](wchar_t a, wchar_t b) {
            return std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
        });
}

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
    // The field shows the folder really used once a folder was chosen.
    return EndsWithProductFolder(folder) ? folder : folder + kProductFolder;
}

}  // namespace quibex
