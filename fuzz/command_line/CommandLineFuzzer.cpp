// The installer's command line: any line applies to the settings record the
// same way twice in a row, and arguments quoted by the Windows rules split
// back into the same arguments and options.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzMachine.h"
#include "app/settings/InstallerSettings.h"
#include "platform/Process.h"
#include "utils/CommandLine.h"

using namespace quibex::fuzz;

namespace {

constexpr const char* kTarget = "command_line";
// Records are built for this executable path, while the quoted lines start with the other one.
constexpr wchar_t kExecutable[] = L"C:\\fuzz\\none\\Quibex_setup.exe";
constexpr wchar_t kProgram[] = L"C:\\fuzz\\Quibex_setup.exe";

// NaN never equals itself, so two NaN scales must count as the same. Otherwise any line giving a
// NaN scale would fail the check.
bool SameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Only these ten fields are compared, so a field not listed here is never checked.
bool SameRecord(const InstallerSettings& a, const InstallerSettings& b) {
    return a.DownloadUrl == b.DownloadUrl && a.DownloadType == b.DownloadType &&
           a.IsCheckNet == b.IsCheckNet && a.IsEnableAppAnalytics == b.IsEnableAppAnalytics &&
           a.DlAppNameSuffix == b.DlAppNameSuffix && a.DlAppVersion == b.DlAppVersion &&
           SameNumber(a.DownloadScale, b.DownloadScale) && a.InstCmd == b.InstCmd &&
           a.LanguageIndex == b.LanguageIndex && a.InsNew == b.InsNew;
}

// Both records start fresh for the same executable, so any difference comes only from the second
// application.
void CheckApplied(std::wstring_view line) {
    InstallerSettings once(kExecutable);
    once.ApplyCommandLine(line);
    InstallerSettings twice(kExecutable);
    twice.ApplyCommandLine(line);
    twice.ApplyCommandLine(line);
    QUIBEX_FUZZ_CHECK(kTarget, SameRecord(once, twice), "applying a line twice changed the record");
}

void CheckQuoted(FuzzInput& input) {
    std::vector<std::wstring> arguments;
    // At most 16 arguments are built, each being the input up to the next \x01 read as UTF-8. NUL
    // characters are dropped, because a NUL cannot sit inside a command line.
    while (!input.empty() && arguments.size() < 16) {
        std::wstring argument;
        for (wchar_t c : WideFromUtf8(input.Until('\x01'))) {
            if (c != 0) {
                argument += c;
            }
        }
        arguments.push_back(argument);
    }
    std::wstring line = kProgram;
    // The program itself is expected as an option with an empty value.
    CommandLineOptions expected{{kProgram, L""}};
    for (const std::wstring& argument : arguments) {
        line += L" " + platform::QuoteArgument(argument);
        // A dash argument splits at its first '='. For example, "-url=a=b" is expected as key
        // "-url" with value "a=b", and "-x" as "-x" with an empty value.
        if (!argument.empty() && argument.front() == L'-') {
            size_t eq = argument.find(L'=');
            std::wstring value = eq == std::wstring::npos ? L"" : argument.substr(eq + 1);
            expected.emplace(argument.substr(0, eq), value);
        } else {
            // Any other argument, the empty one included, is expected as a key with an empty
            // value.
            expected.emplace(argument, L"");
        }
    }
    // Splitting must give back the program and then every argument unchanged, so quoting and
    // splitting undo each other.
    std::vector<std::wstring> split = platform::SplitCommandLine(line);
    QUIBEX_FUZZ_CHECK(kTarget, !split.empty() && split.front() == kProgram,
                      "the program is not the first argument");
    QUIBEX_FUZZ_CHECK(kTarget,
                      std::vector<std::wstring>(split.begin() + 1, split.end()) == arguments,
                      "quoted arguments split back different");
    QUIBEX_FUZZ_CHECK(kTarget, Utils::SplitCommandLine(line) == expected,
                      "the options differ from the arguments");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The instance is created before any check runs on this input.
    FuzzMachine::Instance();
    FuzzInput input(data, size);
    // The first byte picks the check. Even applies the rest as a raw line of wide units; odd
    // builds quoted arguments from it.
    if (input.Byte() % 2 == 0) {
        CheckApplied(WideUnits(input.Rest()));
    } else {
        CheckQuoted(input);
    }
    return 0;
}
