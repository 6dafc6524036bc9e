#include "TrackerStart.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "analytics/tracker/UsageTracker.h"
#include "platform/StartupTrace.h"

namespace {

// A start held for the first frame goes on by itself after this long, so a
// window that never shows cannot keep analytics from starting.
constexpr std::chrono::seconds kLongestHold{2};

struct StartState {
    std::mutex mutex;
    std::condition_variable ended;
    std::condition_variable released;
    bool underWay = false;
    bool held = false;
    std::thread worker;
    std::thread::id workerId;
};

// Never destroyed: a start that nobody finished must not meet a destroyed
// state during exit.
StartState& State() {
    static auto* state = new StartState();
    return *state;
}

void WaitWhileHeld() {
    StartState& state = State();
    std::unique_lock lock(state.mutex);
    state.released.wait_for(lock, kLongestHold, [&state] { return !state.held; });
    state.held = false;
}

void RunStart(const kelto::usage::TrackerInitParams& params) {
    WaitWhileHeld();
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

void BeginTrackerStart(const kelto::usage::TrackerInitParams& params, bool held) {
    FinishTrackerStart();
    // A program that ends without the final stop still waits for the start
    // before its static objects go.
    static const bool joinedAtExit = std::atexit(FinishTrackerStart) == 0;
    static_cast<void>(joinedAtExit);
    StartState& state = State();
    std::unique_lock lock(state.mutex);
    state.underWay = true;
    state.held = held;
    try {
        state.worker = std::thread([params] { RunStart(params); });
        state.workerId = state.worker.get_id();
    } catch (const std::system_error&) {
        // No thread to be had: start here, as the installer always could.
        state.held = false;
        lock.unlock();
        RunStart(params);
    }
}

void ReleaseTrackerStart() {
    StartState& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.held = false;
    }
    state.released.notify_all();
}

void AwaitTrackerStart() {
    StartState& state = State();
    std::unique_lock lock(state.mutex);
    if (std::this_thread::get_id() == state.workerId) {
        return;
    }
    state.held = false;
    state.released.notify_all();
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
