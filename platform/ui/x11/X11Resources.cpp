// What the desktop's X resources (the root window's RESOURCE_MANAGER, loaded
// by xrdb) say about the display.
#include <charconv>
#include <string_view>

#include "X11Backend.h"

namespace platform::ui::x11 {
namespace {

// The match is anchored at the start of a line and includes the colon, so another resource that
// merely mentions Xft.dpi is not taken.
constexpr std::string_view kDpiResource = "Xft.dpi:";

}  // namespace

// Returns the first Xft.dpi line whose value parses as a positive number, e.g. "Xft.dpi:\t96"
// gives 96. Returns nullopt when the server holds no resource string or no line qualifies.
std::optional<double> X11Backend::resourceDpi() const {
    const char* resources = XResourceManagerString(display_);
    if (resources == nullptr) {
        return std::nullopt;
    }
    std::string_view rest(resources);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline still gets checked; npos then empties rest, so the loop
        // stops after it.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.starts_with(kDpiResource)) {
            continue;
        }
        line.remove_prefix(kDpiResource.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        double dpi = 0.0;
        // from_chars stops at the first character that cannot belong to the number, so trailing
        // text is ignored. A line that fails to parse, or gives zero or less, is skipped and the
        // scan goes on.
        const auto [last, error] = std::from_chars(line.data(), line.data() + line.size(), dpi);
        if (error == std::errc() && dpi > 0.0) {
            return dpi;
        }
    }
    return std::nullopt;
}

}  // namespace platform::ui::x11
