// skin-render as a person runs it: a skin folder or a 7z archive in, a PNG
// out whose pixels sit where the layout puts them; clear exit codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "ProcessRunner.h"
#include "SkinFixture.h"

namespace quibex::test {
namespace {

namespace fs = std::filesystem;

// The single colour of the title picture written in `SetUp`; the tests expect rendered title
// pixels to have exactly this value.
constexpr std::uint32_t kTitle = 0xFF1890FF;

class SkinRenderTool : public SkinFixture {
protected:
    // The folder holds both markup files and the title picture. The archive packs only
    // `mainWnd.xml` and the picture, so `broken.xml` exists only in the folder form.
    void SetUp() override {
        SkinFixture::SetUp();
        folder = sysroot() / "skin";
        fs::create_directories(folder / "res");
        fs::copy_file(fs::path(SKINUI_TEST_DATA) / "render" / "mainWnd.xml",
                      folder / "mainWnd.xml");
        fs::copy_file(fs::path(SKINUI_TEST_DATA) / "render" / "broken.xml", folder / "broken.xml");
        writeFile(folder / "res" / "title.png", MakeSolidPng(6, 6, kTitle));
        archive = sysroot() / "skin.7z";
        writeFile(archive,
                  MakeSevenZip({{"mainWnd.xml", readFile(folder / "mainWnd.xml")},
                                {"res/title.png", readFile(folder / "res" / "title.png")}}));
    }
    ProcessResult Run(std::vector<std::string> args) {
        // The built tool's path becomes argv[0], so each case lists only the tool's own arguments.
        args.insert(args.begin(), BuiltProgram("tools/skin-render/skin-render"));
        return RunProcess(args);
    }
    fs::path folder;
    fs::path archive;
};

TEST_F(SkinRenderTool, DrawsTheWindowFromAFolderAndFromAnArchiveAlike) {
    const fs::path fromFolder = sysroot() / "folder.png";
    const fs::path fromArchive = sysroot() / "archive.png";
    // The folder run asks for "MainWnd.xml" and the archive run for "MAINWND.XML", while the file
    // is named "mainWnd.xml". Both must still succeed, so name lookup ignores case in both
    // sources.
    const ProcessResult a = Run({folder.string(), "MainWnd.xml", fromFolder.string()});
    ASSERT_EQ(a.exitStatus, 0) << a.err;
    const ProcessResult b = Run({archive.string(), "MAINWND.XML", fromArchive.string()});
    ASSERT_EQ(b.exitStatus, 0) << b.err;
    const platform::ui::Surface left = platform::ui::Surface::loadPng(fromFolder.string());
    const platform::ui::Surface right = platform::ui::Surface::loadPng(fromArchive.string());
    ASSERT_EQ(left.size(), (platform::ui::Size{120, 80}));
    ASSERT_EQ(right.size(), left.size());
    // Every one of the 120×80 pixels must match, not just a sample, so the two sources must render
    // identically.
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 120; ++x) {
            ASSERT_EQ(left.pixel(x, y), right.pixel(x, y)) << x << "," << y;
        }
    }
    Keep(left, "skin_render_main");
    // The title band covers rows 0–29 across the full width. Row 30 and below show the first page.
    EXPECT_EQ(left.pixel(0, 0), kTitle);
    EXPECT_EQ(left.pixel(119, 29), kTitle);
    EXPECT_EQ(left.pixel(60, 30), 0xFF1675FEU) << "the first page shows below the title";
    EXPECT_EQ(left.pixel(119, 79), 0xFF1675FEU);
}

