#pragma once
// The one process-wide settings record. Built during static initialisation
// from the built-in defaults and "KeltoInstallerConfig.ini" beside the
// executable; start-up applies the command line. Written only on the main
// thread before any worker exists; afterwards every thread reads the fields
// directly, without locking.

#include <cstdint>
#include <string>
#include <string_view>

// The product's identifier for the download route.
inline constexpr int32_t kProductId = 568;

// The package download endpoint used when nothing else names one.
inline constexpr wchar_t kBuiltInDownloadUrl[] = L"https://download.quibex.invalid/software/355";

inline constexpr wchar_t kSettingsFileName[] = L"KeltoInstallerConfig.ini";
inline constexpr wchar_t kSettingsSection[] = L"Install";

// "${ROUTE}" in a download URL becomes the route name for this system.
inline constexpr wchar_t kRoutePlaceholder[] = L"${ROUTE}";

struct InstallerSettings {
    std::wstring ProductName = L"Quibex";
    std::wstring ProductVersion = L"1.7.9";
    std::wstring ExeName = L"NULL";
    std::wstring DlAppNameSuffix = L".downloader";
    std::wstring DlAppVersion;
    std::wstring InstCmd;
    std::wstring DownloadUrl;
    int32_t DownloadType = 1;
    bool IsCheckNet = false;
    bool IsEnableAppAnalytics = true;
    double DownloadScale = 0.7;
    bool CurlReady = true;
    std::wstring AbGroup = L"IN";
    int32_t LanguageIndex = 0;
    // "-language" as given: a language code ("en-US") or a table index
    // ("1"); empty when the command line has none.
    std::wstring LanguageOption;
    bool InsNew = false;

    // The built-in defaults, then the settings file beside this executable.
    InstallerSettings();
    // The built-in defaults, then the settings file beside `executablePath`
    // (a Windows path); for running the same load from elsewhere.
    explicit InstallerSettings(std::wstring_view executablePath);

    // Fills the record from the settings file beside the running executable.
    void LoadSettingsFile();
    void LoadSettingsFile(std::wstring_view executablePath);

    // Overrides the fields whose options are on this process's command line.
    void ApplyCommandLine();
    void ApplyCommandLine(std::wstring_view commandLine);

    // DownloadUrl := ResolveRoute(url).
    void SetDownloadUrl(std::wstring_view url);
    // DlAppNameSuffix := suffix, unless "Quibex" + suffix is no plain file
    // name (a separator, "..", a drive, a device name): then the value is
    // refused with a log line naming `source` and the field keeps its value.
    void SetDlAppNameSuffix(const std::wstring& suffix, const wchar_t* source);

    std::wstring GetAbGroup() const { return AbGroup; }

    // The process-wide record.
    static InstallerSettings& Instance();
};

// The URL with every "${ROUTE}" replaced by "download_silent_xp",
// "download_silent_64" or "download_silent", as this system needs.
std::wstring ResolveRoute(std::wstring_view url);
