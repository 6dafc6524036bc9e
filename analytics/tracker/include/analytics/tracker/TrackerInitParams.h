#pragma once
// What the caller tells the tracker about the application it reports for.

#include <string>

#include "analytics/tracker/KtEnums.h"

namespace kelto::usage {

struct TrackerInitParams {
    std::string appName;     // required
    std::string appVersion;  // required
    std::string appStore;    // required: the distribution channel
    std::string downloadAppId;
    std::string downloadAppVersion;
    std::string logFilePath;  // empty: "<storage directory><app name>_KTSLog.txt"
    KtEdition edition = KtEditionChina;
    std::string collectorUrl;  // empty: the default collector
};

}  // namespace kelto::usage
