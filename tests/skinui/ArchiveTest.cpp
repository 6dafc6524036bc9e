// The skin archive: look-up by path with either slash and any case, the
// markup file limits and their error texts, and refusing what does not fit.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "SkinFixture.h"
#include "platform/Text.h"
#include "skinui/SkinArchive.h"
#include "skinui/SkinMarkup.h"

namespace quibex::test {
namespace {

using SkinUI::CSkinArchive;
using SkinUI::CWindowUIManager;

// Two folder entries, three files with content and one empty file.
const std::vector<SkinFile> kSkin = {
    {"res/", ""},
    {"res/mainWnd/", ""},
    {"exitTipWnd.xml", "<Window><Control /></Window>"},
    {"res/mainWnd/bg1.png", "picture one"},
    {"res/mainWnd/chDirBtn1.png", "picture two"},
    {"empty.xml", ""},
};

// Builds a 7z archive of the given files and opens it from memory; null when the bytes do not
// open.
std::unique_ptr<CSkinArchive> Open(const std::vector<SkinFile>& files) {
    const std::string bytes = MakeSevenZip(files);
    return CSkinArchive::OpenFromMemory(bytes.data(), bytes.size());
}

// One look-up: the path asked for, whether it must be found, and the size it must then report.
struct LookupCase {
    const wchar_t* path;
    bool found;
    std::uint64_t size;
};

TEST(SkinArchive, FindsFilesWithEitherSlashAndAnyCase) {
    const auto archive = Open(kSkin);
    ASSERT_TRUE(archive);
    // Six entries go in; the two folders ending in "/" are skipped, leaving the two XML files and
    // the two pictures.
    EXPECT_EQ(archive->GetEntryCount(), 4U) << "folder entries are skipped";
    // "picture one" and "picture two" are 11 bytes each; "<Window><Control /></Window>" is 8 + 11
    // + 9 = 28. A leading separator, a "./" prefix, a cut extension, a folder path or an empty
    // path must all miss.
    const LookupCase kCases[] = {
        {L"res\\mainWnd\\bg1.png", true, 11}, {L"res/mainWnd/bg1.png", true, 11},
        {L"RES\\MAINWND\\BG1.PNG", true, 11}, {L"res/mainWnd/chDirBtn1.png", true, 11},
        {L"ExitTipWnd.xml", true, 28},        {L"\\res\\mainWnd\\bg1.png", false, 0},
        {L"./res/mainWnd/bg1.png", false, 0}, {L"res/mainWnd/bg1.pn", false, 0},
        {L"res/mainWnd", false, 0},           {L"", false, 0},
    };
    for (const LookupCase& c : kCases) {
        std::uint32_t index = 0;
        std::uint64_t size = 0;
        const bool found = archive->Find(c.path, index, size) == SkinUI::kArchiveOk;
        // 65001 is the UTF-8 code page, so the wide path prints readably.
        EXPECT_EQ(found, c.found) << "look-up of " << platform::WideToMultiByte(c.path, 65001);
        if (found) {
            EXPECT_EQ(size, c.size);
        }
    }
}

TEST(SkinArchive, ExtractRefusesAnEntryLargerThanTheBuffer) {
    const auto archive = Open(kSkin);
    ASSERT_TRUE(archive);
    std::uint32_t index = 0;
    std::uint64_t size = 0;
    ASSERT_EQ(archive->Find(L"res/mainWnd/bg1.png", index, size), SkinUI::kArchiveOk);
    // One byte short: 10 bytes, each filled with 0x5A so any write into it would show.
    std::vector<std::byte> small(static_cast<std::size_t>(size) - 1, std::byte{0x5A});
    EXPECT_EQ(archive->Extract(index, small), SkinUI::kArchiveNotFound);
    // The buffer's last byte still holds 0x5A, so a refused extract writes nothing.
    EXPECT_EQ(small.back(), std::byte{0x5A}) << "nothing is written into a buffer too small";
    std::vector<std::byte> exact(static_cast<std::size_t>(size));
    EXPECT_EQ(archive->Extract(index, exact), SkinUI::kArchiveOk);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(exact.data()), exact.size()),
              "picture one");
    // An index past the entries is refused with the same code as a buffer that is too small.
    EXPECT_EQ(archive->Extract(9999, exact), SkinUI::kArchiveNotFound);
}

