// The skinned window framework's costs against a peer measured in the same
// run: opening a skin archive of the installer's size, building and laying
// out its 600×400 main window, the first paint (pictures decoded) and
// repaints, against cairo and pango drawing the same scene directly.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchSkin.h"
#include "DirectScene.h"
#include "platform/Text.h"
#include "platform/ui/DeviceContext.h"
#include "skinui/SkinArchive.h"
#include "skinui/SkinBuilder.h"
#include "skinui/WindowUIManager.h"

using Clock = std::chrono::steady_clock;

namespace {

// Each cold round resets the framework's resources first, so every round pays the archive open and
// picture decoding again; 15 rounds put the median at index 7.
constexpr int kColdRounds = 15;
constexpr int kRepaints = 200;
const platform::ui::Rect kClient{0, 0, 600, 400};

// Converts a steady_clock duration to fractional milliseconds.
double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the value at index size/2 of a sorted copy, which is the upper middle for an even count
// (200 repaints use index 100). v must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    const bench::BenchSkin skin = bench::MakeBenchSkin();
    std::printf("skin archive: %zu bytes, %zu pictures, 6 window descriptions\n",
                skin.archive.size(), skin.pictures.size());

    std::vector<double> open;
    std::vector<double> build;
    std::vector<double> firstPaint;
    std::vector<double> total;
    platform::ui::Surface target(600, 400);
    int controls = 0;
    for (int round = 0; round < kColdRounds; ++round) {
        // Resetting before t0 keeps the reset itself out of the timings.
        SkinUI::CWindowUIManager::ResetResourcesForTesting();
        const auto t0 = Clock::now();
        SkinUI::CWindowUIManager::SetResourceArchive(skin.archive.data(), skin.archive.size());
        const auto t1 = Clock::now();
        SkinUI::CWindowUIManager manager;
        SkinUI::CSkinBuilder builder;
        manager.AttachRoot(builder.Create(L"MainWnd.xml", {}, nullptr, &manager));
        manager.Layout(kClient);
        // t0 to t1 is the archive open, t1 to t2 building and laying out the window, and t2 to t3
        // the first paint, which decodes the pictures; total spans all three.
        const auto t2 = Clock::now();
        platform::ui::DeviceContext dc(target);
        manager.Paint(dc, kClient, kClient);
        const auto t3 = Clock::now();
        open.push_back(Ms(t1 - t0));
        build.push_back(Ms(t2 - t1));
        firstPaint.push_back(Ms(t3 - t2));
        total.push_back(Ms(t3 - t0));
        // Only the first round records whether a root was attached (1 or 0) and saves the rendered
        // picture for inspection.
        if (round == 0) {
            controls = manager.GetRoot() == nullptr ? 0 : 1;
            (void)target.savePng("/tmp/bench_skinui_framework.png");
        }
    }
    if (controls == 0) {
        std::printf("the main window did not build\n");
        return 1;
    }

    // Repaints: the framework over a built window, and the direct peer.
    SkinUI::CWindowUIManager::ResetResourcesForTesting();
    SkinUI::CWindowUIManager::SetResourceArchive(skin.archive.data(), skin.archive.size());
    SkinUI::CWindowUIManager manager;
    SkinUI::CSkinBuilder builder;
    manager.AttachRoot(builder.Create(L"MainWnd.xml", {}, nullptr, &manager));
    platform::ui::DeviceContext dc(target);
    // One untimed paint before the loop means the timed repaints find the pictures already
    // decoded.
    manager.Paint(dc, kClient, kClient);
    bench::DirectScene direct(skin);
    platform::ui::Surface peerTarget(600, 400);
    // The peer also paints once before timing and saves its output for comparison with the
    // framework's picture.
    direct.Paint(peerTarget);
    (void)peerTarget.savePng("/tmp/bench_skinui_direct.png");
    std::vector<double> framework;
    std::vector<double> peer;
    // Each iteration times the framework and the peer back to back, so both run under the same
    // machine load.
    for (int i = 0; i < kRepaints; ++i) {
        const auto a = Clock::now();
        manager.Paint(dc, kClient, kClient);
        const auto b = Clock::now();
        direct.Paint(peerTarget);
        const auto c = Clock::now();
        framework.push_back(Ms(b - a));
        peer.push_back(Ms(c - b));
    }
    const double repaint = Median(framework);
    const double peerRepaint = Median(peer);
    std::printf("archive open          %8.2f ms (median of %d)\n", Median(open), kColdRounds);
    std::printf("build + layout        %8.2f ms\n", Median(build));
    std::printf("first paint           %8.2f ms\n", Median(firstPaint));
    std::printf("open + build + paint  %8.2f ms (target below 40 ms)\n", Median(total));
    std::printf("repaint               %8.2f ms (median of %d)\n", repaint, kRepaints);
    std::printf("direct cairo+pango    %8.2f ms\n", peerRepaint);
    // A ratio above 1 means the framework took longer than direct drawing; 1.2 would mean 20
    // percent slower.
    std::printf("repaint ratio         %8.2f x the direct drawing (target within 1.2)\n",
                repaint / peerRepaint);
    return 0;
}
