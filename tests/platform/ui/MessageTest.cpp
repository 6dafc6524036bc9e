// Message queues across threads, timers, quit, modal loops and the numbers
// of the installer's own messages.

#include <atomic>
#include <map>
#include <thread>

#include "HeadlessUi.h"

namespace {

using namespace platform::ui;
using quibex::test::HeadlessUi;
using quibex::test::Seen;

// Fixture with no members of its own; every test uses the HeadlessUi helpers for class
// registration, window creation, pumping and the recorded message Log.
class MessageTest : public HeadlessUi {};

constexpr MessageId kInstallerEvent = 2024;  // WM_USER + 1000
constexpr MessageId kDownloaderStarted = 0x4C8;
constexpr MessageId kDeferredWork = 0x8001;

TEST_F(MessageTest, PostsFromWorkersArriveInOrderAndWakeTheWindowThread) {
    RegisterRecordingClass(L"Receiver");
    WindowHandle w = MakeWindow(L"Receiver", Rect::fromSize(0, 0, 10, 10));
    Pump();
    // Pumping first lets the messages queued by window creation be handled before the log is
    // cleared, so what follows comes from this test's posts.
    Log().clear();
    constexpr int kWorkers = 3;
    constexpr int kEach = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < kWorkers; ++t) {
        // Each worker puts its index t in wParam and a sequence number i in lParam, so order can
        // be checked per worker while the three streams interleave freely.
        workers.emplace_back([w, t] {
            for (int i = 0; i < kEach; ++i) {
                ASSERT_TRUE(PostMessage(w, kMsgUser + 7, static_cast<WParam>(t), i));
            }
        });
    }
    std::map<WParam, std::vector<LParam>> byWorker;
    // The predicate rebuilds byWorker from the whole log on each call, so nothing is counted
    // twice; it turns true once 3 × 200 = 600 messages have arrived.
    bool all = RunUntil([&] {
        byWorker.clear();
        for (const Seen& s : Log()) {
            if (s.message == kMsgUser + 7) {
                byWorker[s.wParam].push_back(s.lParam);
            }
        }
        size_t total = 0;
        for (auto& [k, v] : byWorker) {
            total += v.size();
        }
        return total == kWorkers * kEach;
    });
    // Posting does not wait for delivery, so the workers may end before or during RunUntil;
    // joining before the ASSERT below keeps a failing check from returning while std::thread
    // objects are still joinable.
    for (auto& t : workers) {
        t.join();
    }
    ASSERT_TRUE(all) << "every posted message arrived";
    // Order is checked only within one worker: lParam i must sit at index i, so worker 1's fifth
    // message carries 4; any interleaving across workers passes.
    for (auto& [worker, values] : byWorker) {
        for (int i = 0; i < kEach; ++i) {
            ASSERT_EQ(values[static_cast<size_t>(i)], i)
                << "worker " << worker << " message " << i << " out of order";
        }
    }
    // A handle that names no window makes PostMessage return false instead of queueing anything.
    EXPECT_FALSE(PostMessage(WindowHandle{999999}, kMsgUser, 0, 0)) << "no such window";
}

TEST_F(MessageTest, TheInstallerMessagesPassThroughUntouched) {
    RegisterRecordingClass(L"Installer");
    WindowHandle w = MakeWindow(L"Installer", Rect::fromSize(0, 0, 10, 10));
    int record = 0;
    struct Case {
        MessageId message;
        WParam wParam;
        LParam lParam;
    };
    // The cases cover a pointer in lParam, all 32 bits set in wParam with lParam −1, an id above
    // 0x8000, and an app-range id with the largest positive 32-bit lParam.
    const Case kCases[] = {
        {kInstallerEvent, 0, reinterpret_cast<LParam>(&record)},
        {kDownloaderStarted, 0xFFFFFFFFu, -1},
        {kDeferredWork, 0, 0},
        {kMsgApp + 2, 42, 0x7FFFFFFF},
    };
    Pump();
    Log().clear();
    for (const auto& c : kCases) {
        ASSERT_TRUE(PostMessage(w, c.message, c.wParam, c.lParam));
    }
    Pump();
    std::vector<Seen> got;
    for (const Seen& s : Log()) {
        // Filtering at kMsgUser and above drops the system messages the pump may add; the size
        // check then expects all four posted cases to pass, compared in posting order.
        if (s.message >= kMsgUser) {
            got.push_back(s);
        }
    }
    ASSERT_EQ(got.size(), std::size(kCases));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, kCases[i].message);
        EXPECT_EQ(got[i].wParam, kCases[i].wParam);
        EXPECT_EQ(got[i].lParam, kCases[i].lParam);
    }
    // For an id it does not handle, DefWindowProc returns 0 whatever the parameters.
    EXPECT_EQ(DefWindowProc(w, kInstallerEvent, 1, 2), 0) << "default processing ignores them";
}

