// The user-interface layer's costs, each against a peer measured in the same
// run: a full repaint of an installer-like 600x400 scene through the layer
// and drawn with cairo and pango directly; a post from a worker thread until
// the window procedure sees it, and a condition-variable hand-off; the CPU an
// open, idle window uses over five seconds.

#include <cairo.h>
#include <pango/pangocairo.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Text.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Ui.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kRepaints = 300;
constexpr int kPosts = 1000;
constexpr int kTextRuns = 20;
// There are ten strings, and text run i draws kTexts[i % 10], so the 20 runs show each string
// twice.
const wchar_t* const kTexts[] = {
    L"立即安装",         L"自定义安装",       L"安装路径：C:\\Program Files (x86)\\Quibex",
    L"创建桌面快捷方式", L"添加到快速启动栏", L"正在下载安装包 45%",
    L"Quibex 安装向导",  L"温馨提示",         L"您确定要退出安装吗？",
    L"立即体验"};

// Returns w×h pixels in row-major order, four bytes each in R, G, B, A order, without
// premultiplication; a 48×48 icon takes 9216 bytes. With alpha, A ramps as (x+y)*4 and is opaque
// once x+y reaches 64.
std::vector<std::uint8_t> Rgba(int w, int h, bool alpha, int seed) {
    std::vector<std::uint8_t> p(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = &p[static_cast<size_t>((y * w + x) * 4)];
            q[0] = static_cast<std::uint8_t>((x * 3 + seed * 40) & 0xFF);
            q[1] = static_cast<std::uint8_t>((y * 2 + seed * 10) & 0xFF);
            q[2] = static_cast<std::uint8_t>((x + y) & 0xFF);
            q[3] = alpha ? static_cast<std::uint8_t>(std::min(255, (x + y) * 4)) : 255;
        }
    }
    return p;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Indexes a sorted copy at p×size, clamped to the last element. With 1000 samples, p=0.99 reads
// index 990, and p=1 reads index 999 rather than past the end. v must not be empty.
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

// Built once and shared by both painters, so neither timing includes picture creation or font
// setup. The background is opaque, and the ten 48×48 icons use seeds 0 to 9.
struct Scene {
    Picture background{Rgba(kWidth, kHeight, false, 1).data(), kWidth, kHeight};
    std::vector<Picture> icons;
    Font font{FontAttributes{L"微软雅黑", 14}};
    Scene() {
        for (int i = 0; i < 10; ++i) {
            icons.emplace_back(Rgba(48, 48, true, i).data(), 48, 48);
        }
    }
};

// Two rows of five icons 110 px apart: icon 7 sits at x 240, y 190.
Rect IconRect(int i) {
    return Rect::fromSize(20 + (i % 5) * 110, 130 + (i / 5) * 60, 48, 48);
}
// Two 280 px columns with rows 14 px apart: run 19 sits at x 310, y 376 and ends at 390.
Rect TextRect(int i) {
    return Rect::fromSize(20 + (i % 2) * 290, 250 + (i / 2) * 14, 280, 14);
}

// Draws in the same order as the direct peer: opaque background, a 120 px blue gradient band, ten
// blended icons, then twenty single-line, vertically centred text runs in dark grey.
void PaintThroughLayer(Surface& target, const Scene& scene) {
    DeviceContext dc(target);
    dc.blit(Rect{0, 0, kWidth, kHeight}, scene.background.surface(), Point{0, 0});
    dc.fillVerticalGradient(Rect{0, 0, kWidth, 120}, Color::fromArgb(0xFF1890FF),
                            Color::fromArgb(0xFF0B3D75));
    for (int i = 0; i < 10; ++i) {
        dc.alphaBlend(IconRect(i), scene.icons[static_cast<size_t>(i)].surface(),
                      Rect{0, 0, 48, 48}, BlendFunction{});
    }
    for (int i = 0; i < kTextRuns; ++i) {
        Rect r = TextRect(i);
        dc.drawText(kTexts[i % 10], r, kTextSingleLine | kTextVCenter | kTextNoPrefix, scene.font,
                    Color::rgb(30, 30, 30));
    }
}

// The same scene with cairo and pango called directly.
struct DirectScene {
    cairo_surface_t* background;
    std::vector<cairo_surface_t*> icons;
    PangoFontDescription* font;
    std::vector<std::string> texts;

