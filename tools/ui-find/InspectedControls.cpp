/*
 * Answers questions about the installer's windows from a JSON inspection file. Each public query
 * reads and parses the file anew, so it sees the file as it is at that moment. It then walks the
 * "windows" array in input order and each window's "controls", matching by name and the "visible"
 * flag. WaitForControl polls FindVisibleControl every 50 ms until a deadline; ClickControl waits
 * that way, reads the rectangle again and clicks its centre through xdotool.
 */
#include "InspectedControls.h"

#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace quibex::tools {

namespace {

// A missing file or text that does not parse gives none, the same answer as no match, so polling
// callers simply try again.
std::optional<Json::Value> ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        return std::nullopt;
    }
    return value;
}

// A screen rectangle as the file writes it: [x, y, width, height].
std::optional<ScreenRect> RectOf(const Json::Value& rect) {
    // Anything but a four-element array yields none; [10, 20, 100, 30] becomes left 10, top 20,
    // right 110, bottom 50.
    if (!rect.isArray() || rect.size() != 4) {
        return std::nullopt;
    }
    const int x = rect[0].asInt();
    const int y = rect[1].asInt();
    return ScreenRect{x, y, x + rect[2].asInt(), y + rect[3].asInt()};
}

bool Usable(const Json::Value& window) {
    return window.get("visible", false).asBool() && window.get("enabled", false).asBool();
}

// The windows that take input first (a modal prompt disables its owner),
// the latest opened first.
std::vector<const Json::Value*> WindowsInOrder(const Json::Value& document) {
    std::vector<const Json::Value*> usable;
    std::vector<const Json::Value*> others;
    const Json::Value& windows = document["windows"];
    // Walks backwards, testing before decrementing so the unsigned index stops at 0 and an empty
    // array is fine; windows A (usable), B (disabled), C (usable) come out as C, A, B.
    for (Json::ArrayIndex i = windows.size(); i-- > 0;) {
        (Usable(windows[i]) ? usable : others).push_back(&windows[i]);
    }
    usable.insert(usable.end(), others.begin(), others.end());
    return usable;
}

std::optional<ScreenRect> SearchControl(const Json::Value& document, const std::string& name) {
    for (const Json::Value* window : WindowsInOrder(document)) {
        // Controls of hidden windows are skipped here, though IsControlSelected and
        // VisibleControlText look at them too.
        if (!window->get("visible", false).asBool()) {
            continue;
        }
        for (const Json::Value& control : (*window)["controls"]) {
            if (control["name"].asString() == name && control.get("visible", false).asBool()) {
                // The first match in this order wins, so a name in a later-opened window hides the
                // same name in its owner.
                return RectOf(control["rect"]);
            }
        }
    }
    return std::nullopt;
}

std::optional<ScreenRect> SearchWindow(const Json::Value& document,
                                       const std::string& windowClass) {
    for (const Json::Value* window : WindowsInOrder(document)) {
        if ((*window)["class"].asString() == windowClass &&
            window->get("visible", false).asBool()) {
            return RectOf((*window)["rect"]);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<ScreenRect> FindVisibleControl(const std::filesystem::path& inspectFile,
                                             const std::string& name) {
    auto document = ReadJson(inspectFile);
    if (!document) {
        return std::nullopt;
    }
    return SearchControl(*document, name);
}

std::optional<ScreenRect> FindVisibleWindow(const std::filesystem::path& inspectFile,
                                            const std::string& windowClass) {
    auto document = ReadJson(inspectFile);
    if (!document) {
        return std::nullopt;
    }
    return SearchWindow(*document, windowClass);
}

std::optional<bool> IsControlSelected(const std::filesystem::path& inspectFile,
                                      const std::string& name) {
    auto document = ReadJson(inspectFile);
    if (!document) {
        return std::nullopt;
    }
    for (const Json::Value* window : WindowsInOrder(*document)) {
        for (const Json::Value& control : (*window)["controls"]) {
            if (control["name"].asString() == name && control.get("visible", false).asBool()) {
                return control.get("selected", false).asBool();
            }
        }
    }
    return std::nullopt;
}

std::string FocusedControl(const std::filesystem::path& inspectFile) {
    auto document = ReadJson(inspectFile);
    if (!document) {
        return {};
    }
    for (const Json::Value* window : WindowsInOrder(*document)) {
        if (!Usable(*window)) {
            continue;
        }
        for (const Json::Value& control : (*window)["controls"]) {
            if (control.get("focused", false).asBool() && control.get("visible", false).asBool()) {
                return control["name"].asString();
            }
        }
        // Stops after the first usable window, so a focused control in any window behind it is
        // never reported.
        return {};
    }
    return {};
}

bool WaitForControl(const std::filesystem::path& inspectFile, const std::string& name,
                    std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (FindVisibleControl(inspectFile, name)) {
            return true;
        }
        // The file is checked once before the deadline is tested, so a zero limit still gives
        // exactly one look.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::optional<std::string> VisibleControlText(const std::filesystem::path& inspectFile,
                                              const std::string& name) {
    auto document = ReadJson(inspectFile);
    if (!document) {
        return std::nullopt;
    }
    for (const Json::Value* window : WindowsInOrder(*document)) {
        for (const Json::Value& control : (*window)["controls"]) {
            if (control["name"].asString() == name && control.get("visible", false).asBool()) {
                return control["text"].asString();
            }
        }
    }
    return std::nullopt;
}

bool ClickControl(const std::filesystem::path& inspectFile, const std::string& name,
                  std::chrono::milliseconds limit) {
    // The first lookup avoids waiting when the control is already there; WaitForControl only
    // answers yes or no, so the rectangle is read again below, and the control may have gone by
    // then.
    if (!FindVisibleControl(inspectFile, name) && !WaitForControl(inspectFile, name, limit)) {
        return false;
    }
    auto rect = FindVisibleControl(inspectFile, name);
    if (!rect) {
        return false;
    }
    // The centre uses integer division: left 10, right 110, top 20, bottom 50 clicks at 60, 35;
    // --sync makes xdotool wait for the pointer to arrive before clicking.
    const std::string command = "xdotool mousemove --sync " +
                                std::to_string((rect->left + rect->right) / 2) + " " +
                                std::to_string((rect->top + rect->bottom) / 2) + " click 1";
    // Any non-zero status from the shell, including one for a missing xdotool, counts as failure.
    return std::system(command.c_str()) == 0;
}

}  // namespace quibex::tools
