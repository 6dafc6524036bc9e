#include "TrackerStart.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "analytics/tracker/UsageTracker.h"
#include "platform/StartupTrace.h"

namespace {

struct StartState {
    std::mutex mutex;
    std::condition_variable ended;
    bool underWay = false;
    std::thread worker;
    std::thread::id workerId;
};

// Never destroyed: a start that nobody finished must not meet a destroyed
// state during exit.
StartState& State() {
    static auto* state = new StartState();
    return *state;
}

void RunStart(const kelto::usage::TrackerInitParams& params) {
    kelto::usage::CreateTracker(params);
    platform::TraceStartupPhase("analytics ready");
    StartState& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.underWay = false;
    }
    state.ended.notify_all();
}

}  // namespace

void BeginTrackerStart(const kelto::usage::TrackerInitParams& params) {
    FinishTrackerStart();
    // A program that ends without the final stop still waits for the start
    // before its static objects go.
    static const bool joinedAtExit = std::atexit(FinishTrackerStart) == 0;
    static_cast<void>(joinedAtExit);
    StartState& state = State();
    std::unique_lock lock(state.mutex);
    state.underWay = true;
    try {
        state.worker = std::thread([params] { RunStart(params); });
        state.workerId = state.worker.get_id();
    } catch (const std::system_error&) {
        // No thread to be had: start here, as the installer always could.
        lock.unlock();
        RunStart(params);
    }
}

void AwaitTrackerStart() {
    StartState& state = State();
    std::unique_lock lock(state.mutex);
    if (std::this_thread::get_id() == state.workerId) {
        return;
    }
    state.ended.wait(lock, [&state] { return !state.underWay; });
}

void FinishTrackerStart() {
    AwaitTrackerStart();
    StartState& state = State();
    std::thread worker;
    {
        std::lock_guard lock(state.mutex);
        if (std::this_thread::get_id() == state.workerId) {
            return;
        }
        worker = std::move(state.worker);
    }
    if (worker.joinable()) {
        worker.join();
    }
}