TEST_F(SkinRenderTool, SizeAndSelectedPagesChangeTheDrawing) {
    const fs::path out = sysroot() / "progress.png";
    const ProcessResult r = Run(
        {folder.string(), "mainWnd.xml", out.string(), "--size", "200x100", "--select", "pages=1"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const platform::ui::Surface s = platform::ui::Surface::loadPng(out.string());
    ASSERT_EQ(s.size(), (platform::ui::Size{200, 100}));
    EXPECT_EQ(s.pixel(199, 99), 0xFF00AA00U);
    EXPECT_EQ(s.pixel(199, 29), kTitle);
}

TEST_F(SkinRenderTool, ScaleMultipliesTheLogicalSize) {
    const fs::path out = sysroot() / "scaled.png";
    // Logical 200×100 at scale 1.5 gives a 300×150 image. The 30-row title becomes 45 rows, 0–44,
    // so row 44 is still title and row 45 is the page.
    const ProcessResult r = Run({folder.string(), "mainWnd.xml", out.string(), "--size", "200x100",
                                 "--scale", "1.5", "--select", "pages=1"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const platform::ui::Surface s = platform::ui::Surface::loadPng(out.string());
    ASSERT_EQ(s.size(), (platform::ui::Size{300, 150}));
    EXPECT_EQ(s.pixel(299, 149), 0xFF00AA00U);
    EXPECT_EQ(s.pixel(299, 44), kTitle) << "the 30-pixel title is 45 device pixels high";
    EXPECT_EQ(s.pixel(299, 45), 0xFF00AA00U);
}

TEST_F(SkinRenderTool, ErrorsEndWithClearCodes) {
    const fs::path out = sysroot() / "never.png";
    // Each case gives the expected exit status and text that must appear on stderr. Status 1
    // covers bad markup or arguments, and status 2 covers a missing skin or file.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } kCases[] = {
        {{folder.string(), "broken.xml", out.string()}, 1, "Unmatched closing tag"},
        {{folder.string(), "missing.xml", out.string()}, 2, "Error opening file"},
        {{archive.string(), "missing.xml", out.string()}, 2, "Could not find ziped file"},
        {{(sysroot() / "nothing.7z").string(), "mainWnd.xml", out.string()}, 2, "no skin"},
        {{(sysroot() / "nofolder").string(), "mainWnd.xml", out.string()}, 2, "no skin"},
        {{folder.string(), "mainWnd.xml", out.string(), "--select", "nothing=1"}, 1, "nothing"},
        {{folder.string(), "mainWnd.xml", out.string(), "--select", "pages=9"}, 1, "pages"},
        {{folder.string(), "mainWnd.xml", out.string(), "--size", "0x0"}, 1, "--size"},
        {{folder.string(), "mainWnd.xml", out.string(), "--scale", "0.5"}, 1, "--scale"},
        {{folder.string(), "mainWnd.xml", out.string(), "--scale", "4"}, 1, "--scale"},
        {{folder.string(), "mainWnd.xml", out.string(), "--scale", "2x"}, 1, "--scale"},
        {{folder.string(), "mainWnd.xml", out.string(), "--scale"}, 1, "--scale"},
        {{folder.string(), "mainWnd.xml"}, 1, "usage"},
    };
    for (const auto& c : kCases) {
        const ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitStatus, c.code) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The same `out` path is checked after every case, so an output file written by any case
        // would also fail every later case.
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(SkinRenderTool, DrawsTheBuiltInSkinWithAttributesSetAsTheWindowWould) {
    // Both renders use the built-in skin with the same page and background. Only the progress
    // value differs, so any pixel that differs belongs to the bar.
    const auto render = [this](const std::string& value, const std::string& png) {
        const fs::path out = sysroot() / png;
        const ProcessResult r =
            Run({"--builtin", "mainWnd.xml", out.string(), "--select", "mainTabLt=2", "--attr",
                 "installPrg=value=" + value, "--attr", "winCtn=bkimage=res\\mainWnd\\bg3.png"});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        return platform::ui::Surface::loadPng(out.string());
    };
    const platform::ui::Surface empty = render("0", "empty.png");
    const platform::ui::Surface full = render("100", "full.png");
    ASSERT_EQ(empty.size(), (platform::ui::Size{600, 400})) << "the main window's own size";
    ASSERT_EQ(full.size(), empty.size());
    Keep(full, "skin_render_builtin_progress");
    // The rectangle starts inverted (left 600, right 0), so the first differing pixel sets all
    // four edges, and later pixels only widen it.
    platform::ui::Rect changed{600, 400, 0, 0};
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 600; ++x) {
            if (empty.pixel(x, y) != full.pixel(x, y)) {
                changed.left = std::min(changed.left, x);
                changed.top = std::min(changed.top, y);
                changed.right = std::max(changed.right, x + 1);
                changed.bottom = std::max(changed.bottom, y + 1);
            }
        }
    }
    // Left 40 and right 560 give a 520-pixel width. Together with a height of 6, this pins the
    // bar's exact area.
    EXPECT_EQ(changed.left, 40) << "the 520-pixel bar in the middle fills";
    EXPECT_EQ(changed.right, 560);
    EXPECT_EQ(changed.height(), 6);
}

TEST_F(SkinRenderTool, BadAttributeRequestsAreRefused) {
    const std::string out = (sysroot() / "x.png").string();
    // Status 1 is expected for a malformed request and status 2 for markup missing from the
    // built-in skin. Every refusal must also explain itself on stderr.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
    } kCases[] = {
        {"unknown control", {"--builtin", "mainWnd.xml", out, "--attr", "nothing=text=x"}, 1},
        {"no value", {"--builtin", "mainWnd.xml", out, "--attr", "tipLbl=text"}, 1},
        {"no attribute name", {"--builtin", "mainWnd.xml", out, "--attr", "tipLbl==x"}, 1},
        {"a skin and --builtin", {"--builtin", folder.string(), "mainWnd.xml", out}, 1},
        {"markup not in the built-in skin", {"--builtin", "absent.xml", out}, 2},
    };
    for (const auto& c : kCases) {
        const ProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitStatus, c.status) << c.what << ": " << r.err;
        EXPECT_FALSE(r.err.empty()) << c.what;
    }
    EXPECT_FALSE(fs::exists(out)) << "nothing written on refusal";
}

}  // namespace
}  // namespace quibex::test
