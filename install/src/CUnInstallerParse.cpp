// The uninstaller's status lines: a smaller protocol than the installer's.

#include <string>
#include <string_view>

#include "install/CUnInstaller.h"
#include "install/InstallEvents.h"
#include "install/StatusLines.h"

namespace {

constexpr wchar_t kUninstallFailedText[] = L"安装包卸载失败";

}  // namespace

// Uses the same scheme as the installer's parser, with four keys. Both Error= and State=Fail send
// UNIST_CODE_ERROR with value 0, and the verdict of the last such line in the chunk is returned.
int CUnInstaller::Parse(const wchar_t* text) {
    using StatusLines::ValueAfter;

    int result = kStatusUndecided;
    if (text == nullptr) {
        return result;
    }
    for (std::wstring_view line : StatusLines::Split(text)) {
        if (auto value = ValueAfter(line, L"Progress=")) {
            Send(UNIST_CODE_PROGRESS, StatusLines::ReadNumber(*value), L"");
        } else if (auto error = ValueAfter(line, L"Error=")) {
            std::wstring message = StatusLines::ReadText(*error);
            Send(UNIST_CODE_ERROR, 0.0, message.c_str());
            result = kStatusFailed;
        } else if (auto state = ValueAfter(line, L"State=")) {
            std::wstring word = StatusLines::ReadWord(*state);
            if (word == L"Success") {
                Send(UNIST_CODE_SUCCESS, 0.0, L"");
                result = kStatusSucceeded;
            } else if (word == L"Fail") {
                Send(UNIST_CODE_ERROR, 0.0, kUninstallFailedText);
                result = kStatusFailed;
            }
        } else if (auto encode = ValueAfter(line, L"Encode=")) {
            // Only UTF8 is recognised; any other Encode word, a number included, selects code page
            // 0, which the next read uses.
            codePage_ = StatusLines::ReadWord(*encode) == L"UTF8" ? 65001 : 0;
        }
    }
    return result;
}
