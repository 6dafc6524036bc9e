// The skin's pictures: every one the markup names is in the archive (but the
// disabled states the skin deliberately lacks), every one in the archive is
// used, the sizes the windows rely on hold, and every picture is rendered
// again for denser displays at 1.5x and 2x.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "BuiltSkin.h"
#include "PictureInfo.h"

namespace skintest {
namespace {

// The file-name suffix of one denser rendering and the factor its pixel size must be of the 1x
// picture.
struct Rendering {
    const char* suffix;
    double scale;
};
// Each 1x picture under res/ must ship beside both of these; suffixes are checked in this order.
const Rendering kLargerRenderings[] = {{"@1.5x", 1.5}, {"@2x", 2.0}};

// "a/b@2x.png" → "a/b.png"; a 1x name stays.
std::string OneTimesName(std::string path) {
    for (const Rendering& r : kLargerRenderings) {
        // The tail to strip, e.g. "@1.5x.png" (9 characters) or "@2x.png" (7).
        const std::string tail = std::string(r.suffix) + ".png";
        if (path.size() > tail.size() && path.ends_with(tail)) {
            return path.substr(0, path.size() - tail.size()) + ".png";
        }
    }
    // No larger suffix matched, so the path is already a 1x name.
    return path;
}

std::string NameAt(const std::string& path, const Rendering& r) {
    return path.substr(0, path.size() - 4) + r.suffix + ".png";
}

// Named as disabled states; not drawn because they are not shipped.
const std::set<std::string> kNamedButAbsent = {
    "res\\common\\closebtnM_4.png", "res\\common\\minbtn4.png", "res\\common\\closebtn4.png"};

// The references carry backslash paths, as the markup writes them, and are looked up in the
// archive as they are.
TEST(SkinPictures, EveryNamedPictureIsInTheArchive) {
    const std::vector<PictureReference> references = BuiltSkin::Get().pictureReferences();
    // More than 50 references, so an empty or badly parsed reference list cannot pass by checking
    // nothing.
    ASSERT_GT(references.size(), 50u);
    for (const PictureReference& r : references) {
        if (kNamedButAbsent.count(r.file) != 0) {
            continue;
        }
        // The message names the window and attribute so a missing picture can be traced to the
        // markup that names it.
        EXPECT_NE(BuiltSkin::Get().archive().find(r.file), nullptr)
            << r.window << " " << r.attribute << " names " << r.file << ", which is missing";
    }
}

// Checks kNamedButAbsent from both sides: each entry is still named by some markup and still
// absent from the archive, so the list cannot go stale.
TEST(SkinPictures, TheDisabledStatesItLacksAreNamedButAbsent) {
    std::set<std::string> named;
    for (const PictureReference& r : BuiltSkin::Get().pictureReferences()) {
        named.insert(r.file);
    }
    for (const std::string& file : kNamedButAbsent) {
        EXPECT_EQ(named.count(file), 1u) << file << " should be the disabled picture of a button";
        EXPECT_EQ(BuiltSkin::Get().archive().find(file), nullptr) << file << " should not ship";
    }
    // This progress picture is neither named nor shipped.
    EXPECT_EQ(named.count("res\\mainWnd\\installPrg3.png"), 0u);
    EXPECT_EQ(BuiltSkin::Get().archive().find("res\\mainWnd\\installPrg3.png"), nullptr);
}

// The reverse of the first test: every shipped picture under res/ must be named and must decode.
TEST(SkinPictures, EveryPictureInTheArchiveIsUsedAndDecodes) {
    // The main window sets the backgrounds of the later pages itself.
    std::set<std::string> named = {"res/mainWnd/bg2.png", "res/mainWnd/bg3.png",
                                   "res/mainWnd/bg4.png"};
    for (const PictureReference& r : BuiltSkin::Get().pictureReferences()) {
        std::string path = r.file;
        // References use backslashes while archive paths use forward slashes; converting lets the
        // two sets be compared.
        std::replace(path.begin(), path.end(), '\\', '/');
        named.insert(path);
    }
    for (const ArchiveFile& file : BuiltSkin::Get().archive().files) {
        // rfind with position 0 only matches at the start, so this is a prefix test; entries
        // outside res/ are skipped.
        if (file.path.rfind("res/", 0) != 0) {
            continue;
        }
        EXPECT_EQ(named.count(OneTimesName(file.path)), 1u)
            << file.path << " is shipped but never named";
        EXPECT_TRUE(DecodePicture(file.data).has_value()) << file.path << " does not decode";
    }
}

// The install button animation: frames 000 to 023 of one size, each with fully transparent and
// fully opaque pixels, no frame a byte-for-byte copy of the one before.
TEST(SkinPictures, TheAnimationHas24FramesOfOneSizeWithAlpha) {
    std::optional<PictureInfo> first;
    for (int i = 0; i < 24; ++i) {
        char name[64];
        // %03d pads the index, so frame 7 is "007.png".
        std::snprintf(name, sizeof name, "res/mainWnd/installBtnAnimate/%03d.png", i);
        const ArchiveFile* file = BuiltSkin::Get().archive().find(name);
        ASSERT_NE(file, nullptr) << name;
        const auto info = DecodePicture(file->data);
        ASSERT_TRUE(info.has_value()) << name;
        // Alpha reaching both 0 and 255 means the frame is neither all opaque nor all transparent.
        EXPECT_EQ(info->minAlpha, 0) << name << " has no transparent pixels";
        EXPECT_EQ(info->maxAlpha, 255) << name << " has no opaque pixels";
        // The first frame fixes the size, which must be 160 by 160; every later frame is compared
        // with it.
        if (!first) {
            first = info;
            EXPECT_EQ(first->width, 160);
            EXPECT_EQ(first->height, 160);
        }
        EXPECT_EQ(info->width, first->width) << name;
        EXPECT_EQ(info->height, first->height) << name;
        if (i > 0) {
            char previous[64];
            std::snprintf(previous, sizeof previous, "res/mainWnd/installBtnAnimate/%03d.png",
                          i - 1);
            // The previous frame's look-up cannot be null here, because the iteration before
            // asserted that it exists.
            EXPECT_NE(file->data, BuiltSkin::Get().archive().find(previous)->data)
                << name << " repeats the frame before it";
        }
    }
    // The animation stops at 24 frames; a 25th would not be played.
    EXPECT_EQ(BuiltSkin::Get().archive().find("res/mainWnd/installBtnAnimate/024.png"), nullptr);
}

TEST(SkinPictures, EveryPictureShipsAt1Point5And2TimesItsSize) {
    std::size_t checked = 0;
    for (const ArchiveFile& file : BuiltSkin::Get().archive().files) {
        // Only 1x pictures drive the check; a file already carrying a larger suffix is skipped.
        if (file.path.rfind("res/", 0) != 0 || OneTimesName(file.path) != file.path) {
            continue;
        }
        const auto base = DecodePicture(file.data);
        ASSERT_TRUE(base.has_value()) << file.path;
        for (const Rendering& r : kLargerRenderings) {
            const std::string name = NameAt(file.path, r);
            const ArchiveFile* larger = BuiltSkin::Get().archive().find(name);
            ASSERT_NE(larger, nullptr) << name << " is not shipped beside " << file.path;
            const auto info = DecodePicture(larger->data);
            ASSERT_TRUE(info.has_value()) << name << " does not decode";
            // rsvg-convert rounds a fractional size up.
            EXPECT_NEAR(info->width, base->width * r.scale, 1.0) << name;
            EXPECT_NEAR(info->height, base->height * r.scale, 1.0) << name;
        }
        ++checked;
    }
    // More than 60 1x pictures must have been checked, so the loop cannot pass by matching none.
    EXPECT_GT(checked, 60u) << "pictures and the 24 animation frames";
}

// A picture whose pixel size is fixed by the control that draws it, and whether it must be opaque
// throughout.
struct SizeCase {
    const char* file;
    int width;
    int height;
    bool opaque;
};

// The four page backgrounds fill the whole 600 by 400 window and are opaque; buttons and icons
// have transparent corners.
const SizeCase kSizes[] = {
    {"res/mainWnd/bg1.png", 600, 400, true},
    {"res/mainWnd/bg2.png", 600, 400, true},
    {"res/mainWnd/bg3.png", 600, 400, true},
    {"res/mainWnd/bg4.png", 600, 400, true},
    {"res/mainWnd/installBtn1.png", 200, 44, false},
    {"res/mainWnd/installBtn4.png", 200, 44, false},
    {"res/mainWnd/chDirBtn1.png", 88, 34, false},
    {"res/common/closebtn1.png", 24, 24, false},
    {"res/common/closebtnM_1.png", 24, 24, false},
    {"res/common/minbtn1.png", 24, 24, false},
    {"res/MessageBoxWnd/icoWarn.png", 40, 40, false},
    {"res/MessageBoxWnd/icoNetwork.png", 40, 40, false},
    {"res/MessageBoxWnd/icoQuest.png", 40, 40, false},
};

TEST(SkinPictures, HaveTheSizesTheirControlsExpect) {
    for (const SizeCase& c : kSizes) {
        const ArchiveFile* file = BuiltSkin::Get().archive().find(c.file);
        ASSERT_NE(file, nullptr) << c.file;
        const auto info = DecodePicture(file->data);
        ASSERT_TRUE(info.has_value()) << c.file;
        EXPECT_EQ(info->width, c.width) << c.file;
        EXPECT_EQ(info->height, c.height) << c.file;
        if (c.opaque) {
            // Opaque means the smallest alpha over all pixels is 255.
            EXPECT_EQ(info->minAlpha, 255) << c.file << " should cover the whole window";
        } else {
            // Not opaque means at least one pixel is fully transparent.
            EXPECT_EQ(info->minAlpha, 0) << c.file << " should have transparent rounded corners";
        }
    }
}

TEST(SkinPictures, SourcesAreDrawingsNotRenderedPictures) {
    const std::filesystem::path skin = std::filesystem::path(QUIBEX_SOURCE_DIR) / "skin";
    size_t drawings = 0;
    // Directories are visited too; their extension is empty, so they count as neither kind.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(skin)) {
        const std::string extension = entry.path().extension().string();
        EXPECT_NE(extension, ".png") << entry.path() << " should be an SVG source";
        drawings += extension == ".svg" ? 1 : 0;
    }
    EXPECT_GT(drawings, 40u);
}

}  // namespace
}  // namespace skintest