    // The view surfaces borrow the scene's pixel memory without copying, so the Scene must outlive
    // this object. The const_cast only satisfies cairo's signature; these surfaces are used only
    // as paint sources.
    explicit DirectScene(const Scene& scene) {
        auto view = [](const Surface& s) {
            return cairo_image_surface_create_for_data(const_cast<unsigned char*>(s.bits()),
                                                       CAIRO_FORMAT_ARGB32, s.width(), s.height(),
                                                       s.stride());
        };
        background = view(scene.background.surface());
        for (const auto& icon : scene.icons) {
            icons.push_back(view(icon.surface()));
        }
        font = pango_font_description_from_string("WenQuanYi Micro Hei");
        pango_font_description_set_absolute_size(font, 14 * PANGO_SCALE);
        // The texts are converted to UTF-8 once here, which keeps the conversion out of the timed
        // paint.
        for (const wchar_t* t : kTexts) {
            texts.push_back(platform::WideToUtf8(t));
        }
    }
    // Destroys only the cairo wrappers; the pixels stay with the Scene.
    ~DirectScene() {
        cairo_surface_destroy(background);
        for (auto* s : icons) {
            cairo_surface_destroy(s);
        }
        pango_font_description_free(font);
    }

    void paint(Surface& target) const {
        // Wraps the target afresh on each call, as the layer builds a new DeviceContext for each
        // paint.
        cairo_surface_t* out = cairo_image_surface_create_for_data(
            target.bits(), CAIRO_FORMAT_ARGB32, kWidth, kHeight, target.stride());
        cairo_t* cr = cairo_create(out);
        // SOURCE replaces the target's pixels with the background instead of blending over the
        // previous frame. OVER is set again below for the icons and text.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, background, 0, 0);
        cairo_paint(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 120);
        cairo_pattern_add_color_stop_rgb(g, 0, 0x18 / 255.0, 0x90 / 255.0, 1.0);
        cairo_pattern_add_color_stop_rgb(g, 1, 0x0B / 255.0, 0x3D / 255.0, 0x75 / 255.0);
        cairo_set_source(cr, g);
        cairo_rectangle(cr, 0, 0, kWidth, 120);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (int i = 0; i < 10; ++i) {
            Rect r = IconRect(i);
            cairo_set_source_surface(cr, icons[static_cast<size_t>(i)], r.left, r.top);
            cairo_rectangle(cr, r.left, r.top, 48, 48);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 30 / 255.0, 30 / 255.0, 30 / 255.0);
        for (int i = 0; i < kTextRuns; ++i) {
            Rect r = TextRect(i);
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, font);
            const std::string& t = texts[static_cast<size_t>(i % 10)];
            pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
            int w = 0;
            int h = 0;
            pango_layout_get_pixel_size(layout, &w, &h);
            // Each run is clipped to its rectangle and vertically centred, as the layer is asked
            // to draw it with kTextSingleLine and kTextVCenter.
            cairo_save(cr);
            cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
            cairo_clip(cr);
            cairo_move_to(cr, r.left, r.top + (r.height() - h) / 2);
            pango_cairo_show_layout(cr, layout);
            cairo_restore(cr);
            g_object_unref(layout);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(out);
    }
};

