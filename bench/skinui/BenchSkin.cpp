/*
 * Generates a synthetic skin in memory: coloured gradient pictures, the main window's markup and a
 * 7z archive holding both. MakeBenchSkin draws each picture with Picture, encodes it through
 * PngOf, and keeps both the raw pixels and the PNG bytes in BenchSkin. The cairo peer can then
 * draw the pixels while the framework decodes the same images from the archive. The picture names
 * in the table are the paths the markup references.
 */
#include "BenchSkin.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSevenZip.h"

namespace bench {
namespace {

// Encodes by writing a fixed file in the temporary directory, reading it back whole and deleting
// it. When savePng fails the result is an empty string, and that empty entry still goes into the
// archive.
std::string PngOf(const platform::ui::Surface& surface) {
    const auto path = std::filesystem::temp_directory_path() / "bench_skinui_picture.png";
    if (!surface.savePng(path.string())) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(path);
    return bytes.str();
}

// Fills every pixel deterministically as premultiplied 0xAARRGGBB, each colour channel scaled by
// a/255. With alpha, a is 64 at the top-left and saturates once x+y reaches 64. For x=10, y=0,
// seed 0: a=94 and r=30*94/255=11. The seed shifts red by 40 and green by 10 per picture.
platform::ui::Surface Picture(int w, int h, int seed, bool alpha) {
    platform::ui::Surface s(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a =
                alpha ? static_cast<std::uint32_t>(std::min(255, 64 + (x + y) * 3)) : 255;
            const std::uint32_t r =
                static_cast<std::uint32_t>((x * 3 + seed * 40) & 0xFF) * a / 255;
            const std::uint32_t g =
                static_cast<std::uint32_t>((y * 2 + seed * 10) & 0xFF) * a / 255;
            const std::uint32_t b = static_cast<std::uint32_t>((x + y) & 0xFF) * a / 255;
            s.setPixel(x, y, (a << 24) | (r << 16) | (g << 8) | b);
        }
    }
    return s;
}

std::string MainMarkup() {
    std::string m =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<Window size=\"600,400\" caption=\"0,0,0,35\" roundcorner=\"4,4\">\n"
        "<Font id=\"0\" name=\"微软雅黑\" size=\"12\" default=\"true\" />\n"
        "<Font id=\"1\" name=\"微软雅黑\" size=\"14\" />\n"
        "<Font id=\"2\" name=\"微软雅黑\" size=\"20\" bold=\"true\" />\n"
        "<VerticalLayout bkimage=\"res\\mainWnd\\bg1.png\">\n"
        " <HorizontalLayout height=\"35\" bkcolor=\"#FF1890FF\">\n"
        "  <Label text=\"Quibex 安装向导\" font=\"1\" textcolor=\"#FFFFFFFF\" "
        "textpadding=\"12,0,0,0\" />\n"
        "  <Control width=\"30\" bkimage=\"res\\common\\minbtn1.png\" />\n"
        "  <Control width=\"30\" bkimage=\"res\\common\\closebtn1.png\" />\n"
        " </HorizontalLayout>\n"
        " <TabLayout name=\"pages\">\n"
        "  <VerticalLayout inset=\"40,30,40,20\" childpadding=\"8\">\n"
        "   <Label text=\"欢迎安装 Quibex\" font=\"2\" textcolor=\"#FF333333\" align=\"center\" "
        "/>\n"
        "   <Control height=\"120\" bkimage=\"file='res/mainWnd/logo.png'\" />\n";
    // Eight option rows alternate check0.png and check1.png by i%2, the same rows DirectScene
    // draws.
    for (int i = 0; i < 8; ++i) {
        m += "   <HorizontalLayout height=\"16\"><Control width=\"16\" "
             "bkimage=\"file='res/mainWnd/check" +
             std::to_string(i % 2) + ".png'\" /><Label text=\"创建桌面快捷方式 " +
             std::to_string(i) +
             "\" textcolor=\"#FF666666\" textpadding=\"6,0,0,0\" /></HorizontalLayout>\n";
    }
    m += "   <HorizontalLayout height=\"40\"><Control /><Control width=\"160\" "
         "bkimage=\"file='res/mainWnd/installBtn.png' corner='4,4,4,4'\" /><Control "
         "/></HorizontalLayout>\n"
         "   <Label text=\"安装路径：C:\\Program Files (x86)\\Quibex\" textcolor=\"#FF999999\" "
         "endellipsis=\"true\" />\n"
         "  </VerticalLayout>\n"
         "  <VerticalLayout><Control bkcolor=\"#FF00AA00\" /></VerticalLayout>\n"
         " </TabLayout>\n"
         "</VerticalLayout>\n</Window>\n";
    return m;
}

}  // namespace

BenchSkin MakeBenchSkin() {
    BenchSkin skin;
    const struct {
        const char* name;
        int w;
        int h;
        bool alpha;
    } kPictures[] = {
        {"res/mainWnd/bg1.png", 600, 400, false},      {"res/common/minbtn1.png", 30, 35, true},
        {"res/common/closebtn1.png", 30, 35, true},    {"res/mainWnd/logo.png", 520, 120, true},
        {"res/mainWnd/check0.png", 16, 16, true},      {"res/mainWnd/check1.png", 16, 16, true},
        {"res/mainWnd/installBtn.png", 160, 40, true},
    };
    int seed = 0;
    // seed rises with every picture, including the animation frames below, so each picture gets
    // its own seed.
    for (const auto& p : kPictures) {
        platform::ui::Surface s = Picture(p.w, p.h, seed++, p.alpha);
        skin.pictures.push_back({p.name, p.w, p.h, s, PngOf(s)});
    }
    // The animation frames and state pictures the other windows use.
    for (int i = 0; skin.pictures.size() < 40; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "res/mainWnd/installBtnAnimate/%03d.png", i);
        platform::ui::Surface s = Picture(160, 40, seed++, true);
        skin.pictures.push_back({name, 160, 40, s, PngOf(s)});
    }
    skin.mainMarkup = MainMarkup();
    std::vector<std::pair<std::string, std::string>> files = {{"mainWnd.xml", skin.mainMarkup}};
    // The other five descriptions are copies of the main markup, so the archive holds six
    // descriptions and 40 pictures, 46 entries in all.
    for (const char* other : {"MessageBox1Wnd.xml", "MessageBox2Wnd.xml", "InstalledPathTipWnd.xml",
                              "NetworkTipWnd.xml", "exitTipWnd.xml"}) {
        files.emplace_back(other, skin.mainMarkup);
    }
    for (const BenchPicture& p : skin.pictures) {
        files.emplace_back(p.name, p.png);
    }
    // If packing yields no value, the archive is left as an empty string.
    skin.archive = quibex::test::PackSevenZip(files).value_or("");
    return skin;
}

}  // namespace bench
