// The skin resources every window shares, on an object of the test's own:
// the skin source, language strings and shared default attribute lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SkinFixture.h"
#include "skinui/SkinArchive.h"
#include "window/SkinResources.h"

namespace quibex::test {
namespace {

using SkinUI::SkinResources;

// Returns 0 when the entry is not found, so a missing entry and an empty one look the same to the
// caller.
std::uint64_t EntrySize(const SkinUI::CSkinArchive& archive, std::wstring_view name) {
    std::uint32_t index = 0;
    std::uint64_t size = 0;
    return archive.Find(name, index, size) == SkinUI::kArchiveOk ? size : 0;
}

// A trailing backslash is added only when the path ends in neither separator. A path ending in "/"
// is kept as given, and an empty path stays empty.
TEST(SkinResourcesTest, TheResourcePathEndsInOneSeparator) {
    const struct {
        const wchar_t* given;
        const wchar_t* stored;
    } cases[] = {
        {L"C:\\skin", L"C:\\skin\\"},
        {L"C:\\skin\\", L"C:\\skin\\"},
        {L"skin/", L"skin/"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SkinResources resources;
        resources.SetResourcePath(c.given);
        EXPECT_EQ(resources.ResourcePath(), c.stored);
    }
}

// With no source set, the resource module is 0. Once an instance is set, the resource module
// reports that same value.
TEST(SkinResourcesTest, TheResourceModuleIsTheInstanceUntilTheSourceKnowsAnother) {
    SkinResources resources;
    EXPECT_EQ(resources.ResourceInstance(), 0u);
    EXPECT_TRUE(resources.InstancePath().empty());
    resources.SetInstance(0x400000);
    EXPECT_EQ(resources.Instance(), 0x400000u);
    EXPECT_EQ(resources.ResourceInstance(), 0x400000u);
}

TEST(SkinResourcesTest, AMemoryArchiveIsOpenedOnceUntilTheSourceIsForgotten) {
    const std::string first = MakeSevenZip({{"first.xml", "<Window />"}});
    const std::string second = MakeSevenZip({{"second.xml", "<Window size=\"1,1\" />"}});
    SkinResources resources;

    resources.SetArchive(first.data(), first.size());
    ASSERT_NE(resources.Archive(), nullptr);
    EXPECT_TRUE(resources.IsArchiveKeptOpen());
    // "<Window />" is 10 bytes long.
    EXPECT_EQ(EntrySize(*resources.Archive(), L"first.xml"), 10u);

    // While an archive is open, a second `SetArchive` is ignored: "first.xml" is still found with
    // its size of 10.
    resources.SetArchive(second.data(), second.size());
    EXPECT_EQ(EntrySize(*resources.Archive(), L"first.xml"), 10u)
        << "a second memory archive replaced the first";

    // `ForgetSource` closes the archive and clears its name, which lets the next `SetArchive` take
    // effect.
    resources.ForgetSource();
    EXPECT_EQ(resources.Archive(), nullptr);
    EXPECT_TRUE(resources.ArchiveName().empty());
    resources.SetArchive(second.data(), second.size());
    ASSERT_NE(resources.Archive(), nullptr);
    // "<Window size=\"1,1\" />" is 21 bytes long.
    EXPECT_EQ(EntrySize(*resources.Archive(), L"second.xml"), 21u);
}

TEST(SkinResourcesTest, AnArchiveThatIsNoArchiveLeavesNoneOpen) {
    const std::string junk = "not a 7z archive at all";
    SkinResources resources;
    // Bytes that are not a valid archive leave no archive open rather than a broken one.
    resources.SetArchive(junk.data(), junk.size());
    EXPECT_EQ(resources.Archive(), nullptr);
}

TEST(SkinResourcesTest, ALaterTextOrListReplacesTheOlderOne) {
    SkinResources resources;
    // Adding the same id twice keeps only the later text. An id that was never added gives null.
    resources.AddLanguageString(7, L"Install");
    resources.AddLanguageString(7, L"Installer");
    resources.AddLanguageString(8, L"Cancel");
    ASSERT_NE(resources.LanguageString(7), nullptr);
    EXPECT_EQ(*resources.LanguageString(7), L"Installer");
    EXPECT_EQ(*resources.LanguageString(8), L"Cancel");
    EXPECT_EQ(resources.LanguageString(9), nullptr);
    resources.RemoveAllLanguageStrings();
    EXPECT_EQ(resources.LanguageString(7), nullptr);

    // Shared default lists follow the same rule: the later list for a name replaces the earlier
    // one.
    resources.AddSharedDefaultList(L"Button", L"height=\"20\"");
    resources.AddSharedDefaultList(L"Button", L"height=\"30\"");
    ASSERT_NE(resources.SharedDefaultList(L"Button"), nullptr);
    EXPECT_EQ(*resources.SharedDefaultList(L"Button"), L"height=\"30\"");
    EXPECT_EQ(resources.SharedDefaultList(L"Label"), nullptr);
}

}  // namespace
}  // namespace quibex::test
