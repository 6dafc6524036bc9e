// A fresh process that starts the library and dispatches twice, printing
// what it sees: the first dispatch of a process must not block its caller.
// Usage: dispatch-probe <collector URL> <data file path>

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "analytics/sdk/Dispatch.h"
#include "analytics/sdk/Sdk.h"
#include "analytics/sdk/SendState.h"

namespace {

bool WaitForZero(const usage_analytics::PendingCounter& pending) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pending.load() != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using usage_analytics::Sdk;
    if (argc != 3) {
        std::cerr << "usage: dispatch-probe <collector URL> <data file path>\n";
        return 2;
    }
    std::cout << "flag-at-start=" << usage_analytics::LastSendOk() << std::endl;
    if (!Sdk::Init(argv[2], argv[1], "probe-device", false)) {
        return 1;
    }
    auto pending = std::make_shared<usage_analytics::PendingCounter>(0);

    (void)Sdk::TrackEvent("KtEventLaunch", usage_analytics::PropertiesNode());
    pending->store(1);
    usage_analytics::Dispatch(pending, true);
    std::cout << "dispatched" << std::endl;
    if (!WaitForZero(*pending)) {
        std::cout << "first-flush-timeout" << std::endl;
        return 1;
    }
    std::cout << "first-flush-done flag=" << usage_analytics::LastSendOk() << std::endl;

    (void)Sdk::TrackEvent("KtEventLaunch", usage_analytics::PropertiesNode());
    pending->store(1);
    usage_analytics::Dispatch(pending, true);
    // Back on the caller's thread: the record is out when Dispatch returns.
    std::cout << "second pending=" << pending->load()
              << " queued=" << Sdk::Instance()->consumer().QueueSize() << std::endl;
    Sdk::Destroy();
    return 0;
}
