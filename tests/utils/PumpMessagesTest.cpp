// Pumping the thread's window messages for a short while, on headless windows.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FreshMachine.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Ui.h"
#include "platform/ui/Window.h"
#include "utils/pump/PumpMessages.h"

namespace {

using namespace platform::ui;

constexpr MessageId kMsgPing = kMsgUser + 7;

std::atomic<int> g_timerTicks{0};
std::atomic<int> g_pings{0};

MessageResult CountingProc(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    if (message == kMsgTimer) {
        ++g_timerTicks;
        return 0;
    }
    if (message == kMsgPing) {
        ++g_pings;
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class PumpMessages : public quibex::test::FreshMachine {
protected:
    void SetUp() override {
        FreshMachine::SetUp();
        // The counters outlive a case when the cases share a process.
        g_timerTicks = 0;
        g_pings = 0;
        setEnv("QUIBEX_UI_BACKEND", "headless");
        const UiStartResult started = InitializeUi();
        ASSERT_TRUE(started.ok) << started.message;
        WindowClass windowClass;
        windowClass.name = L"PumpProbe";
        windowClass.procedure = &CountingProc;
        ASSERT_NE(RegisterWindowClass(windowClass), RegisterResult::Invalid);
        window_ = CreateWindowEx(0, L"PumpProbe", L"probe", kStylePopup, 0, 0, 50, 50,
                                 WindowHandle::None, 0, nullptr);
        ASSERT_NE(window_, WindowHandle::None);
    }
    void TearDown() override {
        if (IsWindow(window_)) {
            DestroyWindow(window_);
        }
        FreshMachine::TearDown();
    }

    WindowHandle window_ = WindowHandle::None;
};

TEST_F(PumpMessages, DispatchesUntilTheTimeRunsOut) {
    ASSERT_NE(SetTimer(window_, 1, 10), 0u);
    ASSERT_TRUE(PostMessage(window_, kMsgPing, 0, 0));
    EXPECT_TRUE(Utils::PumpMessages(window_));
    EXPECT_EQ(g_pings.load(), 1) << "the posted message was dispatched";
    EXPECT_GE(g_timerTicks.load(), 1) << "timers kept the loop going";
    KillTimer(window_, 1);
}

TEST_F(PumpMessages, AQuitMessageEndsThePumpAndIsPostedAgain) {
    ASSERT_TRUE(PostMessage(window_, kMsgPing, 0, 0));
    PostQuitMessage(42);
    EXPECT_FALSE(Utils::PumpMessages(window_));
    EXPECT_EQ(g_pings.load(), 1);
    Message message;
    EXPECT_EQ(GetMessage(message), 0) << "the caller's loop sees the quit message too";
    EXPECT_EQ(message.wParam, 42u);
}

TEST_F(PumpMessages, AWindowThatIsGoneEndsThePumpAtOnce) {
    const WindowHandle gone = window_;
    ASSERT_TRUE(DestroyWindow(gone));
    EXPECT_FALSE(Utils::PumpMessages(gone));
}

TEST_F(PumpMessages, TheWindowClosingMeanwhileEndsThePump) {
    ASSERT_NE(SetTimer(window_, 1, 10), 0u);
    // The window goes away while the pump runs.
    ASSERT_TRUE(PostMessage(window_, kMsgClose, 0, 0));
    EXPECT_FALSE(Utils::PumpMessages(window_));
    EXPECT_FALSE(IsWindow(window_));
}

}  // namespace

namespace {

// Without any message the pump still ends: the product start behind it does
// not wait for the user to move the mouse.
TEST_F(PumpMessages, AnIdleWindowDoesNotHoldThePump) {
    std::atomic<bool> returned{false};
    std::atomic<bool> result{false};
    std::thread pump([&] {
        // A thread of its own with a window of its own, and nothing to dispatch.
        WindowHandle idle = CreateWindowEx(0, L"PumpProbe", L"idle", kStylePopup, 0, 0, 10, 10,
                                           WindowHandle::None, 0, nullptr);
        result = Utils::PumpMessages(idle);
        returned = true;
        DestroyWindow(idle);
    });
    for (int i = 0; i < 500 && !returned; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(returned) << "the pump waited for a message that never came";
    if (!returned) {
        pump.detach();  // stuck for good; the process ends with the test
        return;
    }
    pump.join();
    EXPECT_TRUE(result.load()) << "the time ran out";
}

}  // namespace
