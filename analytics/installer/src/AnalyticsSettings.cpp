// What the installer's reports take from the Installer settings.
#include "AnalyticsSwitch.h"
#include "analytics/installer/InstallerAnalytics.h"
#include "analytics/tracker/Utf8Text.h"
#include "app/settings/InstallerSettings.h"

bool AnalyticsEnabled() {
    return InstallerSettings::Instance().IsEnableAppAnalytics;
}

// Each field is converted from the settings' wide text to UTF-8.
kelto::usage::TrackerInitParams TrackerParamsFromSettings() {
    const InstallerSettings& settings = InstallerSettings::Instance();
    using kelto::usage::WideToUtf8;
    kelto::usage::TrackerInitParams params;
    // The app name joins the product name and the download suffix, e.g. product "X" with suffix
    // "Y" gives "XY".
    params.appName = WideToUtf8(settings.ProductName + settings.DlAppNameSuffix);
    params.appVersion = WideToUtf8(settings.ProductVersion);
    params.appStore = WideToUtf8(settings.ExeName);
    // The download app id is the bare product name, without the suffix.
    params.downloadAppId = WideToUtf8(settings.ProductName);
    params.downloadAppVersion = WideToUtf8(settings.DlAppVersion);
    // The edition is fixed here rather than read from the settings.
    params.edition = kelto::usage::KtEditionChina;
    return params;  // default log file and collector
}
