// Junk where a registry store or a profile file should be: binary bytes,
// files cut short at every byte, lines of megabytes. Nothing crashes, reads
// give the caller's failure result, and the junk itself is never lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FreshMachine.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;

// Every registry read and write in these tests goes to this key under the current user's root.
const wchar_t* const kQuibexKey = L"Software\\KeltoSoft\\Quibex";

// Random bytes, rich in the characters both formats give meaning to.
std::string Junk(uint32_t seed, size_t size) {
    // The string's terminating NUL is left out by the sizeof minus one below, and the doubled
    // newline makes a newline twice as likely as any other character here.
    static const char kMeaningful[] = "[]=%:;\r\n\n 0123456789abcdefEND\"'\\";
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) {
        // One draw decides each byte. When the draw divides by three, which is about one byte in
        // three, bits 8 and up pick a meaningful character; otherwise bits 8 to 15 give an
        // arbitrary byte. A fixed seed makes every case repeat exactly.
        const uint32_t pick = random();
        b = pick % 3 == 0 ? kMeaningful[(pick >> 8) % (sizeof kMeaningful - 1)]
                          : static_cast<char>((pick >> 8) & 0xFF);
    }
    return bytes;
}

class JunkRegistry : public quibex::test::FreshMachine {
protected:
    // The host file that holds the current user's registry in the fresh machine's system root.
    fs::path store() const { return sysroot() / "registry" / "HKCU.reg"; }

    // Returns the contents of every file kept aside under a name starting with HKCU.reg.corrupt-.
    // Directory order is unspecified, so a caller comparing more than one copy must sort them.
    std::vector<std::string> keptAside() const {
        std::vector<std::string> copies;
        for (const auto& entry : fs::directory_iterator(sysroot() / "registry")) {
            if (entry.path().filename().string().starts_with("HKCU.reg.corrupt-")) {
                copies.push_back(readFile(entry.path()));
            }
        }
        return copies;
    }

    // The junk as the store: reads fail, the next write works and the junk
    // is kept beside the new store byte for byte.
    void expectReadAsEmptyAndKept(const std::string& junk, const std::string& what) {
        // Clearing the whole folder first drops copies kept by earlier calls, so the check at the
        // end sees only this call's copy.
        fs::remove_all(sysroot() / "registry");
        writeFile(store(), junk);
        EXPECT_FALSE(
            platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"InstallPath"))
            << what;
        EXPECT_FALSE(platform::RegistryValueNames(RegistryRoot::CurrentUser, kQuibexKey)) << what;
        // A failed read must leave the damaged bytes where they are; only the next write moves
        // them aside.
        EXPECT_EQ(readFile(store()), junk) << what << ": reading changed the store";
        ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey,
                                               L"InstallPath",
                                               platform::RegistryStringValue(L"C:\\Q", false)))
            << what;
        auto read =
            platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"InstallPath");
        ASSERT_TRUE(read.has_value()) << what;
        EXPECT_EQ(platform::RegistryValueText(*read), L"C:\\Q") << what;
        // There must be exactly one kept copy and it must equal the junk, so the write neither
        // dropped nor altered the damaged store when it replaced it.
        EXPECT_EQ(keptAside(), std::vector<std::string>{junk}) << what << ": the junk was lost";
    }
};

TEST_F(JunkRegistry, RandomBytesAreNoStoreAndAreKept) {
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        // Every fourth seed gives 64 KiB; the rest give seed times 37 bytes, so seed 5 gives 185
        // bytes.
        const size_t size = seed % 4 == 0 ? 64 * 1024 : seed * 37;
        expectReadAsEmptyAndKept(Junk(seed, size), "seed " + std::to_string(seed));
    }
    // A correct header line and a closing END around junk must still be rejected, so a header
    // alone does not make a store valid.
    const std::string kHeaderFirst = "QUIBEX REGISTRY 1\n";
    expectReadAsEmptyAndKept(kHeaderFirst + Junk(99, 4096) + "\nEND\n", "junk inside a header");
}

TEST_F(JunkRegistry, EveryCutOfAStoreIsDamagedAndKept) {
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"InstallPath",
                                           platform::RegistryStringValue(L"C:\\Old", false)));
    // The value name holds '=', brackets and '%', and the data holds a zero byte, 0xFF and a
    // newline, so the written store uses whatever quoting the format needs.
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"Odd=[name]%",
                                           {platform::RegistryType::Binary, {0, 0xFF, '\n'}}));
    // An empty value name under a second key adds a second section and the unnamed-value case.
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, L"Software\\Other", L"",
                                           platform::RegistryDwordValue(7)));
    const std::string whole = readFile(store());
    // Cuts run from the empty file up to the one that drops only the last byte. Each of them must
    // count as damage and must not be read as a smaller store.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        expectReadAsEmptyAndKept(whole.substr(0, cut), "cut at " + std::to_string(cut));
    }
}