TEST_F(MessageTest, SendingFromAnotherThreadRunsOnTheWindowThread) {
    RegisterRecordingClass(L"Answering");
    WindowHandle w = MakeWindow(L"Answering", Rect::fromSize(0, 0, 10, 10));
    // The test body runs on the thread that created w, so this is the id the handler must observe.
    const auto windowThread = std::this_thread::get_id();
    std::atomic<bool> ranOnWindowThread{false};
    // The handler answers kMsgUser + 3 with twice its wParam, so 21 sent gives 42; returning false
    // leaves every other message unhandled here.
    OnMessage() = [&](WindowHandle, MessageId m, WParam wp, LParam, MessageResult& r) {
        if (m == kMsgUser + 3) {
            ranOnWindowThread = std::this_thread::get_id() == windowThread;
            r = static_cast<MessageResult>(wp * 2);
            return true;
        }
        return false;
    };
    std::atomic<MessageResult> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // A send from another thread blocks until the window thread, pumping inside RunUntil, runs
        // the handler and hands back its result.
        answer = SendMessage(w, kMsgUser + 3, 21, 0);
        done = true;
        // The null message gives the window thread something to retrieve after done is set.
        PostMessage(w, kMsgNull, 0, 0);
    });
    // RunUntil must pump before the join; joining first would block forever, because the send
    // waits on this very thread.
    EXPECT_TRUE(RunUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_TRUE(ranOnWindowThread.load());
}

TEST_F(MessageTest, TimersFireWithTheirIdsAndStopWhenKilled) {
    RegisterRecordingClass(L"Ticking");
    WindowHandle w = MakeWindow(L"Ticking", Rect::fromSize(0, 0, 10, 10));
    // count scans the whole log on each call, counting timer messages for w whose wParam is the
    // given timer id.
    auto count = [&](WParam id) {
        int n = 0;
        for (const Seen& s : Log()) {
            n += (s.window == w && s.message == kMsgTimer && s.wParam == id) ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(SetTimer(w, 7, 15), 7u);
    ASSERT_TRUE(RunUntil([&] { return count(7) >= 3; }));
    ASSERT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7)) << "a killed timer is gone";
    // This snapshots timer 7's ticks at the moment it is killed; timer 8 then has to tick twice
    // with a longer period, which leaves time for any stray tick of 7 to show up.
    int firedBefore = count(7);
    ASSERT_EQ(SetTimer(w, 8, 120), 8u);
    ASSERT_TRUE(RunUntil([&] { return count(8) >= 2; }));
    EXPECT_EQ(count(7), firedBefore)
        << "no tick of the killed timer came while the other ran twice";
    KillTimer(w, 8);
    // Timer 9 is set and the window destroyed straight after, so KillTimer on the dead handle
    // finds nothing.
    SetTimer(w, 9, 10);
    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 9)) << "a window's timers go with it";
}

TEST_F(MessageTest, QuitComesAfterPostedMessagesAndEndsTheLoop) {
    RegisterRecordingClass(L"Quitting");
    WindowHandle w = MakeWindow(L"Quitting", Rect::fromSize(0, 0, 10, 10));
    // Pumping first clears the creation messages, so the first GetMessage returns the posted user
    // message.
    Pump();
    // The quit is posted before the user message, yet GetMessage returns the user message with 1
    // and the quit only afterwards, with 0 and the code 3 in wParam.
    PostQuitMessage(3);
    PostMessage(w, kMsgUser, 0, 0);
    Message m;
    ASSERT_EQ(GetMessage(m), 1);
    EXPECT_EQ(m.message, kMsgUser) << "posted messages first";
    ASSERT_EQ(GetMessage(m), 0);
    EXPECT_EQ(m.message, kMsgQuit);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessage(m, WindowHandle::None, kMsgQuit, kMsgQuit, kPeekRemove))
        << "taken once";
}

