#include "platform/ui/DisplayScale.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "WindowSystem.h"

namespace platform::ui {
namespace {

std::optional<double> InRange(double scale) {
    if (!std::isfinite(scale) || scale < kMinDisplayScale || scale > kMaxDisplayScale) {
        return std::nullopt;
    }
    return scale;
}

// A decimal number filling the whole text, or none.
std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseVariable(const char* text) {
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    return ParseNumber(text);
}

// 0 until chosen. Atomic: text set-up on a font warm-up thread reads it.
std::atomic<double>& Chosen() {
    static std::atomic<double> scale{0.0};
    return scale;
}

}  // namespace

std::optional<double> ParseDisplayScale(std::string_view text) {
    const auto value = ParseNumber(text);
    return value ? InRange(*value) : std::nullopt;
}

namespace {

// The scale the environment names, when it names a usable one.
std::optional<double> ScaleFromEnvironment(const char* quibexScale, const char* gdkScale,
                                           const char* gdkDpiScale) {
    if (const auto own = ParseVariable(quibexScale); own && InRange(*own)) {
        return *own;
    }
    const auto gdk = ParseVariable(gdkScale);
    const auto gdkDpi = ParseVariable(gdkDpiScale);
    if (gdk || gdkDpi) {
        return InRange(gdk.value_or(1.0) * gdkDpi.value_or(1.0));
    }
    return std::nullopt;
}

}  // namespace

double ChooseDisplayScale(const char* quibexScale, const char* gdkScale, const char* gdkDpiScale,
                          std::optional<double> xftDpi) {
    if (const auto named = ScaleFromEnvironment(quibexScale, gdkScale, gdkDpiScale)) {
        return *named;
    }
    if (xftDpi) {
        if (const auto fromDpi = InRange(*xftDpi / kReferenceDpi)) {
            return *fromDpi;
        }
    }
    return kMinDisplayScale;
}

double DisplayScale() {
    const double chosen = Chosen().load();
    if (chosen != 0.0) {
        return chosen;
    }
    const char* own = std::getenv("QUIBEX_SCALE");
    const char* gdk = std::getenv("GDK_SCALE");
    const char* gdkDpi = std::getenv("GDK_DPI_SCALE");
    if (const auto named = ScaleFromEnvironment(own, gdk, gdkDpi)) {
        Chosen().store(*named);
        return *named;
    }
    // The X resource is asked only when the environment names no scale, and
    // only of a running window system: drawing offscreen starts no display,
    // and the choice waits for the first window.
    if (!IsUiInitialized()) {
        return kMinDisplayScale;
    }
    const double scale =
        ChooseDisplayScale(nullptr, nullptr, nullptr, detail::EnsureUi().resourceDpi());
    Chosen().store(scale);
    return scale;
}

double detail::DisplayScaleIfChosen() {
    const double chosen = Chosen().load();
    return chosen != 0.0 ? chosen : kMinDisplayScale;
}

bool SetDisplayScale(double scale) {
    const auto usable = InRange(scale);
    if (!usable) {
        return false;
    }
    Chosen().store(*usable);
    return true;
}

}  // namespace platform::ui