TEST(SkinArchive, BytesThatAreNoArchiveOpenNothing) {
    const std::string junk = "not an archive at all";
    EXPECT_FALSE(CSkinArchive::OpenFromMemory(junk.data(), junk.size()));
    EXPECT_FALSE(CSkinArchive::OpenFromMemory(nullptr, 0));
    // The first 40 bytes of a good archive must not open either.
    const std::string truncated = MakeSevenZip(kSkin).substr(0, 40);
    EXPECT_FALSE(CSkinArchive::OpenFromMemory(truncated.data(), truncated.size()));
}

// The content of one entry as a string, or "(missing)" when Find does not locate it; GetData is
// read only after a successful Find.
std::string EntryText(const CSkinArchive& archive, const wchar_t* path) {
    std::uint32_t index = 0;
    std::uint64_t size = 0;
    if (archive.Find(path, index, size) != SkinUI::kArchiveOk) {
        return "(missing)";
    }
    const std::vector<std::byte>* data = archive.GetData(index);
    return std::string(reinterpret_cast<const char*>(data->data()), data->size());
}

TEST(SkinArchive, AnEntryUnpackingFarBeyondTheArchiveSizeIsReadWhole) {
    // 4 << 20 is 4 MiB of zeros, which compresses to very little.
    const std::string zeros(4 << 20, '\0');
    const std::string bytes =
        MakeSevenZip({{"a.xml", "<Window/>"}, {"zeros.bin", zeros}, {"b.xml", "<Window/>"}});
    // The archive must be under a sixty-fourth of the content, i.e. under 64 KiB, so an unpacked
    // size far beyond the archive's own size must still be accepted.
    ASSERT_LT(bytes.size() * 64, zeros.size()) << "the entry must unpack far beyond the archive";
    const auto archive = CSkinArchive::OpenFromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(archive);
    // The entries before and after the large one must read back too.
    EXPECT_EQ(EntryText(*archive, L"a.xml"), "<Window/>");
    EXPECT_TRUE(EntryText(*archive, L"zeros.bin") == zeros) << "four MiB of zeros read back whole";
    EXPECT_EQ(EntryText(*archive, L"b.xml"), "<Window/>");
}

