// Looking for the accessibility bus never holds the window: a session bus
// that takes the connection and then says nothing is given up on.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/AccessibilityBus.h"

namespace {

using namespace std::chrono_literals;

// A socket that accepts every connection and never writes a byte.
class SilentBus {
public:
    explicit SilentBus(const std::filesystem::path& path) : path_(path) {
        std::filesystem::remove(path_);
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.string().copy(address.sun_path, sizeof address.sun_path - 1);
        bound_ =
            bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 4) == 0;
        accepting_ = std::thread([this] {
            for (;;) {
                const int connection = accept(listener_, nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                held_.push_back(connection);
            }
        });
    }
    ~SilentBus() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        accepting_.join();
        for (int connection : held_) {
            close(connection);
        }
        std::filesystem::remove(path_);
    }
    bool bound() const { return bound_; }

private:
    std::filesystem::path path_;
    int listener_ = -1;
    bool bound_ = false;
    std::vector<int> held_;
    std::thread accepting_;
};

TEST(AccessibilityBus, ASessionBusThatNeverAnswersMeansNoBusInsteadOfAFrozenWindow) {
    const auto path =
        std::filesystem::temp_directory_path() / ("quibex-silent-bus-" + std::to_string(getpid()));
    SilentBus bus(path);
    ASSERT_TRUE(bus.bound());
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path.string()).c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
    unsetenv("QUIBEX_A11Y");
    unsetenv("NO_AT_BRIDGE");

    // Shared with the asking thread, which may still be finishing its answer.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> present = answer->get_future();
    std::thread([answer] { answer->set_value(platform::ui::AccessibilityBusPresent()); }).detach();
    if (present.wait_for(20s) != std::future_status::ready) {
        ADD_FAILURE() << "still waiting for the silent bus after 20 s";
        std::_Exit(1);  // the waiting thread cannot be joined
    }
    EXPECT_FALSE(present.get());
}

}  // namespace
