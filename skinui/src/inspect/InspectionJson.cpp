#include "inspect/InspectionJson.h"

#include <cstdio>
#include <string_view>

#include "platform/Text.h"
#include "platform/ui/Window.h"
#include "skinui/ContainerUI.h"
#include "skinui/ControlUI.h"
#include "skinui/OptionUI.h"
#include "skinui/ProgressUI.h"
#include "skinui/TabLayoutUI.h"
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
    out += '[' + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.width()) + ", " + std::to_string(r.height()) + ']';
}

const char* Bool(bool value) {
    return value ? "true" : "false";
}

// Shown only when it and every ancestor are visible and it lies on the
// selected page of every tab layout above it.
bool IsShown(const CControlUI* control) {
    for (const CControlUI* c = control; c != nullptr; c = c->GetParent()) {
        if (!c->IsVisible()) {
            return false;
        }
        if (const auto* tab = dynamic_cast<const CTabLayoutUI*>(c->GetParent())) {
            if (tab->GetItemAt(tab->GetCurSel()) != c) {
                return false;
            }
        }
    }
    return true;
}

class WindowWriter {
public:
    WindowWriter(std::string& out, ui::WindowHandle window) : out_(out), window_(window) {}

    void control(const CControlUI* control) {
        if (!first_) {
            out_ += ", ";
        }
        first_ = false;
        const ui::Rect client = control->GetPos();
        const ui::Point origin = ui::ClientToScreen(window_, client.topLeft());
        out_ += "{\"name\": ";
        AppendString(out_, control->GetName());
        out_ += ", \"class\": ";
        AppendString(out_, control->GetClass());
        out_ += ", \"rect\": ";
        AppendRect(out_, ui::Rect::fromSize(origin.x, origin.y, client.width(), client.height()));
        out_ += ", \"text\": ";
        AppendString(out_, control->GetText());
        out_ += ", \"visible\": ";
        out_ += Bool(IsShown(control));
        out_ += ", \"enabled\": ";
        out_ += Bool(control->IsEnabled());
        const auto* option = dynamic_cast<const COptionUI*>(control);
        out_ += ", \"selected\": ";
        out_ += Bool(option != nullptr && option->IsSelected());
        out_ += ", \"focused\": ";
        out_ += Bool(control->IsFocused());
        const auto* progress = dynamic_cast<const CProgressUI*>(control);
        out_ += ", \"value\": ";
        out_ += progress != nullptr ? std::to_string(progress->GetValue()) : "null";
        const auto* tab = dynamic_cast<const CTabLayoutUI*>(control);
        out_ += ", \"page\": ";
        out_ += tab != nullptr ? std::to_string(tab->GetCurSel()) : "null";
        out_ += '}';
        if (const auto* container = dynamic_cast<const CContainerUI*>(control)) {
            for (int i = 0; i < container->GetCount(); ++i) {
                if (const CControlUI* child = container->GetItemAt(i)) {
                    this->control(child);
                }
            }
        }
    }

private:
    std::string& out_;
    ui::WindowHandle window_;
    bool first_ = true;
};

}  // namespace

std::string DescribeWindows(std::uint64_t serial, const std::vector<CWindowUIManager*>& managers,
                            const WindowVisibility& visibility) {
    std::string out = "{\"serial\": " + std::to_string(serial) + ", \"windows\": [";
    bool firstWindow = true;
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
        out += Bool(visibility ? visibility(window) : ui::IsWindowVisible(window));
        out += ", \"enabled\": ";
        out += Bool(ui::IsWindowEnabled(window));
        out += ", \"controls\": [";
        if (const CControlUI* root = manager->GetRoot()) {
            WindowWriter(out, window).control(root);
        }
        out += "]}";
    }
    out += "]}\n";
    return out;
}

}  // namespace SkinUI
