#pragma once
// The CLIPBOARD selection: reading another client's text (UTF8_STRING, else
// STRING), and owning it to answer requests for our own text.

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace platform::ui::x11 {

class X11Clipboard {
public:
    X11Clipboard(Display* display, Window helper);
    std::optional<std::wstring> text();
    bool setText(const std::wstring& text);
    // Events for the helper window; true when the event was about the selection.
    bool handle(XEvent& event);

private:
    std::optional<std::string> convert(Atom target);

    Display* display_;
    Window helper_;
    Atom clipboard_, utf8_, targets_, property_, incr_;
    bool owner_ = false;
    std::wstring owned_;
};

}  // namespace platform::ui::x11
