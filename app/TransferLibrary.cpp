#include "TransferLibrary.h"

#include <curl/curl.h>

#include "analytics/sdk/Dispatch.h"
#include "utils/Log.h"

TransferLibrary::TransferLibrary() : ready_(curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK) {}

TransferLibrary::~TransferLibrary() {
    // Every worker of the window and the orchestrator is joined by now; an
    // upload still on a thread of its own must end before libcurl goes.
    usage_analytics::WaitForDispatchThreads();
    curl_global_cleanup();
    if (!silent_) {
        QUIBEX_LOG(L"wWinMain", L"transfer library released\r\n");
    }
}
