// Windows command lines: splitting by the CommandLineToArgvW rules, quoting
// that reads back unchanged, and the command line of this process.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "HostFiles.h"
#include "Machine.h"
#include "TextCodec.h"
#include "WindowsCommandLine.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace platform {

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

std::vector<std::string> OwnArguments() {
    std::vector<std::string> args;
    auto bytes = detail::ReadHostFile("/proc/self/cmdline");
    if (!bytes) {
        return args;
    }
    size_t start = 0;
    while (start < bytes->size()) {
        size_t end = bytes->find('\0', start);
        if (end == std::string::npos) {
            end = bytes->size();
        }
        args.push_back(bytes->substr(start, end - start));
        start = end + 1;
    }
    return args;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
    std::vector<std::wstring> args;
    if (commandLine.empty()) {
        args.push_back(ExecutablePath());
        return args;
    }
    size_t pos = 0;
    // The program: up to the closing quote or the first blank, backslashes literal.
    std::wstring program;
    if (commandLine[0] == L'"') {
        pos = 1;
        while (pos < commandLine.size() && commandLine[pos] != L'"') {
            program.push_back(commandLine[pos++]);
        }
        if (pos < commandLine.size()) {
            ++pos;
        }
    } else {
        while (pos < commandLine.size() && !IsBlank(commandLine[pos])) {
            program.push_back(commandLine[pos++]);
        }
    }
    args.push_back(std::move(program));

    while (true) {
        while (pos < commandLine.size() && IsBlank(commandLine[pos])) {
            ++pos;
        }
        if (pos >= commandLine.size()) {
            break;
        }
        std::wstring arg;
        // Quotes of the current run that count towards "in quotes": 0 outside,
        // 1 inside (2 closes again, 3 gives a literal quote and closes).
        int quotes = 0;
        size_t backslashes = 0;
        while (pos < commandLine.size() && (quotes != 0 || !IsBlank(commandLine[pos]))) {
            const wchar_t c = commandLine[pos++];
            if (c == L'\\') {
                arg.push_back(c);
                ++backslashes;
                continue;
            }
            if (c != L'"') {
                arg.push_back(c);
                backslashes = 0;
                continue;
            }
            if (backslashes % 2 == 0) {
                // 2n backslashes: n of them, and the quote opens or closes.
                arg.resize(arg.size() - backslashes / 2);
                ++quotes;
            } else {
                // 2n+1 backslashes: n of them and a literal quote.
                arg.resize(arg.size() - backslashes / 2 - 1);
                arg.push_back(L'"');
            }
            backslashes = 0;
            // Consecutive quotes, the one that opened the quoted text counted:
            // every third is a literal quote, and that one ends the quoting
            // (""" inside quotes, or "" right after the opening one).
            while (pos < commandLine.size() && commandLine[pos] == L'"') {
                if (++quotes == 3) {
                    arg.push_back(L'"');
                    quotes = 0;
                }
                ++pos;
            }
            if (quotes == 2) {
                quotes = 0;
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::wstring QuoteText(std::wstring_view text) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // 2n+1 backslashes before a quote read back as n and a literal quote.
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    // Before the closing quote 2n backslashes read back as n: a folder ending
    // in a backslash must not turn the closing quote into a literal one.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::wstring QuoteArgument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring_view::npos) {
        return std::wstring(argument);
    }
    return QuoteText(argument);
}

std::wstring CurrentCommandLine() {
    const std::vector<std::string> own = OwnArguments();
    std::vector<std::wstring> wide;
    for (const auto& arg : own) {
        wide.push_back(detail::Utf8ToWideLossy(arg));
    }
    // A parent of this layer handed over the exact line; it is ours when its
    // arguments are the ones we were started with.
    if (const char* handed = detail::HostVariable(detail::kCommandLineVariable)) {
        const std::wstring line = detail::Utf8ToWideLossy(handed);
        const auto split = SplitCommandLine(line);
        if (split.size() == wide.size() && !wide.empty() &&
            std::equal(split.begin() + 1, split.end(), wide.begin() + 1)) {
            return line;
        }
    }
    if (wide.empty()) {
        return QuoteArgument(ExecutablePath());
    }
    std::wstring program =
        wide[0].find(L'/') != std::wstring::npos ? FromHostPath(own[0]) : wide[0];
    std::wstring line =
        program.find_first_of(L" \t") != std::wstring::npos ? L"\"" + program + L"\"" : program;
    for (size_t i = 1; i < wide.size(); ++i) {
        line += L" " + QuoteArgument(wide[i]);
    }
    return line;
}

}  // namespace platform
