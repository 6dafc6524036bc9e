#include "platform/ui/FontWarmup.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "TextEngine.h"
#include "platform/StartupTrace.h"

namespace platform::ui {

namespace {

// Latin and Chinese, so both scripts' faces are found and shaped.
constexpr const char* kSampleText = "Quibex 立即安装 0123456789%";

class FontWarmup {
public:
    static FontWarmup& Instance() {
        static FontWarmup warmup;
        return warmup;
    }

    void start(const std::vector<FontAttributes>& fonts) {
        std::lock_guard lock(mutex_);
        if (started_) {
            return;
        }
        started_ = true;
        try {
            thread_ = std::thread([this, fonts] { warm(fonts); });
        } catch (const std::system_error&) {
            // Without a thread the fonts are simply loaded when first drawn.
        }
    }

    PangoFontMap* take() {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) {
            thread_.join();
        }
        return std::exchange(map_, nullptr);
    }

    // A program that never drew text still waits for the warming before its
    // static objects go.
    ~FontWarmup() {
        if (thread_.joinable()) {
            thread_.join();
        }
        if (map_ != nullptr) {
            g_object_unref(map_);
        }
    }

private:
    FontWarmup() = default;

    // On the warming thread: its own font map, never touched by another
    // thread before the join.
    void warm(const std::vector<FontAttributes>& fonts) {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* context = pango_font_map_create_context(map);
        ConfigurePangoContext(context);
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_text(layout, kSampleText, -1);
        for (const FontAttributes& attributes : fonts) {
            PangoFontDescription* description = DescribeFont(attributes);
            pango_font_metrics_unref(pango_context_get_metrics(context, description, nullptr));
            pango_layout_set_font_description(layout, description);
            int width = 0;
            int height = 0;
            pango_layout_get_pixel_size(layout, &width, &height);
            pango_font_description_free(description);
        }
        g_object_unref(layout);
        g_object_unref(context);
        map_ = map;  // published by the join
        TraceStartupPhase("fonts ready");
    }

    std::mutex mutex_;
    bool started_ = false;
    std::thread thread_;
    PangoFontMap* map_ = nullptr;
};

}  // namespace

void StartFontWarmup(const std::vector<FontAttributes>& fonts) {
    FontWarmup::Instance().start(fonts);
}

PangoFontMap* TakeWarmedFontMap() {
    return FontWarmup::Instance().take();
}

}  // namespace platform::ui