// Made with 7z (a.xml, then 2 MiB of zeros as big.bin, not solid); the header
// was then changed to announce 242 MiB for big.bin, its checksums mended.
TEST(SkinArchive, AnEntryLyingAboutItsSizeEndsTheTableThere) {
    // The file is read whole from the test data folder, in binary mode so no byte is altered.
    std::ifstream file(std::string(SKINUI_TEST_DATA) + "/archive/lying-size.7z", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_FALSE(bytes.empty());
    const auto archive = CSkinArchive::OpenFromMemory(bytes.data(), bytes.size());
    ASSERT_TRUE(archive) << "the entries before the damaged one stay usable";
    EXPECT_EQ(EntryText(*archive, L"a.xml"), "<Window/>");
    // The lying entry is not findable, while a.xml before it still is.
    EXPECT_EQ(EntryText(*archive, L"big.bin"), "(missing)");
}

TEST(SkinArchive, NamesAreReadAsUtf8) {
    const auto archive = Open({{"res/按钮.png", "x"}});
    ASSERT_TRUE(archive);
    std::uint32_t index = 0;
    std::uint64_t size = 0;
    // The name is stored as UTF-8; the look-up with backslashes and an uppercase extension must
    // still match it.
    EXPECT_EQ(archive->Find(L"RES\\按钮.PNG", index, size), SkinUI::kArchiveOk);
}

class MarkupFiles : public SkinFixture {};

struct FileCase {
    const char* what;
    std::size_t bytes;
    const wchar_t* error;  // empty: loads
};

// Markup of exactly size bytes: "<Window>" (8) + spaces + "</Window>" (9). The space count is
// computed in size_t, so size must be at least 17.
std::string MarkupOfSize(std::size_t size) {
    std::string text = "<Window>";
    text.append(size - text.size() - 9, ' ');
    text += "</Window>";
    return text;
}

// 4194304 bytes (4 MiB) is the largest markup that loads; one byte more is refused. Each case
// checks both the result and the exact error text.
TEST_F(MarkupFiles, ArchivedMarkupHasASizeLimitAndExactErrors) {
    UseArchive({{"max.xml", MarkupOfSize(4194304)},
                {"over.xml", MarkupOfSize(4194305)},
                {"empty.xml", ""}});
    const struct {
        const wchar_t* name;
        const wchar_t* error;
    } kCases[] = {
        {L"max.xml", L""},
        {L"MAX.XML", L""},
        {L"over.xml", L"File too large"},
        {L"empty.xml", L"File is empty"},
        {L"missing.xml", L"Could not find ziped file"},
    };
    for (const auto& c : kCases) {
        // A fresh CSkinMarkup for each case, so no error text carries over from the case before.
        SkinUI::CSkinMarkup markup;
        const bool loaded = markup.LoadFromFile(c.name);
        EXPECT_EQ(loaded, std::wstring(c.error).empty())
            << platform::WideToMultiByte(c.name, 65001);
        // A successful load leaves the error text empty.
        EXPECT_EQ(markup.GetLastErrorMessage(), c.error);
    }
}

// The same limits for files read from a folder, but a missing file gives a different error text
// than in an archive.
TEST_F(MarkupFiles, LooseMarkupHasTheSameLimits) {
    UseFolder({{"max.xml", MarkupOfSize(4194304)},
               {"over.xml", MarkupOfSize(4194305)},
               {"empty.xml", ""}});
    const struct {
        const wchar_t* name;
        const wchar_t* error;
    } kCases[] = {
        {L"max.xml", L""},
        {L"over.xml", L"File too large"},
        {L"empty.xml", L"File is empty"},
        {L"missing.xml", L"Error opening file"},
    };
    for (const auto& c : kCases) {
        SkinUI::CSkinMarkup markup;
        EXPECT_EQ(markup.LoadFromFile(c.name), std::wstring(c.error).empty());
        EXPECT_EQ(markup.GetLastErrorMessage(), c.error);
    }
}

// An archive that does not open is still recorded by the name "membuffer", yet no handle is kept
// and every markup load fails with the archive error.
TEST_F(MarkupFiles, AnUnreadableArchiveFailsEveryMarkupRequest) {
    const std::string junk = "garbage";
    CWindowUIManager::SetResourceArchive(junk.data(), junk.size());
    EXPECT_EQ(CWindowUIManager::GetResourceArchiveName(), L"membuffer");
    EXPECT_EQ(CWindowUIManager::GetArchiveHandle(), nullptr);
    SkinUI::CSkinMarkup markup;
    EXPECT_FALSE(markup.LoadFromFile(L"MainWnd.xml"));
    EXPECT_EQ(markup.GetLastErrorMessage(), L"Error opening zip file");
}

// Once an archive from memory is set, a second call leaves the first handle in place.
TEST_F(MarkupFiles, ASecondArchiveFromMemoryDoesNotReplaceTheFirst) {
    UseArchive({{"mainWnd.xml", "<Window />"}});
    CSkinArchive* first = CWindowUIManager::GetArchiveHandle();
    ASSERT_NE(first, nullptr);
    const std::string other = MakeSevenZip({{"other.xml", "<Window />"}});
    CWindowUIManager::SetResourceArchive(other.data(), other.size());
    EXPECT_EQ(CWindowUIManager::GetArchiveHandle(), first);
}

// A backslash is added when the path ends in no separator; a forward slash counts as one; an empty
// path stays empty.
TEST_F(MarkupFiles, ResourcePathEndsInASeparator) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } kCases[] = {{L"C:\\skin", L"C:\\skin\\"},
                  {L"C:\\skin\\", L"C:\\skin\\"},
                  {L"C:/skin/", L"C:/skin/"},
                  {L"", L""}};
    for (const auto& c : kCases) {
        CWindowUIManager::SetResourcePath(c.in);
        EXPECT_EQ(CWindowUIManager::GetResourcePath(), c.out);
    }
}

}  // namespace
}  // namespace quibex::test
