#pragma once
// The command line of skin-render:
//   skin-render <skin folder or .7z archive> <markup file> <out.png>
//               [--size WxH] [--scale S] [--select <tab layout name>=<page> ...]
//               [--attr <control>=<attribute>=<value> ...]
//               [--language <code>] [--check-fit]
//   --language registers the texts of the archive's language table in that
//   language first; --check-fit reports every shown text that does not fit
//   its control (exit code 3) after drawing.
//   skin-render --builtin <markup file> <out.png> [...]: the installer's own
//               skin, compiled into the tool.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"

namespace skin_render {

struct ControlAttribute {
    std::wstring control;
    std::wstring name;
    std::wstring value;
};

struct RenderOptions {
    bool builtin = false;
    std::string skin;  // host path; empty with the built-in skin
    std::string markup;
    std::string output;
    std::optional<platform::ui::Size> size;  // logical pixels, as the markup's
    std::optional<double> scale;             // 1 to 3; else the desktop's
    std::vector<std::pair<std::wstring, int>> selections;
    // Set after layout and page selection, as window code would.
    std::vector<ControlAttribute> attributes;
    std::wstring language;  // empty: the skin's own texts
    bool checkFit = false;
};

// Nullopt with `error` set when the command line is not understood.
std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& args,
                                                std::string& error);

}  // namespace skin_render
