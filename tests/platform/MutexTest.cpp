/*
 * Checks named mutexes shared between processes. A helper program takes a mutex and reports
 * "held", holding it until killed when asked, or reports "refused" and exits with status 1. Tests
 * take the mutex here and in child processes. They check refusal, release on closing the handle or
 * on the holder's death, that only the owner can release, that names are compared with case, and
 * that names are kept apart per system root.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "FreshMachine.h"
#include "ProcessRunner.h"
#include "platform/Errors.h"
#include "platform/Handles.h"
#include "platform/Mutex.h"

namespace {

using quibex::test::BackgroundProcess;
using quibex::test::BuiltProgram;
using quibex::test::RunProcess;

const wchar_t* const kName = L"D1A547DB89C0BC61_Installer_Quibex";

class MutexTest : public quibex::test::FreshMachine {
protected:
    std::string holder() const { return BuiltProgram("tests/platform/mutex-child"); }
};

TEST_F(MutexTest, SecondHolderIsRefusedUntilTheFirstIsKilled) {
    // The background child holds the mutex until it is killed; the test waits for its output
    // before going on.
    BackgroundProcess first({holder(), "D1A547DB89C0BC61_Installer_Quibex", "hold"});
    ASSERT_TRUE(first.waitForOutput("held\n"));

    // With no name argument the helper is refused while the name above is held, so it collides
    // with that name.
    auto second = RunProcess({holder()});
    EXPECT_EQ(second.out, "refused\n");
    EXPECT_EQ(second.exitStatus, 1);
    bool exists = false;
    const platform::Handle here = platform::CreateNamedMutex(kName, &exists);
    ASSERT_NE(here, platform::kNoHandle);
    EXPECT_TRUE(exists);
    EXPECT_EQ(platform::LastError(), platform::kErrorAlreadyExists);
    // Opening an existing mutex does not take it, so a 20 ms wait times out while the child holds
    // it.
    EXPECT_EQ(platform::WaitForHandle(here, 20), platform::kWaitTimeout);

    first.kill(SIGKILL);
    first.wait();
    // The killed holder's mutex is free: waiting takes it.
    EXPECT_EQ(platform::WaitForHandle(here, 20000), platform::kWaitObject0);
    EXPECT_TRUE(platform::ReleaseMutex(here));
    // The mutex was taken once, so a second release fails and reports that the caller is not the
    // owner.
    EXPECT_FALSE(platform::ReleaseMutex(here));
    EXPECT_EQ(platform::LastError(), platform::kErrorNotOwner);
    platform::CloseHandle(here);

    auto third = RunProcess({holder()});
    EXPECT_EQ(third.out, "held\n");
    EXPECT_EQ(third.exitStatus, 0);
}

TEST_F(MutexTest, ClosingTheHandleReleasesIt) {
    // Starting from true shows that the call writes false when it creates the mutex.
    bool exists = true;
    const platform::Handle mine = platform::CreateNamedMutex(kName, &exists);
    ASSERT_NE(mine, platform::kNoHandle);
    EXPECT_FALSE(exists);
    EXPECT_EQ(RunProcess({holder()}).out, "refused\n");
    // The same process asking again sees the mutex as existing, too.
    const platform::Handle again = platform::CreateNamedMutex(kName, &exists);
    EXPECT_TRUE(exists);
    platform::CloseHandle(again);
    platform::CloseHandle(mine);
    EXPECT_EQ(RunProcess({holder()}).out, "held\n");
}

TEST_F(MutexTest, NamesAndMachinesAreSeparate) {
    BackgroundProcess first({holder(), "D1A547DB89C0BC61_Installer_Quibex", "hold"});
    ASSERT_TRUE(first.waitForOutput("held\n"));
    struct NameCase {
        std::string name;
        std::map<std::string, std::optional<std::string>> env;
        std::string expected;
    };
    // A "Local\\" prefix names the same mutex and a change of case names another one. A different
    // QUIBEX_SYSROOT gives a separate machine whose mutex is free.
    const NameCase kCases[] = {
        {"D1A547DB89C0BC61_Installer_Quibex", {}, "refused\n"},
        {"Local\\D1A547DB89C0BC61_Installer_Quibex", {}, "refused\n"},
        {"d1a547db89c0bc61_installer_quibex", {}, "held\n"},
        {"Other_Installer", {}, "held\n"},
        {"D1A547DB89C0BC61_Installer_Quibex",
         {{"QUIBEX_SYSROOT", (sysroot() / "other").string()}},
         "held\n"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(RunProcess({holder(), c.name}, c.env).out, c.expected) << c.name;
    }
    bool exists = false;
    // A 300-character name gets no handle at all.
    EXPECT_EQ(platform::CreateNamedMutex(std::wstring(300, L'x'), &exists), platform::kNoHandle);
}

}  // namespace
