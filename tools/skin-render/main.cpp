// skin-render: draws one window of a skin offscreen to a PNG (straight
// alpha). Exit codes: 0 rendered, 1 markup error (the parser's message on
// standard error), 2 a missing file.
#include <cstdio>
#include <string>
#include <vector>

#include "RenderOptions.h"
#include "SkinRender.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = skin_render::ParseRenderOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return skin_render::kMarkupError;
    }
    std::string message;
    const int result = skin_render::RenderSkinWindow(*options, message);
    if (result != skin_render::kRendered) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return result;
}
