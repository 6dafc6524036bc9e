/*
 * Checks the thread helpers: a thread created suspended does not run until it is resumed, and then
 * it reports its own id and exit code. The worker routine Body names itself and reads the kernel's
 * record of that name back from /proc. Other tests check that names are cut to fit the kernel's
 * limit, that another thread can be named by its id, that detached threads run, and that a null
 * routine is refused.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "platform/Handles.h"
#include "platform/Process.h"
#include "platform/Threads.h"

namespace {

// Shared between the test and the worker. The counters are atomic because the worker writes them
// while the test may be reading; commName is read only after the wait has returned.
struct Work {
    std::atomic<int> runs{0};
    std::atomic<uint32_t> threadId{0};
    std::string commName;
};

unsigned Body(void* raw) {
    auto* work = static_cast<Work*>(raw);
    work->threadId = platform::CurrentThreadId();
    // The test expects "ABDEF" for this worker, so this id value names the calling thread.
    platform::SetThreadName(0xFFFFFFFF, "ABDEF");
    std::ifstream comm("/proc/self/task/" + std::to_string(work->threadId) + "/comm");
    std::getline(comm, work->commName);
    work->runs++;
    // 42 is the value that GetThreadExitCode must report once the thread has ended.
    return 42;
}

TEST(ThreadsTest, SuspendedThreadRunsOnlyAfterResume) {
    Work work;
    uint32_t id = 0;
    const platform::Handle thread = platform::CreateSuspendedThread(&Body, &work, &id);
    ASSERT_NE(thread, platform::kNoHandle);
    EXPECT_NE(id, 0u);
    // A 50 ms wait must time out, because the thread has not been resumed.
    EXPECT_EQ(platform::WaitForHandle(thread, 50), platform::kWaitTimeout);
    EXPECT_EQ(work.runs.load(), 0) << "a suspended thread must not run";
    uint32_t code = 0;
    ASSERT_TRUE(platform::GetThreadExitCode(thread, &code));
    EXPECT_EQ(code, platform::kStillActive);

    // ResumeThread returns 1 here, 0 once the thread is no longer suspended, and -1 after the
    // handle is closed.
    EXPECT_EQ(platform::ResumeThread(thread), 1);
    EXPECT_EQ(platform::WaitForHandle(thread, platform::kInfinite), platform::kWaitObject0);
    EXPECT_EQ(work.runs.load(), 1);
    EXPECT_EQ(work.threadId.load(), id) << "the id is the thread's own";
    EXPECT_EQ(work.commName, "ABDEF");
    ASSERT_TRUE(platform::GetThreadExitCode(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(platform::ResumeThread(thread), 0) << "no longer suspended";
    // Once closed, the handle is unusable: resuming gives -1 and waiting gives kWaitFailed.
    EXPECT_TRUE(platform::CloseHandle(thread));
    EXPECT_EQ(platform::ResumeThread(thread), -1);
    EXPECT_EQ(platform::WaitForHandle(thread, 0), platform::kWaitFailed);
}

TEST(ThreadsTest, NamesAreCutForTheKernelAndCanNameOtherThreads) {
    struct NameCase {
        std::string name;
        std::string shown;
    };
    // The kernel keeps 15 bytes, so "a-very-long-thr" is exactly 15. The last name is 13 ASCII
    // bytes plus a 3-byte character, 16 bytes in all, so it is cut back to 13 rather than split
    // inside the character.
    const NameCase kCases[] = {
        {"UnInstaller", "UnInstaller"},
        {"a-very-long-thread-name", "a-very-long-thr"},
        {"t12345", "t12345"},
        // Fifteen bytes would cut the second character in half.
        {"abcdefghijklm\xE5\xB4\xA9", "abcdefghijklm"},
    };
    for (const auto& c : kCases) {
        // Every row renames the test's own thread, so each row overwrites the name the previous
        // row set.
        platform::SetThreadName(platform::CurrentThreadId(), c.name);
        std::ifstream comm("/proc/self/task/" + std::to_string(platform::CurrentThreadId()) +
                           "/comm");
        std::string shown;
        std::getline(comm, shown);
        EXPECT_EQ(shown, c.shown);
    }
    Work work;
    uint32_t id = 0;
    // The thread is created suspended so that it still exists while it is named from outside by
    // id.
    const platform::Handle thread =
        platform::CreateSuspendedThread([](void*) -> unsigned { return 0; }, &work, &id);
    platform::SetThreadName(id, "named-from-out");
    std::ifstream comm("/proc/self/task/" + std::to_string(id) + "/comm");
    std::string shown;
    std::getline(comm, shown);
    EXPECT_EQ(shown, "named-from-out");
    // Resuming, waiting and closing keep the thread from outliving the stack-held Work it was
    // given.
    platform::ResumeThread(thread);
    platform::WaitForHandle(thread, platform::kInfinite);
    platform::CloseHandle(thread);
}

TEST(ThreadsTest, DetachedThreadsRun) {
    std::atomic<int> done{0};
    ASSERT_TRUE(platform::StartDetachedThread(
        [](void* raw) -> unsigned {
            static_cast<std::atomic<int>*>(raw)->store(1);
            return 0;
        },
        &done));
    // A detached thread has no handle to wait on, so the test polls for up to 2000 × 5 ms, which
    // is 10 s.
    for (int i = 0; i < 2000 && done.load() == 0; ++i) {
        platform::Sleep(5);
    }
    EXPECT_EQ(done.load(), 1);
    // A null routine is refused with false here and with kNoHandle from the suspended-thread
    // creator.
    EXPECT_FALSE(platform::StartDetachedThread(nullptr, nullptr));
    EXPECT_EQ(platform::CreateSuspendedThread(nullptr, nullptr, nullptr), platform::kNoHandle);
}

}  // namespace
