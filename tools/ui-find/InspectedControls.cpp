#include "InspectedControls.h"

#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

namespace quibex::tools {

namespace {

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

// A screen rectangle as the file writes it: [left, top, right, bottom] or
// an object with left/top/right/bottom or x/y/width/height.
std::optional<ScreenRect> RectOf(const Json::Value& rect) {
    if (rect.isArray() && rect.size() == 4) {
        return ScreenRect{rect[0].asInt(), rect[1].asInt(), rect[2].asInt(), rect[3].asInt()};
    }
    if (rect.isObject() && rect.isMember("right")) {
        return ScreenRect{rect["left"].asInt(), rect["top"].asInt(), rect["right"].asInt(),
                          rect["bottom"].asInt()};
    }
    if (rect.isObject() && rect.isMember("width")) {
        const int x = rect["x"].asInt();
        const int y = rect["y"].asInt();
        return ScreenRect{x, y, x + rect["width"].asInt(), y + rect["height"].asInt()};
    }
    return std::nullopt;
}

std::optional<ScreenRect> Search(const Json::Value& node, const std::string& name) {
    if (node.isObject()) {
        if (node.isMember("name") && node["name"].isString() && node["name"].asString() == name &&
            node.get("visible", true).asBool()) {
            for (const char* key : {"screen", "rect", "screenRect"}) {
                if (node.isMember(key)) {
                    if (auto rect = RectOf(node[key])) {
                        return rect;
                    }
                }
            }
        }
        for (const auto& member : node.getMemberNames()) {
            if (auto found = Search(node[member], name)) {
                return found;
            }
        }
    } else if (node.isArray()) {
        // The last window opened lies on top: search from the end.
        for (Json::ArrayIndex i = node.size(); i-- > 0;) {
            if (auto found = Search(node[i], name)) {
                return found;
            }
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
    return Search(*document, name);
}

bool WaitForControl(const std::filesystem::path& inspectFile, const std::string& name,
                    std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < limit) {
        if (FindVisibleControl(inspectFile, name)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool ClickControl(const std::filesystem::path& inspectFile, const std::string& name,
                  std::chrono::milliseconds limit) {
    if (!WaitForControl(inspectFile, name, limit)) {
        return false;
    }
    auto rect = FindVisibleControl(inspectFile, name);
    if (!rect) {
        return false;
    }
    const std::string command = "xdotool mousemove --sync " +
                                std::to_string((rect->left + rect->right) / 2) + " " +
                                std::to_string((rect->top + rect->bottom) / 2) + " click 1";
    return std::system(command.c_str()) == 0;
}

}  // namespace quibex::tools