TEST_F(MessageTest, ModalLoopEndsWithItsResultAndTheOwnerEnabledAgain) {
    RegisterRecordingClass(L"Owner");
    RegisterRecordingClass(L"Dialog");
    WindowHandle owner = MakeWindow(L"Owner", Rect::fromSize(0, 0, 400, 300));
    Pump();
    WindowHandle dialog =
        MakeWindow(L"Dialog", Rect::fromSize(500, 100, 200, 100), kStylePopup, owner);
    int result = 0;
    // A button-up on the dialog posts a close carrying 42; handling that close records the result
    // and enables and focuses the owner before the dialog goes; returning false lets close fall
    // through to default processing.
    OnMessage() = [&](WindowHandle w, MessageId m, WParam wp, LParam, MessageResult& r) {
        if (w == dialog && m == kMsgLButtonUp) {
            PostMessage(dialog, kMsgClose, 42, 0);
        }
        if (w == dialog && m == kMsgClose) {
            result = static_cast<int>(wp);
            EnableWindow(owner, true);
            SetFocus(owner);
        }
        if (w == owner && m == kMsgUser + 9) {
            r = 0;
            return true;
        }
        return false;
    };
    // The modal loop of a message window: owner disabled while it runs.
    ShowWindow(dialog, kShowNormal);
    // The owner is disabled before the clicks, so the click on it at (50, 50) must not be
    // delivered as mouse input.
    EnableWindow(owner, false);
    Log().clear();
    headless::Click(owner, Point{50, 50});
    PostMessage(owner, kMsgUser + 9, 0, 0);
    headless::Click(dialog, Point{20, 20});
    Message m;
    // The loop ends once the dialog is no longer a window, or when GetMessage returns 0 or less.
    while (IsWindow(dialog) && GetMessage(m) > 0) {
        TranslateMessage(m);
        DispatchMessage(m);
    }
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Enabling and focusing the owner inside the close handler is what leaves it active and
    // focused once the dialog has gone.
    EXPECT_EQ(GetActiveWindow(), owner) << "the owner is active again";
    EXPECT_EQ(GetFocus(), owner);
    EXPECT_TRUE(SawMessage(owner, kMsgUser + 9))
        << "the disabled owner still handles posted messages";
    EXPECT_TRUE(MessagesOf(owner, kMsgMouseFirst, kMsgMouseLast).empty())
        << "but gets no mouse input";
}

TEST_F(MessageTest, NestedLoopsEachSeeTheirMessages) {
    RegisterRecordingClass(L"Nesting");
    WindowHandle w = MakeWindow(L"Nesting", Rect::fromSize(0, 0, 10, 10));
    int innerSaw = 0;
    // Handling kMsgUser + 1 posts kMsgUser + 2 and a quit, then runs its own loop inside the
    // handler; that loop dispatches + 2 and stops at the quit with code 0.
    OnMessage() = [&](WindowHandle, MessageId m, WParam, LParam, MessageResult&) {
        if (m == kMsgUser + 1) {
            PostMessage(w, kMsgUser + 2, 0, 0);
            PostQuitMessage(0);
            Message inner;
            while (GetMessage(inner) > 0) {
                innerSaw += inner.message == kMsgUser + 2 ? 1 : 0;
                DispatchMessage(inner);
            }
            PostQuitMessage(5);  // the inner loop hands the quit on
        }
        return false;
    };
    PostMessage(w, kMsgUser + 1, 0, 0);
    Message m;
    int code = -1;
    // The outer loop dispatches + 1, which returns only after the inner loop ends, and then
    // receives the reposted quit, so code becomes 5, not 0.
    while (true) {
        int got = GetMessage(m);
        if (got == 0) {
            code = static_cast<int>(m.wParam);
            break;
        }
        DispatchMessage(m);
    }
    // One + 2 counted shows it reached the inner loop, not the outer one.
    EXPECT_EQ(innerSaw, 1);
    EXPECT_EQ(code, 5);
}

}  // namespace
