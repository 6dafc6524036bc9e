// Named worker threads that start suspended.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "DebugOutputFile.h"
#include "platform/Threads.h"
#include "utils/Log.h"
#include "utils/Thread.h"

namespace {

using quibex::test::MachineWithDebugOutput;

// Reads the kernel's name for one thread of this process from procfs (/proc/self/task/<id>/comm).
// The file holds a single line, and if it cannot be opened the result is an empty string.
std::string KernelThreadName(uint32_t threadId) {
    std::ifstream comm("/proc/self/task/" + std::to_string(threadId) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

struct Seen {
    std::atomic<int> runs{0};
    void* parameter = nullptr;
    uint32_t threadId = 0;
    std::string kernelName;
};

class WorkerThread : public MachineWithDebugOutput {};

TEST_F(WorkerThread, RunsTheBodyWithItsParameterOnlyAfterResume) {
    Seen seen;
    int parameter = 7;
    // The body records its parameter, its own id and the kernel name it sees from the inside. The
    // name is checked once from outside while the thread is suspended and once from inside after
    // Resume.
    Utils::Thread thread(&parameter, L"ABDEF", [&seen](void* p) -> uint32_t {
        seen.parameter = p;
        seen.threadId = platform::CurrentThreadId();
        seen.kernelName = KernelThreadName(seen.threadId);
        ++seen.runs;
        return 99;
    });
    ASSERT_NE(thread.handle(), platform::kNoHandle);
    // A count of 0 here shows that creating the thread did not run the body.
    EXPECT_EQ(seen.runs.load(), 0) << "the thread starts suspended";
    const uint32_t id = thread.threadId();
    EXPECT_EQ(KernelThreadName(id), "ABDEF");
    // The test requires Resume to return at least 1 here.
    EXPECT_GE(thread.Resume(), 1);
    thread.WaitAndClose();
    EXPECT_EQ(seen.runs.load(), 1);
    EXPECT_EQ(seen.parameter, &parameter);
    EXPECT_EQ(seen.threadId, id);
    EXPECT_EQ(seen.kernelName, "ABDEF");
    EXPECT_EQ(thread.handle(), platform::kNoHandle);
    EXPECT_EQ(thread.threadId(), Utils::Thread::kNoThreadId);
    EXPECT_EQ(thread.name(), L"ABDEF") << "waiting keeps the name";
}

TEST_F(WorkerThread, LogsBeginAndEndOnItsOwnThread) {
    uint32_t id = 0;
    {
        Utils::Thread thread(nullptr, L"ABDEF", [](void*) -> uint32_t {
            QUIBEX_LOG(L"Worker::Body", L"working\r\n");
            return 0;
        });
        id = thread.threadId();
        thread.Resume();
    }  // destruction joins
    // Exactly three lines are expected: the begin line, the body's own line and the end line, in
    // that order.
    const auto lines = debugLines();
    ASSERT_EQ(lines.size(), 3u) << debugText();
    char threadTag[32];
    // The id is padded to five digits as in the log prefix, for example id 880 gives "<T00880>".
    std::snprintf(threadTag, sizeof threadTag, "<T%05u>", id);
    EXPECT_NE(lines[0].find(threadTag), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(Utils::Thread::CallBack)<"), std::string::npos);
    EXPECT_NE(lines[0].find(">: THREAD BEGIN"), std::string::npos);
    EXPECT_NE(lines[1].find(">: working"), std::string::npos);
    EXPECT_NE(lines[2].find("(Utils::Thread::CallBack)<"), std::string::npos);
    EXPECT_NE(lines[2].find(">: THREAD END"), std::string::npos);
    EXPECT_NE(lines[2].find(threadTag), std::string::npos);
}

TEST_F(WorkerThread, EmptyNameShowsAsTFollowedByTheId) {
    Utils::Thread thread(nullptr, L"", [](void*) -> uint32_t { return 0; });
    const uint32_t id = thread.threadId();
    // Linux keeps at most 15 characters of a thread name, so "t" plus the id is cut to that
    // length; id 4711 gives "t4711".
    EXPECT_EQ(KernelThreadName(id), ("t" + std::to_string(id)).substr(0, 15));
    thread.Resume();
    thread.Join();
}

TEST_F(WorkerThread, JoinForgetsNameAndBody) {
    auto owned = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owned;
    // After owned.reset() the lambda holds the only reference, so watch expiring proves the body
    // object was destroyed.
    Utils::Thread thread(nullptr, L"ABDEF", [owned](void*) -> uint32_t { return *owned; });
    owned.reset();
    thread.Resume();
    thread.Join();
    EXPECT_TRUE(watch.expired()) << "the body is destroyed by Join";
    EXPECT_EQ(thread.name(), L"");
    EXPECT_EQ(thread.threadId(), Utils::Thread::kNoThreadId);
    // The thread is already joined and its id cleared, so this call must return without effect.
    thread.Join();  // a second Join does nothing
}

TEST_F(WorkerThread, DestructionWaitsForTheBody) {
    std::atomic<bool> finished{false};
    {
        Utils::Thread thread(nullptr, L"ABDEF", [&finished](void*) -> uint32_t {
            platform::Sleep(200);
            finished = true;
            return 0;
        });
        thread.Resume();
    }
    EXPECT_TRUE(finished.load());
}

struct NameCase {
    std::wstring name;
    uint32_t threadId;
    std::string debuggerName;
};

TEST(ThreadDebuggerName, IsTheNameOrTAndTheId) {
    // DebuggerName is checked on its own, with no thread running, including id 0 and a value near
    // the top of the 32-bit range.
    const NameCase cases[] = {
        {L"ABDEF", 4711, "ABDEF"},
        {L"", 4711, "t4711"},
        {L"", 0, "t0"},
        {L"", 4294967294u, "t4294967294"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(Utils::Thread::DebuggerName(c.name, c.threadId), c.debuggerName);
    }
}

}  // namespace
