// When records go out: dispatch, the flush job and the background sender.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "AnalyticsWorld.h"
#include "ProcessRunner.h"
#include "analytics/sdk/Dispatch.h"
#include "analytics/sdk/SendState.h"

namespace quibex::test {
namespace {

using namespace std::chrono_literals;
using usage_analytics::Dispatch;
using usage_analytics::LastSendOk;
using usage_analytics::PendingCounter;
using usage_analytics::PropertiesNode;
using usage_analytics::RunFlushJob;
using usage_analytics::Sdk;

// The debug-output line written when a dispatch starts a thread of its own. Counting these lines
// shows how many dispatches left the caller's thread.
constexpr char kAsyncLine[] = "[Usage] Sending messages asynchronously";

// Polls every 5 ms for at most 30 s. It returns false on timeout instead of failing the test, so
// each caller adds its own message.
bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class Dispatching : public AnalyticsWorld {
protected:
    // The pending counter that Dispatch, RunFlushJob and the background sender share with the
    // test.
    std::shared_ptr<PendingCounter> pending_ = std::make_shared<PendingCounter>(0);

    void track() { ASSERT_TRUE(Sdk::TrackEvent("KtEventClick", PropertiesNode())); }
    long asyncLines() const {
        const auto lines = debugLines();
        return std::count(lines.begin(), lines.end(), kAsyncLine);
    }
    // Sets the last-send-ok flag by one real upload that works or fails.
    void lastUpload(bool works) {
        collector().SetFaults({works ? 200 : 500, 0, false, 1});
        (void)StderrOf([&] {
            // SendBatch is given one valid record. Both its result and LastSendOk must match
            // `works`, so this upload alone decides the flag.
            EXPECT_EQ(Sdk::Instance()->consumer().SendBatch(std::string("[") + kValidRecord + "]"),
                      works);
        });
        ASSERT_EQ(LastSendOk(), works);
    }
    static constexpr char kValidRecord[] =
        R"({"_track_id":1,"distinct_id":"d","event":"KtEventClick","lib":{"$lib":"cpp","$lib_method":"code","$lib_version":"0.9"},"properties":{},"time":1,"type":"track"})";
};

// The probe program dispatches twice in a fresh process. The collector holds the first upload, so
// if the output lacks "first-flush-done" while the upload is held, Dispatch has already returned.
// The probe also reports that the last-send-ok flag started at 0.
TEST_F(Dispatching, FirstDispatchOfAProcessRunsOnANewThread) {
    collector().HoldUploads(true);
    BackgroundProcess probe({BuiltProgram("tests/analytics/sdk/dispatch-probe"),
                             collector().UploadUrl(), kStorageFolder});
    ASSERT_TRUE(probe.waitForOutput("dispatched")) << probe.output();
    ASSERT_TRUE(collector().WaitForArrivals(1, 20s)) << "the flush job should be uploading";
    EXPECT_TRUE(collector().Uploads().empty()) << "the upload is still held by the collector";
    EXPECT_NE(probe.output().find("flag-at-start=0"), std::string::npos) << probe.output();
    EXPECT_EQ(probe.output().find("first-flush-done"), std::string::npos)
        << "Dispatch returned while its upload was still in flight";
    collector().HoldUploads(false);

    ASSERT_TRUE(probe.waitForOutput("second pending=")) << probe.output();
    EXPECT_EQ(probe.wait(), 0) << probe.output();
    EXPECT_NE(probe.output().find("first-flush-done flag=1"), std::string::npos) << probe.output();
    EXPECT_NE(probe.output().find("second pending=0 queued=0"), std::string::npos)
        << "after a good upload the flush runs on the caller's thread: " << probe.output();
    EXPECT_EQ(asyncLines(), 1) << "only the first dispatch went to a thread of its own";
    EXPECT_EQ(collector().Records().size(), 2u);
}

// After a good upload, the flush finishes before Dispatch returns and no async line is added.
// After a failed upload, Dispatch starts a thread of its own, which adds exactly one async line
// and later sets the flag back to true.
TEST_F(Dispatching, AfterAFailedUploadDispatchLeavesTheCallersThreadAgain) {
    initSdk();
    lastUpload(true);
    const long before = asyncLines();
    track();
    pending_->store(1);
    Dispatch(pending_, true);
    EXPECT_EQ(pending_->load(), 0) << "done on the caller's thread";
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(asyncLines(), before);

    lastUpload(false);
    track();
    pending_->store(1);
    Dispatch(pending_, true);
    EXPECT_EQ(asyncLines(), before + 1);
    EXPECT_TRUE(WaitUntil([&] { return pending_->load() == 0; }))
        << "the detached flush job sends the record";
    EXPECT_TRUE(LastSendOk());
}

// RunFlushJob with false only counts: two calls leave pending at 2, nothing reaches the collector,
// and the tracked record stays queued.
TEST_F(Dispatching, DeferredJobOnlyRaisesTheCounter) {
    initSdk();
    track();
    RunFlushJob(pending_, false);
    RunFlushJob(pending_, false);
    EXPECT_EQ(pending_->load(), 2);
    EXPECT_EQ(collector().Arrivals(), 0u);
    EXPECT_EQ(queued().size(), 1u);
}

struct FlushNowCase {
    const char* what;
    int status;
    int pendingBefore;
    std::size_t uploads;  // POSTs the job makes
    int pendingAfter;
    std::size_t queuedAfter;
};

// A refusing collector gets 3 POSTs, and both the counter and the record stay. With nothing
// pending, the job makes no POST even though a record is queued.
TEST_F(Dispatching, FlushNowJobTriesThreeTimesWhileRecordsArePending) {
    const FlushNowCase kCases[] = {
        {"working collector", 200, 3, 1, 0, 0},
        {"refusing collector", 500, 3, 3, 3, 1},
        {"nothing pending", 200, 0, 0, 0, 1},
    };
    for (const FlushNowCase& c : kCases) {
        SCOPED_TRACE(c.what);
        initSdk();
        track();
        collector().SetFaults({c.status, 0, false, -1});
        const std::size_t before = collector().Arrivals();
        pending_->store(c.pendingBefore);
        (void)StderrOf([&] { RunFlushJob(pending_, true); });
        EXPECT_EQ(collector().Arrivals() - before, c.uploads);
        EXPECT_EQ(pending_->load(), c.pendingAfter);
        EXPECT_EQ(queued().size(), c.queuedAfter);
        Sdk::Destroy();
        // Removing the data file matters: the record kept at Destroy would otherwise be loaded by
        // the next case's instance.
        std::filesystem::remove(storageHostPath() / usage_analytics::kDataFileName);
    }
}

TEST_F(Dispatching, ReleasingTheInstanceWaitsForARunningFlushJob) {
    initSdk();
    // A failed last upload makes the coming Dispatch run the job on a thread of its own.
    lastUpload(false);
    track();
    collector().SetFaults({});
    collector().HoldUploads(true);
    pending_->store(1);
    Dispatch(pending_, true);
    // Two arrivals: the upload made by lastUpload and the job's upload, which the collector is
    // holding.
    ASSERT_TRUE(WaitUntil([&] { return collector().Arrivals() >= 2; }))
        << "the detached job should be uploading";

    std::atomic<bool> released{false};
    std::thread shutdown([&] {
        Sdk::Destroy();
        released = true;
    });
    // The job holds its lock until the held upload ends, so the release waits.
    EXPECT_FALSE(released.load());
    collector().HoldUploads(false);
    shutdown.join();
    EXPECT_TRUE(released.load());
    EXPECT_EQ(pending_->load(), 0);
    EXPECT_EQ(Sdk::Instance(), nullptr);
    EXPECT_EQ(readFile(storageHostPath() / usage_analytics::kDataFileName), "")
        << "the record was delivered, not stored";
}

// The first round sends both pending records. Setting stop ends the wait, and the round ends with
// a flush that sends the third record; the after-wait callback runs once.
TEST_F(Dispatching, BackgroundSenderFlushesAndStopsOnRequest) {
    initSdk();
    track();
    track();
    auto control = std::make_shared<usage_analytics::SenderControl>();
    std::atomic<int> afterWaitCalls{0};
    pending_->store(2);
    ASSERT_TRUE(usage_analytics::StartBackgroundSender(pending_, control,
                                                       [&afterWaitCalls] { ++afterWaitCalls; }));
    EXPECT_TRUE(control->running.load());
    ASSERT_TRUE(collector().WaitForRecords(2, 20s)) << "the first round sends what is pending";
    EXPECT_TRUE(WaitUntil([&] { return pending_->load() == 0; }));

    track();
    pending_->store(1);
    control->stop = true;
    ASSERT_TRUE(WaitUntil([&] { return !control->running.load(); }))
        << "the sender leaves its wait when asked to stop";
    EXPECT_EQ(collector().Records().size(), 3u) << "the round ends with a last flush";
    EXPECT_EQ(afterWaitCalls.load(), 1);
    EXPECT_EQ(pending_->load(), 0);
}

// The program releases libcurl only after the uploads it started on threads
// of their own have ended.
TEST_F(Dispatching, TheProgramCanWaitForUploadsOnThreadsOfTheirOwn) {
    // Again a failed last upload sends the job to its own thread. The releaser frees the held
    // upload only after 300 ms, so if WaitForDispatchThreads returned before released became true,
    // the wait would not have covered the upload.
    initSdk();
    lastUpload(false);
    track();
    pending_->store(1);
    collector().HoldUploads(true);
    Dispatch(pending_, true);
    ASSERT_TRUE(collector().WaitForArrivals(1, 20s)) << "the upload should be on its way";

    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(300ms);
        released = true;
        collector().HoldUploads(false);
    });
    usage_analytics::WaitForDispatchThreads();
    const bool waitedForTheUpload = released.load();
    releaser.join();
    EXPECT_TRUE(waitedForTheUpload) << "the wait ended while the upload was still held";
    EXPECT_EQ(pending_->load(), 0) << "the job had delivered its record";
    const auto lines = debugLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Usage] Asynchronous sending ended"), 1);

    usage_analytics::WaitForDispatchThreads();  // none running: returns at once
}

}  // namespace
}  // namespace quibex::test
