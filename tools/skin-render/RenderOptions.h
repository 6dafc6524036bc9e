#pragma once
// The command line of skin-render:
//   skin-render <skin folder or .7z archive> <markup file> <out.png>
//               [--size WxH] [--select <tab layout name>=<page> ...]
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"

namespace skin_render {

struct RenderOptions {
    std::string skin;  // host path
    std::string markup;
    std::string output;
    std::optional<platform::ui::Size> size;
    std::vector<std::pair<std::wstring, int>> selections;
};

// Nullopt with `error` set when the command line is not understood.
std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& args,
                                                std::string& error);

}  // namespace skin_render
