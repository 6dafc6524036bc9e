/*
 * Reads and writes the CLIPBOARD selection through the backend's helper window. Reading asks the
 * current owner to convert the selection into a property on the helper, waits for its
 * SelectionNotify, and tries UTF8_STRING before STRING. Writing claims ownership and keeps the
 * text. handle() then serves that text to other clients' SelectionRequest events as the backend's
 * event loop passes them on from the helper, and a SelectionClear drops the claim.
 */
#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>

#include "X11Clipboard.h"
#include "platform/Text.h"

namespace platform::ui::x11 {

namespace {

// How long convert() waits for the owner's answer before giving up with no text.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(1500);

// Each byte becomes the code point of the same value, since Latin-1 is the first 256 code points.
std::wstring Latin1ToWide(const std::string& bytes) {
    std::wstring out;
    for (unsigned char c : bytes) {
        out += static_cast<wchar_t>(c);
    }
    return out;
}

// Characters above 0xFF have no Latin-1 byte and become '?', so L"a€" gives "a?".
std::string WideToLatin1(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        out += c < 0x100 ? static_cast<char>(c) : '?';
    }
    return out;
}

}  // namespace

X11Clipboard::X11Clipboard(Display* display, Window helper)
    : display_(display),
      helper_(helper),
      clipboard_(XInternAtom(display, "CLIPBOARD", False)),
      utf8_(XInternAtom(display, "UTF8_STRING", False)),
      targets_(XInternAtom(display, "TARGETS", False)),
      property_(XInternAtom(display, "QUIBEX_CLIPBOARD", False)),
      incr_(XInternAtom(display, "INCR", False)) {}

// Deletes the property first so that leftovers of an earlier answer cannot be taken for this one.
std::optional<std::string> X11Clipboard::convert(Atom target) {
    XDeleteProperty(display_, helper_, property_);
    XConvertSelection(display_, clipboard_, target, property_, helper_, CurrentTime);
    XFlush(display_);
    auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    XEvent event;
    // Only the helper's SelectionNotify is taken from the queue, and other events stay for
    // dispatchEvents. Between checks it sleeps on the connection for at most 20 ms, so it gives up
    // soon after the deadline.
    for (;;) {
        if (XCheckTypedWindowEvent(display_, helper_, SelectionNotify, &event)) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, 20);
    }
    // None means the owner could not convert to this target.
    if (event.xselection.property == None) {
        return std::nullopt;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Reads up to 1<<24 32-bit units in one call and deletes the property as it reads.
    if (XGetWindowProperty(display_, helper_, property_, 0, 1 << 24, True, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) != Success) {
        return std::nullopt;
    }
    std::optional<std::string> out;
    // Transfers in pieces (INCR) are for texts far beyond what an edit takes.
    if (type != incr_ && format == 8 && data != nullptr) {
        out = std::string(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return out;
}

std::optional<std::wstring> X11Clipboard::text() {
    // While we still own the selection, the kept text is returned directly. Asking ourselves would
    // stall, because convert() does not answer SelectionRequest events and would wait out the
    // timeout.
    if (owner_ && XGetSelectionOwner(display_, clipboard_) == helper_) {
        return owned_;
    }
    owner_ = false;
    if (XGetSelectionOwner(display_, clipboard_) == None) {
        return std::nullopt;
    }
    if (auto utf8 = convert(utf8_)) {
        return platform::Utf8ToWide(*utf8);
    }
    if (auto latin1 = convert(XA_STRING)) {
        return Latin1ToWide(*latin1);
    }
    return std::nullopt;
}

bool X11Clipboard::setText(const std::wstring& text) {
    owned_ = text;
    // The claim reports no result, so ownership is read back to learn whether other clients will
    // now ask us.
    XSetSelectionOwner(display_, clipboard_, helper_, CurrentTime);
    owner_ = XGetSelectionOwner(display_, clipboard_) == helper_;
    XFlush(display_);
    return owner_;
}

bool X11Clipboard::handle(XEvent& event) {
    // Another client took the selection, so later requests are refused.
    if (event.type == SelectionClear && event.xselectionclear.selection == clipboard_) {
        owner_ = false;
        return true;
    }
    if (event.type != SelectionRequest) {
        return false;
    }
    XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display_;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // A requestor that names no property gets the answer in a property named after the target.
    Atom property = request.property != None ? request.property : request.target;
    reply.property = None;
    if (owner_ && request.selection == clipboard_) {
        if (request.target == targets_) {
            Atom offered[] = {targets_, utf8_, XA_STRING};
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered), 3);
            reply.property = property;
        } else if (request.target == utf8_ || request.target == XA_STRING) {
            std::string bytes =
                request.target == utf8_ ? platform::WideToUtf8(owned_) : WideToLatin1(owned_);
            XChangeProperty(display_, request.requestor, property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
            reply.property = property;
        }
    }
    // A reply goes out even when refused, with property None, so the requestor is not left
    // waiting.
    XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
    return true;
}

}  // namespace platform::ui::x11
