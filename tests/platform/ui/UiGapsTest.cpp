// The user-interface layer's process-level services under the headless
// backend: icons from resources at 16 and 32 pixels, the message box that
// logs instead of waiting, ending the process with an exit code, and the
// answer whether layered windows blend.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "HeadlessUi.h"
#include "ProcessRunner.h"
#include "platform/Modules.h"
#include "platform/ui/Icon.h"
#include "platform/ui/MessageBox.h"

namespace {

using namespace platform::ui;
using quibex::test::BuiltProgram;
using quibex::test::HeadlessUi;
using quibex::test::ProcessResult;
using quibex::test::RunProcess;

// Not registered in this file; the test using it expects the resource to be available.
constexpr std::uint32_t kIconOfTheInstaller = 145;
// Registered by the tests below with a red picture and with bytes that are not a picture; 9999 is
// never registered.
constexpr std::uint32_t kRedIcon = 9001;
constexpr std::uint32_t kJunkIcon = 9002;

// Encodes the surface by saving it as a PNG to a fixed temporary path and reading the file back as
// bytes.
std::vector<std::byte> PngBytes(const Surface& picture) {
    const std::string path = ::testing::TempDir() + "/ui-gaps-icon.png";
    EXPECT_TRUE(picture.savePng(path));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

class UiGapsTest : public HeadlessUi {
protected:
    void SetUp() override {
        HeadlessUi::SetUp();
        RegisterRecordingClass(L"UiGapsWnd");
    }
};

TEST_F(UiGapsTest, IconsFromAResourceAreSetAtSixteenAndThirtyTwoPixels) {
    Surface red(48, 48);
    // 0xFFFF0000 is opaque red with alpha in the top byte; a pixel value of 0 is fully
    // transparent.
    red.clear(0xFFFF0000);
    red.setPixel(0, 0, 0);  // one transparent corner
    // Static locals, so the bytes and their registration are made once per process.
    static const std::vector<std::byte> png = PngBytes(red);
    static platform::ResourceRegistration registration(L"ICON", kRedIcon, png.data(), png.size());
    WindowHandle w = MakeWindow(L"UiGapsWnd", Rect::fromSize(10, 10, 100, 80));
    ASSERT_TRUE(SetWindowIconFromResource(w, kRedIcon));
    // The 48 by 48 picture comes back scaled to 16 by 16 and 32 by 32.
    const Surface small = GetWindowIcon(w, IconSize::Small);
    const Surface big = GetWindowIcon(w, IconSize::Big);
    EXPECT_EQ(small.size(), (Size{16, 16}));
    EXPECT_EQ(big.size(), (Size{32, 32}));
    EXPECT_EQ(small.pixel(8, 8), 0xFFFF0000u);
    EXPECT_EQ(big.pixel(31, 31), 0xFFFF0000u);
    // After scaling, the transparent corner blends with its red neighbours, so only less than full
    // alpha is asserted, not zero.
    EXPECT_LT(big.pixel(0, 0) >> 24, 0xFFu) << "the transparent corner stays see-through";
}

TEST_F(UiGapsTest, AMissingOrBrokenIconResourceChangesNothing) {
    static const char junk[] = "not a picture at all";
    static platform::ResourceRegistration registration(L"ICON", kJunkIcon, junk, sizeof junk);
    WindowHandle w = MakeWindow(L"UiGapsWnd", Rect::fromSize(10, 10, 100, 80));
    // One id has no resource and the other cannot be decoded; both calls fail and leave both icon
    // sizes empty.
    EXPECT_FALSE(SetWindowIconFromResource(w, 9999));
    EXPECT_FALSE(SetWindowIconFromResource(w, kJunkIcon));
    EXPECT_TRUE(GetWindowIcon(w, IconSize::Small).isEmpty());
    EXPECT_TRUE(GetWindowIcon(w, IconSize::Big).isEmpty());
    EXPECT_TRUE(LoadIconResource(kJunkIcon, 16).isEmpty());
}

TEST_F(UiGapsTest, TheInstallersIconIsAPictureAtBothSizes) {
    WindowHandle w = MakeWindow(L"UiGapsWnd", Rect::fromSize(10, 10, 100, 80));
    ASSERT_TRUE(SetWindowIconFromResource(w, kIconOfTheInstaller));
    for (IconSize size : {IconSize::Small, IconSize::Big}) {
        const Surface icon = GetWindowIcon(w, size);
        ASSERT_FALSE(icon.isEmpty());
        int opaque = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                opaque += (icon.pixel(x, y) >> 24) == 0xFF ? 1 : 0;
            }
        }
        // More than a quarter of the pixels must be opaque, e.g. over 64 of 256 at 16 by 16.
        EXPECT_GT(opaque, icon.width() * icon.height() / 4);
    }
}

TEST_F(UiGapsTest, LayeredWindowsBlendUnderTheHeadlessBackend) {
    // Headless reports layered windows as available, unlike the X backend without a compositing
    // manager.
    EXPECT_TRUE(LayeredWindowsAvailable());
}

TEST(UiGapsProcessTest, TheHeadlessMessageBoxLogsAndAnswersOk) {
    // With the headless backend the box does not wait: it logs its caption and text to stderr,
    // since QUIBEX_DEBUG_OUTPUT is "-", and answers 1.
    ProcessResult r = RunProcess({BuiltProgram("tests/platform/ui/ui-gaps-child"), "messagebox",
                                  "加载资源文件失败", "SkinUI"},
                                 {{"QUIBEX_UI_BACKEND", "headless"}, {"QUIBEX_DEBUG_OUTPUT", "-"}},
                                 std::chrono::seconds(30));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "answer 1\n");
    EXPECT_NE(r.err.find("message box: SkinUI: 加载资源文件失败"), std::string::npos) << r.err;
}

struct ExitCase {
    const char* code;
    int status;
};
// On POSIX only the low 8 bits of the exit code reach the parent, so -1 is seen as 255.
const ExitCase kExitCases[] = {{"0", 0}, {"1", 1}, {"-1", 255}, {"3", 3}};

TEST(UiGapsProcessTest, EndingTheProcessFlushesOutputAndGivesTheCode) {
    for (const ExitCase& c : kExitCases) {
        SCOPED_TRACE(c.code);
        ProcessResult r =
            RunProcess({BuiltProgram("tests/platform/ui/ui-gaps-child"), "exit", c.code},
                       {{"QUIBEX_UI_BACKEND", "headless"}}, std::chrono::seconds(30));
        EXPECT_EQ(r.exitStatus, c.status);
        // "leaving" has no newline, so finding it shows that ending the process flushed standard
        // output.
        EXPECT_EQ(r.out, "leaving");
    }
}

}  // namespace
