#include "app/settings/InstallerSettings.h"

#include <limits>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "utils/CommandLine.h"
#include "utils/Log.h"

namespace {

// Each value is read into a buffer of this many characters, zero included.
constexpr uint32_t kValueBufferChars = 260;
constexpr wchar_t kProductName[] = L"Quibex";

std::wstring ReadValue(const std::wstring& file, const wchar_t* key,
                       std::wstring_view defaultText) {
    return platform::GetProfileString(kSettingsSection, key, defaultText, file, kValueBufferChars);
}

// The settings record exists before main runs, so everything built during
// static initialisation may read it.
InstallerSettings& g_settings = InstallerSettings::Instance();

}  // namespace

InstallerSettings::InstallerSettings() : InstallerSettings(platform::ExecutablePath()) {}

InstallerSettings::InstallerSettings(std::wstring_view executablePath) {
    SetDownloadUrl(kBuiltInDownloadUrl);
    LoadSettingsFile(executablePath);
}

InstallerSettings& InstallerSettings::Instance() {
    // Never destroyed: detached download threads may still read it while
    // the process ends.
    static InstallerSettings* const settings = new InstallerSettings();
    return *settings;
}

void InstallerSettings::LoadSettingsFile() {
    LoadSettingsFile(platform::ExecutablePath());
}

void InstallerSettings::LoadSettingsFile(std::wstring_view executablePath) {
    // The whole path: a path cut to the old 259-character limit would name
    // another file.
    const std::wstring exePath(executablePath);
    ExeName = platform::FileNamePart(exePath);
    const std::wstring file = platform::FolderPart(exePath) + L"\\" + kSettingsFileName;
    if (!exePath.empty() && platform::FileExists(file) && !platform::DirectoryExists(file)) {
        SetDownloadUrl(ReadValue(file, L"DownloadUrl", kBuiltInDownloadUrl));

        // As the profile API reads integers: a missing or empty value gives
        // the default, text that is not a number gives 0.
        const std::wstring typeText = ReadValue(file, L"DownloadType", L"");
        int type = 0;
        DownloadType = typeText.empty() ? 1 : Utils::ParseLeadingInt(typeText, type) ? type : 0;

        IsCheckNet = ReadValue(file, L"IsCheckNet", L"true") == L"true";
        IsEnableAppAnalytics = ReadValue(file, L"IsEnableAppAnalytics", L"true") == L"true";
        SetDlAppNameSuffix(ReadValue(file, L"DlAppNameSuffix", L".downloader"), L"settings file");
        DlAppVersion = ReadValue(file, L"m_DlAppVersion", L"");

        double scale = 0.0;
        DownloadScale = Utils::ParseLeadingDouble(ReadValue(file, L"DownloadScale", L"0.7"), scale)
                            ? scale
                            : 0.0;

        InstCmd = ReadValue(file, L"InstCmd", L"");
    }
    ProductName = kProductName;
    ProductVersion = L"1.7.9";
}

void InstallerSettings::ApplyCommandLine() {
    ApplyCommandLine(platform::CurrentCommandLine());
}

void InstallerSettings::ApplyCommandLine(std::wstring_view commandLine) {
    const CommandLineOptions options = Utils::SplitCommandLine(commandLine);
    auto has = [&](const wchar_t* key) { return options.count(key) != 0; };

    if (has(L"-downloadurl")) {
        SetDownloadUrl(Utils::GetOptionText(options, L"-downloadurl"));
    }
    if (has(L"-downloadtype")) {
        DownloadType = Utils::GetOptionInt(options, L"-downloadtype");
    }
    if (has(L"-downloadscale")) {
        DownloadScale = Utils::GetOptionDouble(options, L"-downloadscale",
                                               std::numeric_limits<double>::quiet_NaN());
    }
    if (has(L"-ischecknet")) {
        IsCheckNet = Utils::GetOptionBool(options, L"-ischecknet");
    }
    if (has(L"-isenableappanalytics")) {
        IsEnableAppAnalytics = Utils::GetOptionBool(options, L"-isenableappanalytics");
    }
    if (has(L"-dlappnamesuffix")) {
        SetDlAppNameSuffix(Utils::GetOptionText(options, L"-dlappnamesuffix"), L"command line");
    }
    if (has(L"-dlappversion")) {
        DlAppVersion = Utils::GetOptionText(options, L"-dlappversion");
    }
    if (has(L"-instcmd")) {
        InstCmd = Utils::GetOptionText(options, L"-instcmd");
    }
    if (has(L"-language")) {
        LanguageIndex = Utils::GetOptionInt(options, L"-language");
        LanguageOption = Utils::GetOptionText(options, L"-language");
    }
    if (has(L"-insnew")) {
        InsNew = Utils::GetOptionBool(options, L"-insnew");
    }
}

void InstallerSettings::SetDlAppNameSuffix(const std::wstring& suffix, const wchar_t* source) {
    // The product name with the suffix names the analytics folder and files
    // of this application: it must stay one name inside its folder.
    if (!platform::IsPlainFileName(kProductName + suffix)) {
        QUIBEX_LOG(L"InstallerSettings::SetDlAppNameSuffix",
                   L"DlAppNameSuffix from the %s refused, it is no plain name: %s\r\n", source,
                   suffix);
        return;
    }
    DlAppNameSuffix = suffix;
}

void InstallerSettings::SetDownloadUrl(std::wstring_view url) {
    DownloadUrl = ResolveRoute(url);
}