TEST_F(JunkRegistry, HugeLinesAreReadOrRefusedWhole) {
    // A value of four megabytes and a key name of one: a store, merely big.
    const std::string bigValue(8u << 20, 'a');
    const std::string bigKey(1u << 20, 'k');
    // The value is given as hex digits after the "3:". Its 8 MiB of the digit 'a' decode to 4 MiB
    // of bytes, two digits per byte, and a section header with a 1 MiB key name follows it.
    writeFile(store(), "QUIBEX REGISTRY 1\n[Software\\KeltoSoft\\Quibex]\nBig=3:" + bigValue +
                           "\n[" + bigKey + "]\nEND\n");
    auto big = platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"Big");
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->bytes.size(), 4u << 20);
    // A write after the read must carry the big value over into the rewritten store.
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"Small",
                                           platform::RegistryDwordValue(1)));
    big = platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"Big");
    ASSERT_TRUE(big.has_value()) << "a write lost the big value";
    EXPECT_EQ(big->bytes.size(), 4u << 20);

    // One line of megabytes with no end, and one whose hex is cut.
    expectReadAsEmptyAndKept(std::string(6u << 20, 'x'), "a line without end");
    // (2 << 20) + 1 digits is an odd count, so the last digit has no partner and the whole store
    // is refused.
    expectReadAsEmptyAndKept(
        "QUIBEX REGISTRY 1\n[S]\nA=3:" + std::string((2u << 20) + 1, 'f') + "\nEND\n",
        "an odd count of hex digits");
}

TEST_F(JunkRegistry, TwoDamagedStoresInOneSecondAreBothKept) {
    // The two damages follow each other within moments, so the names of the kept copies must
    // differ even when both are made in the same second.
    writeFile(store(), "first damage");
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"A",
                                           platform::RegistryDwordValue(1)));
    writeFile(store(), "second damage");
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"B",
                                           platform::RegistryDwordValue(2)));
    auto copies = keptAside();
    // Sorted because directory iteration order is unspecified.
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(JunkRegistry, AStoreThatIsNoFileIsLeftAlone) {
    fs::create_directories(store().parent_path());
    ASSERT_EQ(mkfifo(store().c_str(), 0644), 0);
    // A named pipe must neither hang the reader nor be replaced by a writer.
    EXPECT_FALSE(platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"A"));
    // The write is expected to fail outright rather than treat the pipe as damage to set aside.
    EXPECT_FALSE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"A",
                                            platform::RegistryDwordValue(1)));
    EXPECT_TRUE(fs::is_fifo(store()));
}

class JunkProfile : public quibex::test::FreshMachine {
protected:
    // The Windows name of the profile; hostFile is the same file as the host sees it through the
    // drive_c folder.
    const wchar_t* kFile = L"C:\\Quibex\\set.ini";
    fs::path hostFile() const { return driveC() / "Quibex" / "set.ini"; }

    // Line ends as the profile functions write them ("\r\n", one at the end).
    static std::string Lines(std::string text) {
        // For example "a\r\nb" becomes "a\nb\n": a final newline is added if missing, then each
        // carriage return directly before a newline is dropped. A lone carriage return stays.
        if (!text.empty() && text.back() != '\n') {
            text.push_back('\n');
        }
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                continue;
            }
            out.push_back(text[i]);
        }
        return out;
    }

    // Every read gives some answer within its buffer; nothing more is asked.
    void readEverything(const std::string& what) {
        wchar_t buffer[260];
        // Sizes of 1, 2 and 5 characters force nearly every answer to be cut; 260 is the whole
        // buffer.
        for (uint32_t size : {1u, 2u, 5u, 260u}) {
            // A null section asks for the list of section names and a null key for the list of
            // keys. Such a list may fill the buffer completely, so only an upper bound is checked.
            const uint32_t sections =
                platform::GetProfileString(nullptr, nullptr, L"", buffer, size, kFile);
            EXPECT_LE(sections, size) << what;
            const uint32_t keys =
                platform::GetProfileString(L"Install", nullptr, L"", buffer, size, kFile);
            EXPECT_LE(keys, size) << what;
            // A single value must leave room for its NUL: the returned length is below the size
            // and the character at that index is NUL.
            const uint32_t value =
                platform::GetProfileString(L"Install", L"DownloadUrl", L"d", buffer, size, kFile);
            EXPECT_LT(value, size) << what;
            EXPECT_EQ(buffer[value], L'\0') << what;
        }
        // The result is ignored; the call only has to return on junk input.
        platform::GetProfileInt(L"Install", L"DownloadType", 1, kFile);
    }
};

