// The child installer's status lines and the events they give.

#include <string>
#include <string_view>

#include "install/CInstaller.h"
#include "install/InstallEvents.h"
#include "install/StatusLines.h"
#include "utils/Log.h"

namespace {

// The text sent with IST_CODE_FAIL for State=Fail.
constexpr wchar_t kInstallFailedText[] = L"安装包安装失败";

// Maps the StartupStyle word to the event value: AutoStartup gives 1 and UserStartup gives 2.
int StartupStyleValue(const std::wstring& word) {
    if (word == L"AutoStartup") {
        return 1;
    }
    if (word == L"UserStartup") {
        return 2;
    }
    return 0;  // "NonStartup" and every word we do not know
}

}  // namespace

// Parses one chunk of complete lines. Each line matches at most one key, tested in the order
// below, and a line with no known key is ignored. Returns the verdict of the last State=Success,
// State=Fail or Error= line in the chunk, or kStatusUndecided when none appeared.
int CInstaller::Parse(const wchar_t* text) {
    using StatusLines::ReadText;
    using StatusLines::ReadWord;
    using StatusLines::ValueAfter;

    int result = kStatusUndecided;
    if (text == nullptr) {
        return result;
    }
    auto sendText = [this](int code, std::wstring_view value) {
        std::wstring delivered = ReadText(value);
        Send(code, 0.0, delivered.c_str());
    };
    // A missing number sends 0, and a negative one is sent as its unsigned bit pattern, e.g. -1
    // becomes 4294967295.
    auto sendDetention = [this](int code, std::wstring_view value) {
        int32_t number = StatusLines::ReadInt(value).value_or(0);
        Send(code, static_cast<double>(static_cast<uint32_t>(number)), L"");
    };

    for (std::wstring_view line : StatusLines::Split(text)) {
        if (auto value = ValueAfter(line, L"Progress=")) {
            Send(IST_CODE_PROGRESS, StatusLines::ReadNumber(*value), L"");
        } else if (auto instPath = ValueAfter(line, L"InstPath=")) {
            sendText(IST_CODE_INST_PATH, *instPath);
        } else if (auto state = ValueAfter(line, L"State=")) {
            // Words other than Success and Fail send nothing and decide nothing.
            std::wstring word = ReadWord(*state);
            if (word == L"Success") {
                Send(IST_CODE_SUCCESS, 0.0, L"");
                result = kStatusSucceeded;
            } else if (word == L"Fail") {
                Send(IST_CODE_FAIL, 0.0, kInstallFailedText);
                result = kStatusFailed;
            }
        } else if (auto version = ValueAfter(line, L"InstallVersion=")) {
            // Like "%d.%d.%d": each number read is kept, up to the first that is not there.
            std::wstring_view rest = *version;
            int* fields[] = {&version_.major, &version_.minor, &version_.patch};
            for (size_t i = 0; i < 3; ++i) {
                // E.g. "2.5" sets major to 2 and minor to 5 and leaves patch as it was, while
                // "2x5" sets only major.
                auto number = StatusLines::ReadInt(rest, &rest);
                if (!number) {
                    break;
                }
                *fields[i] = *number;
                if (i < 2) {
                    if (rest.empty() || rest.front() != L'.') {
                        break;
                    }
                    rest.remove_prefix(1);
                }
            }
        } else if (auto exePath = ValueAfter(line, L"ExePath=")) {
            std::wstring path = ReadText(*exePath);
            QUIBEX_LOG(L"CInstaller::Parse", L"ExePath: %s", path);
            Send(IST_CODE_EXE_PATH, 0.0, path.c_str());
        } else if (auto startExe = ValueAfter(line, L"StartExe=")) {
            // StartExe and ExePath both give IST_CODE_EXE_PATH; only ExePath is also logged.
            sendText(IST_CODE_EXE_PATH, *startExe);
        } else if (auto uninstExePath = ValueAfter(line, L"UninstExePath=")) {
            sendText(IST_CODE_UNINST_EXE, *uninstExePath);
        } else if (auto uninstExe = ValueAfter(line, L"UninstExe=")) {
            sendText(IST_CODE_UNINST_EXE, *uninstExe);
        } else if (auto uninstEp = ValueAfter(line, L"UninstEp=")) {
            sendText(IST_CODE_UNINST_EP, *uninstEp);
        } else if (auto error = ValueAfter(line, L"Error=")) {
            std::wstring message = ReadText(*error);
            // Error sends 1000 as its value, where State=Fail sends 0.
            Send(IST_CODE_FAIL, 1000.0, message.c_str());
            result = kStatusFailed;
        } else if (auto topShow = ValueAfter(line, L"TopShowDetention=")) {
            sendDetention(IST_CODE_TOP_SHOW_DETENTION, *topShow);
        } else if (auto finishClose = ValueAfter(line, L"FinsihCloseDetention=")) {
            sendDetention(IST_CODE_FINISH_CLOSE_DETENTION, *finishClose);
        } else if (auto startUrl = ValueAfter(line, L"StartUrl=")) {
            sendText(IST_CODE_START_URL, *startUrl);
        } else if (auto style = ValueAfter(line, L"StartupStyle=")) {
            Send(IST_CODE_STARTUP_STYLE, StartupStyleValue(ReadWord(*style)), L"");
        } else if (auto encode = ValueAfter(line, L"Encode=")) {
            // The new code page applies from the next read; the rest of this chunk was already
            // decoded.
            SetCodePage(ReadWord(*encode));
        } else if (auto message = ValueAfter(line, L"Message=")) {
            sendText(IST_CODE_MESSAGE, *message);
        }
    }
    return result;
}

// UTF8 gives 65001 and ACP gives 0; any other word is read as a number, so "1252" gives 1252 and a
// word with no leading number gives 0, the ANSI code page.
void CInstaller::SetCodePage(const std::wstring& word) {
    int codePage = 0;
    if (word == L"UTF8") {
        codePage = 65001;
    } else if (word == L"ACP") {
        codePage = 0;
    } else {
        codePage = StatusLines::ReadInt(word).value_or(0);
    }
    if (!StatusChunks::CanDecode(codePage)) {
        // Output in a code page we cannot read would be lost, its verdict included.
        QUIBEX_LOG(L"CInstaller::Parse", L"Encode=%d unknown, reading the ANSI code page\r\n",
                   codePage);
        codePage = 0;
    }
    codePage_ = codePage;
}
