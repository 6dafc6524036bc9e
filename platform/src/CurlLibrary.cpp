#include "CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "platform/DebugOutput.h"
#include "platform/StartupTrace.h"
#include "platform/TransferLibrary.h"

namespace platform {

namespace detail {

namespace {

constexpr char kCurlLibrary[] = "libcurl.so.4";
constexpr long kNoGlobalInit = -1;

class CurlLibrary {
public:
    static CurlLibrary& Instance() {
        // Never destroyed: transfers may still ask for it while statics go.
        static auto* library = new CurlLibrary;
        return *library;
    }

    const CurlEntryPoints& entryPoints() {
        std::call_once(once_, [this] { load(); });
        return entries_;
    }

    void startLoading(long flags) {
        std::lock_guard lock(threadMutex_);
        if (started_) {
            return;
        }
        started_ = true;
        initFlags_.store(flags);
        try {
            loader_ = std::thread([this] { entryPoints(); });
        } catch (const std::system_error&) {
            entryPoints();  // no thread: loaded here instead
        }
    }

    bool ready() {
        waitForLoader();
        return entryPoints().loaded && initResult_ == CURLE_OK;
    }

    void release() {
        if (ready()) {
            entries_.globalCleanup();
        }
    }

private:
    void waitForLoader() {
        std::lock_guard lock(threadMutex_);
        if (loader_.joinable()) {
            loader_.join();
        }
    }

    template <typename Function>
    bool resolve(void* handle, const char* name, Function& function) {
        function = reinterpret_cast<Function>(dlsym(handle, name));
        return function != nullptr;
    }

    void load() {
        // Kept loaded for the life of the process, like a linked library.
        void* handle = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = dlerror();
            OutputDebugTextNarrow(std::string("transfer library not loaded: ") +
                                  (why != nullptr ? why : kCurlLibrary) + "\n");
            return;
        }
        CurlEntryPoints& e = entries_;
        const bool complete = resolve(handle, "curl_global_init", e.globalInit) &&
                              resolve(handle, "curl_global_cleanup", e.globalCleanup) &&
                              resolve(handle, "curl_easy_init", e.easyInit) &&
                              resolve(handle, "curl_easy_cleanup", e.easyCleanup) &&
                              resolve(handle, "curl_easy_reset", e.easyReset) &&
                              resolve(handle, "curl_easy_perform", e.easyPerform) &&
                              resolve(handle, "curl_easy_setopt", e.easySetopt) &&
                              resolve(handle, "curl_easy_getinfo", e.easyGetinfo) &&
                              resolve(handle, "curl_easy_strerror", e.easyStrerror) &&
                              resolve(handle, "curl_slist_append", e.slistAppend) &&
                              resolve(handle, "curl_slist_free_all", e.slistFreeAll);
        if (!complete) {
            OutputDebugTextNarrow("transfer library lacks an entry point\n");
            return;
        }
        // The global initialisation comes before any transfer can start.
        if (const long flags = initFlags_.load(); flags != kNoGlobalInit) {
            initResult_ = e.globalInit(flags);
        }
        e.loaded = true;
        TraceStartupPhase("transfer library");
    }

    std::once_flag once_;
    CurlEntryPoints entries_;
    CURLcode initResult_ = CURLE_FAILED_INIT;
    std::mutex threadMutex_;
    bool started_ = false;
    // Set before the loading thread starts, which is before any other call.
    std::atomic<long> initFlags_{kNoGlobalInit};
    std::thread loader_;
};

}  // namespace

const CurlEntryPoints& Curl() {
    return CurlLibrary::Instance().entryPoints();
}

}  // namespace detail

void StartLoadingTransferLibrary(long flags) {
    detail::CurlLibrary::Instance().startLoading(flags);
}

bool TransferLibraryReady() {
    return detail::CurlLibrary::Instance().ready();
}

void ReleaseTransferLibrary() {
    detail::CurlLibrary::Instance().release();
}

}  // namespace platform
