/*
 * Loads libcurl at run time, resolves its entry points once and runs its global initialisation
 * with flags that were set beforehand. Instance is a singleton that is never deleted, and
 * entryPoints guards the load with call_once, so concurrent first callers wait for one load.
 * Curl() and the three public functions only forward to that instance. The flags count only if
 * SetTransferLibraryInitFlags runs before the first Curl() call, because load reads them once.
 * Release cleans up only after a global initialisation that succeeded.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/StartupTrace.h"
#include "platform/TransferLibrary.h"

namespace platform {

namespace detail {

namespace {

constexpr char kCurlLibrary[] = "libcurl.so.4";
// A marker for "no flags set". With it, load skips curl_global_init, initResult_ stays
// CURLE_FAILED_INIT, ready() is false and release does nothing.
constexpr long kNoGlobalInit = -1;

class CurlLibrary {
public:
    static CurlLibrary& Instance() {
        // Never destroyed: transfers may still ask for it while statics go.
        static auto* library = new CurlLibrary;
        return *library;
    }

    const CurlEntryPoints& entryPoints() {
        // A load that fails still returns normally, so it is never tried again and every caller
        // gets entries_ with loaded false.
        std::call_once(once_, [this] { load(); });
        return entries_;
    }

    void setInitFlags(long flags) { initFlags_.store(flags); }

    // True only when the library loaded, global initialisation was asked for, and it returned
    // CURLE_OK.
    bool ready() { return entryPoints().loaded && initResult_ == CURLE_OK; }

    // Loading it only to clean it up would gain nothing.
    void release() {
        if (initialised_.load()) {
            entries_.globalCleanup();
        }
    }

private:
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
        // The && stops at the first missing symbol. Some pointers may then be set while loaded
        // stays false, and the forwarding functions check loaded before using any of them.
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
        // Set even when global initialisation failed, so calls are still forwarded. ready()
        // reports that failure separately.
        e.loaded = true;
        initialised_.store(initResult_ == CURLE_OK);
        TraceStartupPhase("transfer library");
    }

    std::once_flag once_;
    CurlEntryPoints entries_;
    CURLcode initResult_ = CURLE_FAILED_INIT;
    // Loaded and globally initialised: what needs the clean-up.
    std::atomic<bool> initialised_{false};
    // Set on the main thread before any thread that may transfer starts.
    std::atomic<long> initFlags_{kNoGlobalInit};
};

}  // namespace

const CurlEntryPoints& Curl() {
    return CurlLibrary::Instance().entryPoints();
}

}  // namespace detail

void SetTransferLibraryInitFlags(long flags) {
    detail::CurlLibrary::Instance().setInitFlags(flags);
}

bool TransferLibraryReady() {
    return detail::CurlLibrary::Instance().ready();
}

void ReleaseTransferLibrary() {
    detail::CurlLibrary::Instance().release();
}

}  // namespace platform
