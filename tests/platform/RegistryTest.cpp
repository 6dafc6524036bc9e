/*
 * Exercises the emulated registry through its platform calls on a test machine whose current-user
 * hive lives in one text file, HKCU.reg, under the system root. The tests cover value types and
 * exact bytes, keys and names matched without regard to case, deletion, and the error codes left
 * in LastError. They also cover recovery from a damaged file, and writers that are killed
 * mid-write or that run in parallel threads and processes. Helper child programs drive the
 * cross-process cases, and where the on-disk result matters the tests read the file directly.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "FreshMachine.h"
#include "ProcessRunner.h"
#include "platform/Errors.h"
#include "platform/Registry.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;
using platform::RegistryType;

// Key shared by most tests; several of them assume it holds nothing when the test begins.
const wchar_t* const kQuibexKey = L"Software\\KeltoSoft\\Quibex";

class RegistryTest : public quibex::test::FreshMachine {
protected:
    // Path of the file holding the current-user hive; tests read it, damage it or lock it out
    // directly to check what lands on disk.
    fs::path store() const { return sysroot() / "registry" / "HKCU.reg"; }
};

// Each case is written and then read back, and must return the same type and byte-for-byte data.
// The cases include the empty name used as the key's default value, an empty binary value, a name
// containing =, brackets and %, and an ExpandString given as raw UTF-16LE bytes of "%A%" with its
// zero terminator.
TEST_F(RegistryTest, StoresValuesWithTheirTypeAndExactBytes) {
    struct ValueCase {
        const wchar_t* name;
        platform::RegistryValue value;
    };
    // The second argument of RegistryStringValue decides whether the terminating zero is stored;
    // the next test pins that down by size.
    const ValueCase kCases[] = {
        {L"InstallPath", platform::RegistryStringValue(L"C:\\Program Files (x86)\\Quibex", false)},
        {L"UnInstallEp", platform::RegistryStringValue(L"C:\\Q\\uninst.ep", true)},
        {L"Count", platform::RegistryDwordValue(0x01020304)},
        {L"", platform::RegistryStringValue(L"default value")},
        {L"Binary", {RegistryType::Binary, {0x00, 0xFF, 0x0A, 0x0D}}},
        {L"Empty", {RegistryType::Binary, {}}},
        {L"Odd=name [1]%", platform::RegistryStringValue(L"\u5D29\u6E83")},
        {L"Expand", {RegistryType::ExpandString, {'%', 0, 'A', 0, '%', 0, 0, 0}}},
    };
    // All values are written before any is read back, so each later write into the same key must
    // leave the earlier values untouched.
    for (const auto& c : kCases) {
        ASSERT_TRUE(
            platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, c.name, c.value));
    }
    for (const auto& c : kCases) {
        auto read = platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, c.name);
        // The wide name goes through fs::path only to print it in the narrow failure message.
        ASSERT_TRUE(read.has_value()) << fs::path(c.name).string();
        EXPECT_EQ(read->type, c.value.type) << fs::path(c.name).string();
        EXPECT_EQ(read->bytes, c.value.bytes) << fs::path(c.name).string();
    }
}

TEST_F(RegistryTest, StringWithoutTerminatingZeroReadsBackWithAndWithout) {
    const std::wstring folder = L"C:\\Program Files (x86)\\Quibex";
    // The folder has 29 characters, so the value stored without a terminator is 58 bytes and the
    // one with it is 60; RegistryValueText must give the same text for both.
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"InstallPath",
                                           platform::RegistryStringValue(folder, false)));
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"WithZero",
                                           platform::RegistryStringValue(folder, true)));
    // The lower-case name is deliberate: value lookup ignores case, so this still finds
    // InstallPath.
    auto bare = platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"installpath");
    auto zero = platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"WithZero");
    ASSERT_TRUE(bare && zero);
    EXPECT_EQ(bare->bytes.size(), folder.size() * 2);
    EXPECT_EQ(zero->bytes.size(), folder.size() * 2 + 2);
    EXPECT_EQ(platform::RegistryValueText(*bare), folder);
    EXPECT_EQ(platform::RegistryValueText(*zero), folder);
    // Text is given only for string values; a DWORD yields nullopt.
    EXPECT_FALSE(platform::RegistryValueText(platform::RegistryDwordValue(1)).has_value());
}

TEST_F(RegistryTest, KeysMatchWithoutRegardToCaseAndSurviveTheProcess) {
    // The trailing backslash is accepted, and every missing level of the path is created in this
    // one call.
    ASSERT_TRUE(
        platform::RegistryCreateKey(RegistryRoot::CurrentUser, L"Software\\KeltoSoft\\Quibex\\"));
    EXPECT_TRUE(platform::RegistryKeyExists(RegistryRoot::CurrentUser, L"SOFTWARE\\keltosoft"));
    // An empty path names the root of the hive, which counts as existing.
    EXPECT_TRUE(platform::RegistryKeyExists(RegistryRoot::CurrentUser, L""));
    // Hives are separate: a key made under CurrentUser is not visible under LocalMachine.
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryRoot::LocalMachine, kQuibexKey));
    // Lookup ignores case, but listings return names in the case they were created with, and only
    // one level deep.
    EXPECT_EQ(platform::RegistrySubKeys(RegistryRoot::CurrentUser, L"software"),
              std::vector<std::wstring>{L"KeltoSoft"});
    EXPECT_EQ(platform::RegistrySubKeys(RegistryRoot::CurrentUser, L""),
              std::vector<std::wstring>{L"Software"});
    // The change must already be in the file on disk, where the key appears as a bracketed section
    // header carrying its full path.
    ASSERT_TRUE(fs::exists(store()));
    const std::string text = readFile(store());
    EXPECT_NE(text.find("[Software\\KeltoSoft\\Quibex]"), std::string::npos) << text;
}

TEST_F(RegistryTest, DeletesValuesAndKeys) {
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"A",
                                           platform::RegistryDwordValue(1)));
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"B",
                                           platform::RegistryDwordValue(2)));
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser,
                                           L"Software\\KeltoSoft\\Quibex\\Sub", L"C",
                                           platform::RegistryDwordValue(3)));
    // The listing covers only the key's own values, not the C stored in its subkey Sub, and keeps
    // the order A, B.
    EXPECT_EQ(platform::RegistryValueNames(RegistryRoot::CurrentUser, kQuibexKey),
              (std::vector<std::wstring>{L"A", L"B"}));
    // Deletion also matches names without regard to case; deleting the same value again fails and
    // sets kErrorFileNotFound.
    EXPECT_TRUE(platform::RegistryDeleteValue(RegistryRoot::CurrentUser, kQuibexKey, L"a"));
    EXPECT_FALSE(platform::RegistryDeleteValue(RegistryRoot::CurrentUser, kQuibexKey, L"a"));
    EXPECT_EQ(platform::LastError(), platform::kErrorFileNotFound);
    EXPECT_EQ(platform::RegistryValueNames(RegistryRoot::CurrentUser, kQuibexKey),
              std::vector<std::wstring>{L"B"});
    // Deleting a key takes its subkeys with it but leaves its parent. A second deletion fails, and
    // the root itself cannot be deleted.
    EXPECT_TRUE(platform::RegistryDeleteKey(RegistryRoot::CurrentUser, kQuibexKey));
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryRoot::CurrentUser,
                                             L"Software\\KeltoSoft\\Quibex\\Sub"));
    EXPECT_TRUE(platform::RegistryKeyExists(RegistryRoot::CurrentUser, L"Software\\KeltoSoft"));
    EXPECT_FALSE(platform::RegistryDeleteKey(RegistryRoot::CurrentUser, kQuibexKey));
    EXPECT_FALSE(platform::RegistryDeleteKey(RegistryRoot::CurrentUser, L""));
}

TEST_F(RegistryTest, MissingKeysAndBadNamesFail) {
    struct MissingCase {
        const char* what;
        bool result;
        uint32_t error;
    };
    // Each call's result and its LastError are captured at once, because the calls that follow
    // overwrite LastError; the table below pairs them for reporting.
    const bool getMissingKey =
        platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"InstallPath")
            .has_value();
    const uint32_t getMissingKeyError = platform::LastError();
    // Creating the key here makes the next lookup fail on a missing value rather than a missing
    // key; both report kErrorFileNotFound.
    platform::RegistryCreateKey(RegistryRoot::CurrentUser, kQuibexKey);
    const bool getMissingValue =
        platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"InstallPath")
            .has_value();
    const uint32_t getMissingValueError = platform::LastError();
    // The escaped literal is Software, two backslashes, X, so the path has an empty level, which
    // is rejected as a bad path name.
    const bool emptyLevel =
        platform::RegistryCreateKey(RegistryRoot::CurrentUser, L"Software\\\\X");
    const uint32_t emptyLevelError = platform::LastError();
    // A single level of 256 characters is one over the 255 limit; it is rejected as an invalid
    // parameter, not as a bad path.
    const bool longLevel = platform::RegistryCreateKey(RegistryRoot::CurrentUser,
                                                       L"Software\\" + std::wstring(256, L'k'));
    const uint32_t longLevelError = platform::LastError();
    const MissingCase kCases[] = {
        {"a value of a missing key", getMissingKey, getMissingKeyError},
        {"a missing value", getMissingValue, getMissingValueError},
        {"an empty level in a key path", emptyLevel, emptyLevelError},
        {"a key name over 255 characters", longLevel, longLevelError},
    };
    // Expected codes, in the same order as kCases.
    const uint32_t kExpected[] = {platform::kErrorFileNotFound, platform::kErrorFileNotFound,
                                  platform::kErrorBadPathname, platform::kErrorInvalidParameter};
    for (size_t i = 0; i < std::size(kCases); ++i) {
        EXPECT_FALSE(kCases[i].result) << kCases[i].what;
        EXPECT_EQ(kCases[i].error, kExpected[i]) << kCases[i].what;
    }
}

// A valid store here is a header line, bracketed keys, name=type:hex value lines and a closing END
// line. Each case breaks one part of that: the END line is missing, the header is missing, a value
// has seven hex digits, a value comes before any key, or the file is ten bytes of noise. Every one
// of them must read as an empty hive and leave the file untouched.
TEST_F(RegistryTest, DamagedStoreReadsAsEmptyAndIsKeptAside) {
    struct DamageCase {
        const char* what;
        std::string text;
    };
    const DamageCase kCases[] = {
        {"cut off before its end", "QUIBEX REGISTRY 1\n[Software]\nA=4:01000000\n"},
        {"no header", "[Software]\nA=4:01000000\nEND\n"},
        {"odd hex digits", "QUIBEX REGISTRY 1\n[Software]\nA=4:0100000\nEND\n"},
        {"a value before any key", "QUIBEX REGISTRY 1\nA=4:01000000\nEND\n"},
        {"binary garbage", std::string("\x00\xFF\x13garbage", 10)},
    };
    for (const auto& c : kCases) {
        // Removing the whole folder makes each case start without an earlier case's store or its
        // kept copies.
        fs::remove_all(sysroot() / "registry");
        writeFile(store(), c.text);
        EXPECT_FALSE(platform::RegistryKeyExists(RegistryRoot::CurrentUser, L"Software")) << c.what;
        EXPECT_FALSE(platform::RegistryGetValue(RegistryRoot::CurrentUser, L"Software", L"A"))
            << c.what;
        // Reading leaves the damaged file alone.
        EXPECT_EQ(readFile(store()), c.text) << c.what;
        // The next write starts afresh and keeps the damaged store beside it.
        ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, L"Software", L"B",
                                               platform::RegistryDwordValue(7)))
            << c.what;
        EXPECT_TRUE(platform::RegistryGetValue(RegistryRoot::CurrentUser, L"Software", L"B"))
            << c.what;
        // Exactly one HKCU.reg.corrupt- file must hold the damaged text unchanged; the rest of its
        // name is not checked.
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(sysroot() / "registry")) {
            if (entry.path().filename().string().starts_with("HKCU.reg.corrupt-")) {
                EXPECT_EQ(readFile(entry.path()), c.text) << c.what;
                ++kept;
            }
        }
        EXPECT_EQ(kept, 1) << c.what;
    }
}

// The child rewrites a 2,000,000-byte blob and a counter in a loop, and killing it with SIGKILL
// after 0, 7, 23 and 61 ms lands the kill at different points of a write. After each kill, the
// value written before the child ran and the child's last pair must both still read back whole.
TEST_F(RegistryTest, WriterKilledMidWriteLeavesAReadableStore) {
    const wchar_t* kWriterKey = L"Software\\KeltoSoft\\Writer";
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"InstallPath",
                                           platform::RegistryStringValue(L"C:\\Quibex", false)));
    for (int delayMs : {0, 7, 23, 61}) {
        quibex::test::BackgroundProcess writer(
            {quibex::test::BuiltProgram("tests/platform/registry-writer-child"), "2000000"});
        // Waiting for "ready" ensures at least one round is stored, so Counter and Blob both exist
        // when read.
        ASSERT_TRUE(writer.waitForOutput("ready")) << "the writer did not start";
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        writer.kill(SIGKILL);
        writer.wait();

        auto path =
            platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"InstallPath");
        ASSERT_TRUE(path.has_value()) << "store unreadable after a kill at " << delayMs << " ms";
        EXPECT_EQ(platform::RegistryValueText(*path), L"C:\\Quibex");
        auto counter =
            platform::RegistryGetValue(RegistryRoot::CurrentUser, kWriterKey, L"Counter");
        auto blob = platform::RegistryGetValue(RegistryRoot::CurrentUser, kWriterKey, L"Blob");
        ASSERT_TRUE(counter && blob);
        // The counter is stored little-endian, so the bytes 05 00 00 00 give round 5. The top byte
        // is widened first because a uint8_t promotes to int, and shifting it by 24 could run into
        // the sign bit.
        const uint32_t round = counter->bytes[0] | counter->bytes[1] << 8 |
                               counter->bytes[2] << 16 |
                               static_cast<uint32_t>(counter->bytes[3]) << 24;
        ASSERT_EQ(blob->bytes.size(), 2000000u);
        // Only the low byte of the round fills the blob, so round 256 fills it with zero; masking
        // both sides keeps that wrap-around matching.
        const uint8_t fill = blob->bytes.front();
        // The blob of this round, or of the next one when the kill fell between the two writes.
        EXPECT_TRUE(fill == (round & 0xFF) || fill == ((round + 1) & 0xFF)) << "torn store";
        // Every byte must equal the first one; any mix would mean data from two writes ended up in
        // one value.
        EXPECT_EQ(std::count(blob->bytes.begin(), blob->bytes.end(), fill),
                  static_cast<std::ptrdiff_t>(blob->bytes.size()))
            << "a value mixes two writes";
    }
    // The next writer clears what the killed ones left behind.
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"After",
                                           platform::RegistryDwordValue(1)));
    // Any name besides the store and its lock file fails the check, so temporary files and
    // kept-aside copies count as leftovers.
    for (const auto& entry : fs::directory_iterator(sysroot() / "registry")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "HKCU.reg" || name == "HKCU.reg.lock") << "left over: " << name;
    }
}

// With the store unreadable, a write from another process must fail with exit status 1 and leave
// the file exactly as it was, rather than starting an empty hive over it.
TEST_F(RegistryTest, AStoreThatCannotBeReadIsNotReplaced) {
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"InstallPath",
                                           platform::RegistryStringValue(L"C:\\Quibex", false)));
    const std::string before = readFile(store());
    std::vector<std::string> argv = {
        quibex::test::BuiltProgram("tests/platform/registry-writer-child"), "values", "Lost", "1"};
    // Root reads any file: its writer runs without the power to ignore permissions.
    const std::string kSetpriv = "/usr/bin/setpriv";
    if (geteuid() == 0) {
        if (!fs::exists(kSetpriv)) {
            GTEST_SKIP() << "running as root without setpriv to drop the file-access override";
        }
        // Removing both capabilities from the child's bounding set stops root from reading the
        // file regardless of its mode.
        argv.insert(argv.begin(), {kSetpriv, "--bounding-set", "-dac_override,-dac_read_search"});
    }
    // Permissions are restored as soon as the child exits, before any check, so readFile below can
    // open the store.
    fs::permissions(store(), fs::perms::none);
    const auto result = quibex::test::RunProcess(argv);
    fs::permissions(store(), fs::perms::owner_read | fs::perms::owner_write);
    // A setpriv error in stderr would mean the exit status came from setpriv rather than from the
    // writer.
    EXPECT_EQ(result.err.find("setpriv:"), std::string::npos) << result.err;
    EXPECT_EQ(result.exitStatus, 1) << "a write into an unreadable store reported success";
    EXPECT_EQ(readFile(store()), before) << "the unreadable store was replaced";
}

// Four threads each write 15 distinct names into one key, 60 in all. Any shortfall means one
// thread's rewrite of the store dropped another's value. The individual write results are not
// checked; only the final count is.
TEST_F(RegistryTest, ConcurrentWritersLoseNoValue) {
    constexpr int kThreads = 4;
    constexpr int kValues = 15;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kValues; ++i) {
                const std::wstring name = L"T" + std::to_wstring(t) + L"V" + std::to_wstring(i);
                platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, name,
                                           platform::RegistryDwordValue(static_cast<uint32_t>(i)));
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    auto names = platform::RegistryValueNames(RegistryRoot::CurrentUser, kQuibexKey);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->size(), static_cast<size_t>(kThreads * kValues));
}

// Two child processes each write 40 values under their own prefixes into the Writer key. Both must
// exit 0 within 60 seconds, and all 80 names must be present, so neither process's writes may drop
// the other's.
TEST_F(RegistryTest, WritersInTwoProcessesLoseNoValue) {
    constexpr int kValues = 40;
    const std::string writer = quibex::test::BuiltProgram("tests/platform/registry-writer-child");
    quibex::test::BackgroundProcess first({writer, "values", "First", std::to_string(kValues)});
    quibex::test::BackgroundProcess second({writer, "values", "Second", std::to_string(kValues)});
    EXPECT_EQ(first.wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(second.wait(std::chrono::seconds(60)), 0);
    auto names =
        platform::RegistryValueNames(RegistryRoot::CurrentUser, L"Software\\KeltoSoft\\Writer");
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->size(), static_cast<size_t>(2 * kValues));
}

}  // namespace
