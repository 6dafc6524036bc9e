// Finding the accessibility bus and loading the AT-SPI bridge onto it.

#include "platform/ui/AccessibilityBus.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/DebugOutput.h"

namespace platform::ui {

namespace {

constexpr char kBridgeLibrary[] = "libatk-bridge-2.0.so.0";
constexpr char kToolkitLibrary[] = "libatk-1.0.so.0";
constexpr char kBusLauncherName[] = "org.a11y.Bus";
// A session bus that answers is local and quick; one that does not is no
// reason to hold the installer's window.
constexpr int kSessionBusAnswerMs = 1000;

// Cancels a cancellable unless disarmed (destroyed) within a time limit,
// from a thread of its own: the connection's handshake would otherwise
// wait as long as a silent bus keeps the socket open.
class Deadline {
public:
    Deadline(GCancellable* cancellable, std::chrono::milliseconds limit) {
        try {
            watch_ = std::thread([this, cancellable, limit] {
                std::unique_lock lock(mutex_);
                if (!disarmed_.wait_for(lock, limit, [this] { return done_; })) {
                    g_cancellable_cancel(cancellable);
                }
            });
        } catch (const std::system_error&) {
        }
    }
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        disarmed_.notify_all();
        if (watch_.joinable()) {
            watch_.join();
        }
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    bool watching() const { return watch_.joinable(); }

private:
    std::mutex mutex_;
    std::condition_variable disarmed_;
    bool done_ = false;
    std::thread watch_;
};

bool bridgeRunning = false;
void* toolkit = nullptr;

std::optional<bool> Switch() {
    const char* ours = std::getenv("QUIBEX_A11Y");
    if (ours != nullptr && std::string(ours) == "0") {
        return false;
    }
    const char* toolkits = std::getenv("NO_AT_BRIDGE");
    if (toolkits != nullptr && std::string(toolkits) == "1") {
        return false;
    }
    if (ours != nullptr && std::string(ours) == "1") {
        return true;
    }
    return std::nullopt;
}

// The session bus as named by the environment, or the user's runtime
// folder's "bus" socket; never an autolaunched one.
std::string SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        address != nullptr && *address != '\0') {
        return address;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info {};
        if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            return "unix:path=" + socket;
        }
    }
    return {};
}

// The handshake, the greeting and the question together get one time limit.
bool LauncherOwnsName(const std::string& address, GCancellable* cancellable) {
    const Deadline deadline(cancellable, std::chrono::milliseconds(kSessionBusAnswerMs));
    if (!deadline.watching()) {
        return false;  // no thread to keep time: better no screen reader than a frozen window
    }
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, cancellable, &error);
    if (connection == nullptr) {
        g_clear_error(&error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kBusLauncherName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kSessionBusAnswerMs, cancellable, &error);
    gboolean owned = FALSE;
    if (reply != nullptr) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_clear_error(&error);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return owned != FALSE;
}

bool LauncherRunsOnSessionBus() {
    const std::string address = SessionBusAddress();
    if (address.empty()) {
        return false;
    }
    GCancellable* cancellable = g_cancellable_new();
    const bool owned = LauncherOwnsName(address, cancellable);
    g_object_unref(cancellable);
    return owned;
}

bool Detect() {
    if (std::optional<bool> chosen = Switch()) {
        return *chosen;
    }
    if (const char* bus = std::getenv("AT_SPI_BUS_ADDRESS"); bus != nullptr && *bus != '\0') {
        return true;
    }
    return LauncherRunsOnSessionBus();
}

}  // namespace

bool AccessibilityBusPresent() {
    static const bool present = Detect();
    return present;
}

bool LoadAccessibilityToolkit() {
    if (toolkit != nullptr) {
        return true;
    }
    if (!AccessibilityBusPresent()) {
        return false;
    }
    // The bridge links the same library, so both see one set of types.
    toolkit = dlopen(kToolkitLibrary, RTLD_NOW | RTLD_LOCAL);
    if (toolkit == nullptr) {
        platform::OutputDebugTextNarrow(std::string("accessibility toolkit not loaded: ") +
                                        dlerror() + "\n");
        return false;
    }
    return true;
}

void* AccessibilityToolkitFunction(const char* name) {
    return toolkit != nullptr ? dlsym(toolkit, name) : nullptr;
}

bool AccessibilityBridgeRunning() {
    return bridgeRunning;
}

bool StartAccessibilityBridge() {
    if (bridgeRunning) {
        return true;
    }
    if (!AccessibilityBusPresent()) {
        return false;
    }
    // Kept loaded for the life of the process: the bus may call it any time.
    void* library = dlopen(kBridgeLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        platform::OutputDebugTextNarrow(std::string("accessibility bridge not loaded: ") +
                                        dlerror() + "\n");
        return false;
    }
    using InitFunction = int (*)(int*, char***);
    auto init = reinterpret_cast<InitFunction>(dlsym(library, "atk_bridge_adaptor_init"));
    if (init == nullptr || init(nullptr, nullptr) != 0) {
        platform::OutputDebugTextNarrow("accessibility bridge did not start\n");
        return false;
    }
    g_main_context_acquire(g_main_context_default());
    bridgeRunning = true;
    return true;
}

}  // namespace platform::ui