void BenchRepaint() {
    Scene scene;
    DirectScene direct(scene);
    Surface a(kWidth, kHeight);
    Surface b(kWidth, kHeight);
    // Twenty untimed rounds of each painter fill the font and glyph caches before measuring
    // starts.
    for (int i = 0; i < 20; ++i) {  // warm the font caches of both
        PaintThroughLayer(a, scene);
        direct.paint(b);
    }
    std::vector<double> layer;
    std::vector<double> peer;
    for (int i = 0; i < kRepaints; ++i) {
        auto t0 = Clock::now();
        PaintThroughLayer(a, scene);
        auto t1 = Clock::now();
        direct.paint(b);
        auto t2 = Clock::now();
        layer.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        peer.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    double l = Median(layer);
    double p = Median(peer);
    std::printf(
        "repaint 600x400 (background, 10 pictures, gradient, 20 text runs with Chinese), median of "
        "%d:\n",
        kRepaints);
    std::printf("  through the layer    %.3f ms   (target below 4 ms)\n", l);
    std::printf("  cairo+pango directly %.3f ms\n", p);
    // A value above 1 means the layer is slower than direct drawing; 1.15 would mean 15 percent
    // overhead.
    std::printf("  layer overhead       %.2f x    (target at most 1.15 x)\n", l / p);
}

std::atomic<long long> gPostedAt{0};
// BenchProc is a plain function pointer and cannot capture, so it appends through this global;
// BenchPosts points it at a local vector before any post is dispatched.
std::vector<double>* gLatencies = nullptr;
// The offset keeps this id apart from kMsgUser+1 and kMsgUser+2, which end the post loop and the
// idle loop.
constexpr MessageId kBenchPost = kMsgUser + 1000;

// The worker puts its steady_clock time in nanoseconds into lp. The difference divided by 1e6
// gives milliseconds, so 120000 ns becomes 0.12 ms.
MessageResult BenchProc(WindowHandle w, MessageId m, WParam wp, LParam lp) {
    if (m == kBenchPost) {
        auto now = Clock::now().time_since_epoch();
        gLatencies->push_back(
            (std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - lp) / 1e6);
        return 0;
    }
    return DefWindowProc(w, m, wp, lp);
}

void BenchPosts(WindowHandle window) {
    std::vector<double> latencies;
    gLatencies = &latencies;
    // The 500 µs sleep between posts keeps each post apart from the one before, so each latency
    // measures one hand-off rather than a queue. kMsgUser+1 ends the loop below without being
    // dispatched.
    std::thread worker([window] {
        for (int i = 0; i < kPosts; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           Clock::now().time_since_epoch())
                           .count();
            PostMessage(window, kBenchPost, 0, static_cast<LParam>(now));
        }
        PostMessage(window, kMsgUser + 1, 0, 0);
    });
    Message m;
    // This thread runs the message loop, so BenchProc runs here and appends to latencies. The loop
    // also ends if GetMessage returns 0 or less.
    while (GetMessage(m) > 0) {
        if (m.message == kMsgUser + 1) {
            break;
        }
        DispatchMessage(m);
    }
    worker.join();

    // The peer: the same hand-off through a mutex and condition variable.
    std::vector<double> peer;
    std::mutex mutex;
    std::condition_variable cv;
    long long stamp = 0;
    bool stop = false;
    // A stamp of 0 means nothing is pending. Checking stamp before stop lets a last pending stamp
    // be recorded before the thread returns.
    std::thread receiver([&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            cv.wait(lock, [&] { return stamp != 0 || stop; });
            if (stamp != 0) {
                auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               Clock::now().time_since_epoch())
                               .count();
                peer.push_back((now - stamp) / 1e6);
                stamp = 0;
            } else if (stop) {
                return;
            }
        }
    });
    for (int i = 0; i < kPosts; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::lock_guard<std::mutex> lock(mutex);
        stamp =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                .count();
        cv.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        cv.notify_one();
    }
    receiver.join();
    double l = Median(latencies);
    double p = Median(peer);
    std::printf("post from a worker thread to the window procedure, %d posts:\n", kPosts);
    std::printf("  median %.4f ms, 99th percentile %.4f ms   (target median below 0.5 ms)\n", l,
                Percentile(latencies, 0.99));
    std::printf("  condition-variable hand-off median %.4f ms; ratio %.2f x\n", p, l / p);
}

// CPU time of every thread in the process, in seconds.
double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void BenchIdle(WindowHandle window) {
    // The window is painted and pending messages are handled before the CPU baseline, so the
    // initial paint is not counted as idle cost.
    UpdateWindow(window);
    DispatchPendingMessages();
    double cpu0 = ProcessCpuSeconds();
    auto t0 = Clock::now();
    // The waker thread sleeps, then posts kMsgUser+2 to end the loop. Its own CPU time is counted
    // too, because the clock is per process.
    std::thread waker([window] {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        PostMessage(window, kMsgUser + 2, 0, 0);
    });
    Message m;
    while (GetMessage(m) > 0 && m.message != kMsgUser + 2) {
        DispatchMessage(m);
    }
    waker.join();
    // Percent of a core is 100×cpu/wall: 0.02 s of CPU over 5.0 s is 0.4%.
    double cpu = ProcessCpuSeconds() - cpu0;
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    // The peer: the same five seconds asleep in one system call.
    double peer0 = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double peer = ProcessCpuSeconds() - peer0;
    std::printf(
        "open idle window for %.1f s: %.3f%% of a core   (target below 1%%); a sleeping thread: "
        "%.3f%%\n",
        wall, 100.0 * cpu / wall, 100.0 * peer / 1.0);
}

}  // namespace

int main() {
    // If the default backend fails to start, the run continues on the headless backend.
    UiStartResult started = InitializeUi();
    if (!started.ok) {
        std::printf("(%s; measuring with the headless backend)\n", started.message.c_str());
        started = InitializeUi(BackendKind::Headless);
    }
    std::printf("backend: %s\n", ActiveBackendName());
    // The repaint benchmark needs no window, so it runs before the window class is registered. The
    // post and idle benchmarks then share the one window, in that order.
    BenchRepaint();
    WindowClass c;
    c.name = L"BenchWindow";
    c.procedure = &BenchProc;
    c.background = Color::rgb(255, 255, 255);
    (void)RegisterWindowClass(c);
    WindowHandle window = CreateWindowEx(0, L"BenchWindow", L"bench", kStylePopup | kStyleVisible,
                                         100, 100, kWidth, kHeight, WindowHandle::None, 0, nullptr);
    BenchPosts(window);
    BenchIdle(window);
    DestroyWindow(window);
    return 0;
}
