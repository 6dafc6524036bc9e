/*
 * Builds a JSON snapshot of the given windows and their control trees by appending to one string.
 * DescribeWindows writes the display scale, a caller's serial and, for each window, its class,
 * title, rectangle, visibility and enabled state. WindowWriter then adds one object per control in
 * WalkControls order, using the facts from DescribeControl. Strings are escaped as UTF-8, and
 * rectangles are written as left, top, width, height.
 */
#include "inspect/InspectionJson.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "platform/Text.h"
#include "platform/ui/Window.h"
#include "skinui/ControlFacts.h"
#include "skinui/ControlUI.h"
#include "skinui/LogicalPixels.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

void AppendString(std::string& out, std::wstring_view text) {
    out += '"';
    for (unsigned char c : platform::WideToUtf8(text)) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    // Six characters plus the terminator fit the eight-byte buffer.
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void AppendRect(std::string& out, const ui::Rect& r) {
    // Writes width and height rather than right and bottom, so 10,20,110,60 becomes [10, 20, 100,
    // 40].
    out += '[' + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.width()) + ", " + std::to_string(r.height()) + ']';
}

const char* Bool(bool value) {
    return value ? "true" : "false";
}

class WindowWriter {
public:
    WindowWriter(std::string& out, ui::WindowHandle window) : out_(out), window_(window) {}

    void control(const CControlUI& control) {
        // first_ puts commas between controls but not before the first, so one writer serves one
        // window's list.
        if (!first_) {
            out_ += ", ";
        }
        first_ = false;
        const ControlFacts facts = DescribeControl(window_, control);
        out_ += "{\"name\": ";
        AppendString(out_, control.GetName());
        out_ += ", \"class\": ";
        AppendString(out_, control.GetClass());
        out_ += ", \"rect\": ";
        AppendRect(out_, facts.screenRect);
        out_ += ", \"text\": ";
        AppendString(out_, control.GetShownText());
        out_ += ", \"visible\": ";
        out_ += Bool(facts.shown);
        out_ += ", \"enabled\": ";
        out_ += Bool(facts.enabled);
        out_ += ", \"selected\": ";
        out_ += Bool(facts.selected);
        out_ += ", \"focused\": ";
        out_ += Bool(facts.focused);
        out_ += ", \"value\": ";
        // A missing value or page is written as null.
        out_ += facts.value ? std::to_string(*facts.value) : "null";
        out_ += ", \"page\": ";
        out_ += facts.page ? std::to_string(*facts.page) : "null";
        out_ += '}';
    }

private:
    std::string& out_;
    ui::WindowHandle window_;
    bool first_ = true;
};

}  // namespace

std::string DescribeWindows(std::uint64_t serial, const std::vector<CWindowUIManager*>& managers,
                            const WindowVisibility& visibility) {
    // Rectangles are in device pixels; the scale tells readers the logical size.
    std::array<char, 32> scale{};
    // to_chars writes the shortest text that reads back as the same double, which fits the 32-byte
    // buffer.
    const auto written =
        std::to_chars(scale.data(), scale.data() + scale.size(), GetDisplayScale());
    std::string out = "{\"scale\": " + std::string(scale.data(), written.ptr) +
                      ", \"serial\": " + std::to_string(serial) + ", \"windows\": [";
    bool firstWindow = true;
    // Every manager pointer is dereferenced, so none may be null.
    for (const CWindowUIManager* manager : managers) {
        const ui::WindowHandle window = manager->GetPaintWindow();
        if (!firstWindow) {
            out += ", ";
        }
        firstWindow = false;
        out += "{\"class\": ";
        AppendString(out, ui::GetWindowClassName(window));
        out += ", \"title\": ";
        AppendString(out, ui::GetWindowText(window));
        out += ", \"rect\": ";
        AppendRect(out, ui::GetWindowRect(window));
        out += ", \"visible\": ";
        // A supplied visibility function replaces the window's own visible flag.
        out += Bool(visibility ? visibility(window) : ui::IsWindowVisible(window));
        out += ", \"enabled\": ";
        out += Bool(ui::IsWindowEnabled(window));
        out += ", \"controls\": [";
        // A window with no root gets an empty controls list.
        if (const CControlUI* root = manager->GetRoot()) {
            WindowWriter writer(out, window);
            WalkControls(*root, [&writer](const CControlUI& control) { writer.control(control); });
        }
        out += "]}";
    }
    // The document ends with a newline.
    out += "]}\n";
    return out;
}

}  // namespace SkinUI
