#include "TransferLibrary.h"

#include <curl/curl.h>

#include "analytics/sdk/Dispatch.h"
#include "platform/TransferLibrary.h"
#include "utils/Log.h"

TransferLibrary::TransferLibrary() {
    platform::SetTransferLibraryInitFlags(CURL_GLOBAL_ALL);
}

bool TransferLibrary::ready() const {
    return platform::TransferLibraryReady();
}

TransferLibrary::~TransferLibrary() {
    // Every worker of the window and the orchestrator is joined by now; an
    // upload still on a thread of its own must end before libcurl goes.
    usage_analytics::WaitForDispatchThreads();
    platform::ReleaseTransferLibrary();
    if (!silent_) {
        QUIBEX_LOG(L"wWinMain", L"transfer library released\r\n");
    }
}
