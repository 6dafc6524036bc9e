// The settings file beside the installer: any file loads (the same record
// every time), and a value written into it with the profile functions is
// the value the settings record then holds.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "FuzzMachine.h"
#include "app/settings/InstallerSettings.h"
#include "platform/Profile.h"

using namespace quibex::fuzz;

namespace {

constexpr const char* kTarget = "settings_file";
constexpr wchar_t kExecutable[] = L"C:\\fuzz\\Quibex_setup.exe";
constexpr wchar_t kFile[] = L"C:\\fuzz\\KeltoInstallerConfig.ini";
// Values are read into buffers of 260 characters, the zero included.
constexpr size_t kLongestValue = 259;

bool SameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool SameRecord(const InstallerSettings& a, const InstallerSettings& b) {
    return a.DownloadUrl == b.DownloadUrl && a.DownloadType == b.DownloadType &&
           a.IsCheckNet == b.IsCheckNet && a.IsEnableAppAnalytics == b.IsEnableAppAnalytics &&
           a.DlAppNameSuffix == b.DlAppNameSuffix && a.DlAppVersion == b.DlAppVersion &&
           SameNumber(a.DownloadScale, b.DownloadScale) && a.InstCmd == b.InstCmd &&
           a.ExeName == b.ExeName;
}

// A value the profile functions give back unchanged: one line, no blanks at
// either end, not in quotes, within the read buffer.
std::wstring PlainValue(std::wstring_view text) {
    std::wstring value;
    for (wchar_t c : text) {
        if (c != 0 && c != L'\r' && c != L'\n' && c != L'"' && c != L'\'') {
            value += c;
        }
    }
    while (!value.empty() && (value.back() == L' ' || value.back() == L'\t')) {
        value.pop_back();
    }
    size_t start = value.find_first_not_of(L" \t");
    value = start == std::wstring::npos ? std::wstring() : value.substr(start);
    return value.substr(0, kLongestValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzMachine& machine = FuzzMachine::Instance();
    FuzzInput input(data, size);
    std::wstring written = PlainValue(WideFromUtf8(input.Until('\x01')));
    std::string_view file = input.Rest();
    {
        std::ofstream out(machine.scratch() + "/KeltoInstallerConfig.ini",
                          std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }

    InstallerSettings first(kExecutable);
    InstallerSettings second(kExecutable);
    QUIBEX_FUZZ_CHECK(kTarget, SameRecord(first, second), "one file loads as two records");
    QUIBEX_FUZZ_CHECK(kTarget, first.ExeName == L"Quibex_setup.exe", "the program name is wrong");

    if (!platform::WriteProfileString(kSettingsSection, L"InstCmd", written.c_str(), kFile) ||
        !platform::WriteProfileString(kSettingsSection, L"m_DlAppVersion", written.c_str(),
                                      kFile)) {
        return 0;  // refused, the file is unchanged
    }
    InstallerSettings loaded(kExecutable);
    QUIBEX_FUZZ_CHECK(kTarget, loaded.InstCmd == written, "InstCmd does not read back");
    QUIBEX_FUZZ_CHECK(kTarget, loaded.DlAppVersion == written, "m_DlAppVersion does not read back");
    return 0;
}
