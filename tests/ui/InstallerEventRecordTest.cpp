// Pipeline events on their way to the main window: every record posted is
// either taken by the window or freed with the ledger; none outlives it.

#include <thread>
#include <vector>

#include "HeadlessUi.h"
#include "ui/InstallerEventRecord.h"

namespace {

using namespace platform::ui;
using quibex::test::HeadlessUi;

// Each test gets a 20x20 window of a class that logs what it receives. The log is cleared after
// the creation messages are pumped, so only the test's own posts are seen.
class InstallerEventRecordTest : public HeadlessUi {
protected:
    void SetUp() override {
        HeadlessUi::SetUp();
        RegisterRecordingClass(L"EventTarget");
        window_ = MakeWindow(L"EventTarget", Rect::fromSize(0, 0, 20, 20));
        Pump();
        Log().clear();
    }

    // The lParams of the 2024 messages the window got.
    std::vector<LParam> Delivered() {
        // Pumping first delivers the queued posts so that they appear in the log, in arrival
        // order.
        Pump();
        std::vector<LParam> delivered;
        for (const auto& seen : Log()) {
            if (seen.window == window_ && seen.message == WM_INSTALLER_EVENT) {
                delivered.push_back(seen.lParam);
            }
        }
        return delivered;
    }

    WindowHandle window_ = WindowHandle::None;
};

TEST_F(InstallerEventRecordTest, ThePostedEventArrivesAsACopyTheWindowTakesOnce) {
    PostedEventRecords records(window_);
    std::wstring text = L"正在安装";
    ASSERT_TRUE(records.Post(2002, 0.5, text.c_str()));
    // The text is changed after Post, yet the record keeps the original, which shows Post stored a
    // copy and not the pointer.
    text.assign(L"changed after the post");
    EXPECT_EQ(records.Pending(), 1u);

    const auto delivered = Delivered();
    ASSERT_EQ(delivered.size(), 1u);
    auto record = records.Take(delivered[0]);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->code, 2002);
    EXPECT_EQ(record->value, 0.5);
    EXPECT_EQ(record->text, L"正在安装");
    // A second Take of the same lParam gets nothing, so no record can be handed out twice.
    EXPECT_EQ(records.Take(delivered[0]), nullptr) << "a record is taken once";
    EXPECT_EQ(records.Pending(), 0u);
}

TEST_F(InstallerEventRecordTest, ANullTextArrivesEmpty) {
    PostedEventRecords records(window_);
    ASSERT_TRUE(records.Post(1001, 0.0, nullptr));
    auto record = records.Take(Delivered().at(0));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->text, L"");
}

TEST_F(InstallerEventRecordTest, AMessage2024ThatCarriesNoRecordIsRefused) {
    PostedEventRecords records(window_);
    InstallerEventRecord foreign{1004, 0.0, L"not ours"};
    // A record that Post never made, a zero and an arbitrary number are all refused. Take must
    // recognise only the lParams it handed out instead of reading whatever they point to.
    EXPECT_EQ(records.Take(reinterpret_cast<LParam>(&foreign)), nullptr);
    EXPECT_EQ(records.Take(0), nullptr);
    EXPECT_EQ(records.Take(12345), nullptr);
}

TEST_F(InstallerEventRecordTest, APostToAWindowThatIsGoneKeepsNothing) {
    PostedEventRecords records(window_);
    ASSERT_TRUE(DestroyWindow(window_));
    Made().clear();
    // With the window destroyed, Post fails and no record stays pending.
    EXPECT_FALSE(records.Post(2003, 0.0, L"late"));
    EXPECT_EQ(records.Pending(), 0u);
}

TEST_F(InstallerEventRecordTest, RecordsStillQueuedWhenTheWindowGoesAreFreed) {
    PostedEventRecords records(window_);
    ASSERT_TRUE(records.Post(1002, 0.1, L"a"));
    ASSERT_TRUE(records.Post(1002, 0.2, L"b"));
    // The two messages are still in the queue, but WindowGone frees their records. Later Takes of
    // those lParams must return null, and Post makes nothing afterwards.
    records.WindowGone();
    EXPECT_EQ(records.Pending(), 0u);
    EXPECT_FALSE(records.Post(1002, 0.3, L"after")) << "nothing is made for a gone window";
    for (LParam lParam : Delivered()) {
        EXPECT_EQ(records.Take(lParam), nullptr) << "freed records are not handed out";
    }
}

// Three threads post 100 records each, with code 1000 + w and value i. Delivery may interleave
// workers, but each worker's values must arrive as 0, 1, …, 99 with none missing.
TEST_F(InstallerEventRecordTest, WorkersPostingAtOnceLoseNothingAndKeepTheirOrder) {
    PostedEventRecords records(window_);
    constexpr int kWorkers = 3;
    constexpr int kEach = 100;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&records, w] {
            for (int i = 0; i < kEach; ++i) {
                EXPECT_TRUE(records.Post(1000 + w, i, L""));
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    std::vector<int> next(kWorkers, 0);
    for (LParam lParam : Delivered()) {
        auto record = records.Take(lParam);
        ASSERT_NE(record, nullptr);
        const int worker = record->code - 1000;
        EXPECT_EQ(record->value, next[worker]++) << "worker " << worker;
    }
    for (int w = 0; w < kWorkers; ++w) {
        EXPECT_EQ(next[w], kEach);
    }
    EXPECT_EQ(records.Pending(), 0u);
}

}  // namespace