TEST_F(JunkProfile, RandomBytesAreReadAndKeptByteForByte) {
    // 65001 is the UTF-8 code page and 936 a multibyte Chinese one, so the same junk is decoded in
    // two ways.
    for (const char* acp : {"65001", "936"}) {
        setEnv("QUIBEX_ACP", acp);
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            // A leading "x" keeps byte-order marks away; they have a case of their own.
            const std::string junk = "x" + Junk(seed, seed % 5 == 0 ? 64 * 1024 : seed * 53);
            const std::string what = std::string(acp) + " seed " + std::to_string(seed);
            writeFile(hostFile(), junk);
            readEverything(what);
            EXPECT_EQ(readFile(hostFile()), junk) << what << ": reading changed the file";
            ASSERT_TRUE(platform::WriteProfileString(L"QuibexJunkSection", L"Key", L"value", kFile))
                << what;
            EXPECT_EQ(platform::GetProfileString(L"QuibexJunkSection", L"Key", L"", kFile),
                      L"value")
                << what;
            // The new section must follow every junk line, and the junk must come back unchanged
            // apart from line endings, which Lines evens out on both sides.
            EXPECT_EQ(Lines(readFile(hostFile())), Lines(junk) + "[QuibexJunkSection]\nKey=value\n")
                << what << ": the rest of the file was not kept";
        }
    }
}

TEST_F(JunkProfile, FilesWithByteOrderMarksSurviveJunk) {
    // These are the UTF-16 little-endian, UTF-16 big-endian and UTF-8 byte-order marks.
    for (const std::string mark : {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"}) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            const std::string what =
                "mark of " + std::to_string(mark.size()) + " bytes, seed " + std::to_string(seed);
            writeFile(hostFile(), mark + Junk(seed, seed * 101));
            readEverything(what);
            ASSERT_TRUE(platform::WriteProfileString(L"Install", L"AppName", L"Quibex", kFile))
                << what;
            EXPECT_EQ(platform::GetProfileString(L"Install", L"AppName", L"", kFile), L"Quibex")
                << what;
            // The rewritten file must still begin with the mark it started with.
            EXPECT_TRUE(readFile(hostFile()).starts_with(mark)) << what;
        }
    }
}

TEST_F(JunkProfile, EveryCutOfAFileReadsAsAPrefixOrTheDefault) {
    // The value line has spaces around '=' and a trailing space, which a complete read trims away.
    const std::string whole =
        "; settings\r\n[Install]\r\nDownloadType = 3\r\nDownloadUrl = http://h/software/355 \r\n"
        "[Uninstall]\r\nIsOverride=false\r\n";
    const std::wstring url = L"http://h/software/355";
    // The bound is inclusive, so the last pass writes the whole file and leaves it for the check
    // after the loop.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        writeFile(hostFile(), whole.substr(0, cut));
        const std::wstring value =
            platform::GetProfileString(L"Install", L"DownloadUrl", L"default", kFile);
        // A cut inside the value line must give a prefix of the full value, and a cut before it
        // must give the default. A cut right after the '=' gives an empty prefix, which also
        // passes.
        EXPECT_TRUE(value == L"default" || url.starts_with(value))
            << "cut at " << cut << ": " << fs::path(value).string();
        readEverything("cut at " + std::to_string(cut));
    }
    EXPECT_EQ(platform::GetProfileString(L"Install", L"DownloadUrl", L"default", kFile), url);
}

TEST_F(JunkProfile, HugeLinesAreCutToTheBuffer) {
    const std::string bigValue(2u << 20, 'v');
    // The file holds a 1 MiB section name, a 1 MiB key, a 2 MiB value and a 4 MiB last line with
    // no newline.
    writeFile(hostFile(), "[" + std::string(1u << 20, 's') + "]\n" + std::string(1u << 20, 'k') +
                              "=x\n[Install]\nDownloadUrl=" + bigValue + "\n[Tail]\n" +
                              std::string(4u << 20, 'z'));
    // With a 260-character buffer the value is cut to 259 characters plus the NUL.
    EXPECT_EQ(platform::GetProfileString(L"Install", L"DownloadUrl", L"", kFile, 260),
              std::wstring(259, L'v'));
    readEverything("huge lines");
    ASSERT_TRUE(platform::WriteProfileString(L"Install", L"AppName", L"Quibex", kFile));
    const std::string written = readFile(hostFile());
    // The new key goes right after the existing one in the same section, and the big value is
    // written back whole.
    EXPECT_NE(written.find("DownloadUrl=" + bigValue + "\r\nAppName=Quibex\r\n"),
              std::string::npos);
    // The unterminated last line is kept and gains a CRLF ending.
    EXPECT_TRUE(written.ends_with(std::string(4u << 20, 'z') + "\r\n"));
}

TEST_F(JunkProfile, AProfileThatIsNoFileGivesTheDefault) {
    fs::create_directories(hostFile().parent_path());
    ASSERT_EQ(mkfifo(hostFile().c_str(), 0644), 0);
    // A pipe in place of the profile reads like a missing file, so the caller's default comes
    // back.
    EXPECT_EQ(platform::GetProfileString(L"Install", L"AppName", L"dflt", kFile), L"dflt");
    EXPECT_FALSE(platform::WriteProfileString(L"Install", L"AppName", L"Quibex", kFile));
    EXPECT_TRUE(fs::is_fifo(hostFile()));
}

}  // namespace
