// The skin archive: built at build time, compiled into the installer as
// resource ZIPRES 147 with the icon 145 beside it, holding exactly the six
// window descriptions and their pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "BuiltSkin.h"
#include "PictureInfo.h"
#include "platform/Modules.h"

namespace skintest {
namespace {

// An unreadable path yields an empty string, which the size assertions in the tests report.
std::string ReadWholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Copies the resource into a std::string, so it compares byte for byte with file contents.
std::string ResourceBytes(const wchar_t* type, uint32_t id) {
    const auto span = platform::FindResource(type, id);
    return std::string(reinterpret_cast<const char*>(span.data()), span.size());
}

// Finds needle as a raw byte substring of haystack; an empty needle matches at once.
bool Contains(const std::string& haystack, const std::string& needle) {
    return std::search(haystack.begin(), haystack.end(),
                       std::boyer_moore_horspool_searcher(needle.begin(), needle.end())) !=
           haystack.end();
}

TEST(SkinArchive, TheInstallerCarriesTheBuiltArchiveAndIcon) {
    const std::string installer = ReadWholeFile(QUIBEX_SETUP_FILE);
    const std::string archive = ReadWholeFile(SKIN_ARCHIVE_FILE);
    const std::string icon = ReadWholeFile(SKIN_ICON_FILE);
    // These assertions stop the test before Contains could be given an empty needle, which would
    // match trivially.
    ASSERT_GT(installer.size(), 0u) << "cannot read " << QUIBEX_SETUP_FILE;
    ASSERT_GT(archive.size(), 1000u) << "the skin archive was not built";
    ASSERT_GT(icon.size(), 100u) << "the program icon was not rendered";
    EXPECT_TRUE(Contains(installer, archive)) << "quibex-setup does not embed skin.7z";
    EXPECT_TRUE(Contains(installer, icon)) << "quibex-setup does not embed the icon";
}

TEST(SkinArchive, ResourcesHoldTheArchiveAndTheIcon) {
    EXPECT_EQ(ResourceBytes(L"ZIPRES", 147), ReadWholeFile(SKIN_ARCHIVE_FILE));
    EXPECT_EQ(ResourceBytes(L"ICON", 145), ReadWholeFile(SKIN_ICON_FILE));
    const auto icon = DecodePicture(ResourceBytes(L"ICON", 145));
    ASSERT_TRUE(icon.has_value()) << "icon 145 is not a PNG picture";
    EXPECT_EQ(icon->width, 64);
    EXPECT_EQ(icon->height, 64);
    // A minAlpha of 0 means at least one pixel is fully transparent.
    EXPECT_EQ(icon->minAlpha, 0) << "the icon's rounded corners should be transparent";
}

TEST(SkinArchive, IsASevenZipArchiveThatReadsWhole) {
    const std::string bytes = ResourceBytes(L"ZIPRES", 147);
    ASSERT_GE(bytes.size(), 6u);
    // The leading six bytes must equal a fixed signature before libarchive is asked to read the
    // whole archive.
    EXPECT_EQ(bytes.substr(0, 6), std::string("7z\xBC\xAF\x27\x1C", 6));
    const ArchiveContents& archive = BuiltSkin::Get().archive();
    ASSERT_TRUE(archive.ok) << archive.error;
    EXPECT_NE(archive.format.find("7-Zip"), std::string::npos) << archive.format;
}

TEST(SkinArchive, HoldsTheSixWindowDescriptionsAtItsRoot) {
    const ArchiveContents& archive = BuiltSkin::Get().archive();
    for (const std::string& window : kWindowDescriptions) {
        const bool atRoot = std::any_of(archive.files.begin(), archive.files.end(),
                                        [&](const ArchiveFile& f) { return f.path == window; });
        EXPECT_TRUE(atRoot) << window << " is not at the archive's root with that exact name";
    }
}

TEST(SkinArchive, WindowsFindTheirDescriptionsIgnoringCase) {
    // Spelled the way the windows ask for them; some differ in case from the stored names
    // (MainWnd.xml against mainWnd.xml), so this tests find's case folding.
    const char* const kAskedFor[] = {
        "MainWnd.xml",        "ExitTipWnd.xml",          "MessageBox1Wnd.xml",
        "MessageBox2Wnd.xml", "InstalledPathTipWnd.xml", "NetworkTipWnd.xml"};
    for (const char* name : kAskedFor) {
        EXPECT_NE(BuiltSkin::Get().archive().find(name), nullptr) << name;
    }
}

TEST(SkinArchive, HoldsOnlyDescriptionsTheLanguageTableAndPicturesInTheirFolders) {
    const ArchiveContents& archive = BuiltSkin::Get().archive();
    ASSERT_NE(archive.find("language.json"), nullptr) << "the skin carries its language table";
    const char* const kFolders[] = {"res/common/", "res/mainWnd/", "res/MessageBoxWnd/"};
    size_t pictures = 0;
    for (const ArchiveFile& file : archive.files) {
        EXPECT_FALSE(file.isDirectory) << file.path;
        EXPECT_EQ(file.path.find('\\'), std::string::npos) << file.path;
        EXPECT_GT(file.data.size(), 0u) << file.path << " is empty";
        if (file.path == "language.json") {
            continue;
        }
        // A path with no '/' is at the root and must be one of the window descriptions.
        if (file.path.find('/') == std::string::npos) {
            EXPECT_NE(std::find(kWindowDescriptions.begin(), kWindowDescriptions.end(), file.path),
                      kWindowDescriptions.end())
                << "unexpected file at the root: " << file.path;
            continue;
        }
        ++pictures;
        EXPECT_TRUE(std::any_of(std::begin(kFolders), std::end(kFolders),
                                [&](const char* f) { return file.path.rfind(f, 0) == 0; }))
            << file.path << " is outside the picture folders";
        EXPECT_EQ(file.path.substr(file.path.size() - 4), ".png") << file.path;
    }
    // Every file is the language table, a description or a picture; for example, 40 pictures + 6
    // descriptions + 1 table must equal 47 files.
    EXPECT_EQ(pictures + kWindowDescriptions.size() + 1, archive.files.size());
}

}  // namespace
}  // namespace skintest
