/*
 * Turns the tool's arguments into RenderOptions in a single pass. Known switches set fields and
 * take their value from the next argument, while every other argument is collected as positional,
 * so switches may sit anywhere. After the loop, the number of positionals decides whether the line
 * is understood, and skin, markup and output are taken from them in order. Any failure sets error
 * and returns nullopt.
 */
#include "RenderOptions.h"

#include <charconv>

#include "platform/Text.h"
#include "platform/ui/DisplayScale.h"

namespace skin_render {
namespace {

// Accepts only text that from_chars consumes entirely: "600" gives 600, while "60a", "" or a
// number too large for int give nullopt.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    RenderOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--builtin") {
            options.builtin = true;
        } else if (arg == "--check-fit") {
            options.checkFit = true;
        } else if (arg == "--language") {
            // Unlike the other valued switches, an empty language code is refused here.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--language needs a language code, for example en-US";
                return std::nullopt;
            }
            // Pre-increment consumes the value, so it is never read as a positional argument.
            options.language = platform::MultiByteToWide(args[++i], platform::kCodePageUtf8);
        } else if (arg == "--size" || arg == "--scale" || arg == "--select" || arg == "--attr") {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            const std::string value = args[++i];
            if (arg == "--size") {
                const auto x = value.find('x');
                // Splits at the first lowercase "x": "600x400" gives 600 by 400, while "600X400"
                // has no split and fails. Both sides must lie in 1 to 16384.
                const auto w = x == std::string::npos ? std::nullopt : Number(value.substr(0, x));
                const auto h = x == std::string::npos ? std::nullopt : Number(value.substr(x + 1));
                if (!w || !h || *w <= 0 || *h <= 0 || *w > 16384 || *h > 16384) {
                    error = "--size wants WxH, for example 600x400";
                    return std::nullopt;
                }
                options.size = platform::ui::Size{*w, *h};
            } else if (arg == "--scale") {
                options.scale = platform::ui::ParseDisplayScale(value);
                if (!options.scale) {
                    error = "--scale wants a number from 1 to 3, for example 1.5";
                    return std::nullopt;
                }
            } else if (arg == "--attr") {
                // Splits at the first two "=": "Title=text=a=b" gives control "Title", attribute
                // "text", value "a=b". An empty control or attribute is refused; an empty value is
                // allowed.
                const auto first = value.find('=');
                const auto second =
                    first == std::string::npos ? std::string::npos : value.find('=', first + 1);
                if (first == 0 || second == std::string::npos || second == first + 1) {
                    error = "--attr wants <control>=<attribute>=<value>";
                    return std::nullopt;
                }
                const auto wide = [](const std::string& text) {
                    return platform::MultiByteToWide(text, platform::kCodePageUtf8);
                };
                options.attributes.push_back({wide(value.substr(0, first)),
                                              wide(value.substr(first + 1, second - first - 1)),
                                              wide(value.substr(second + 1))});
            } else {
                // Splits at the last "=", so the tab layout name itself may contain "=": "main=2"
                // gives ("main", 2). An empty name is refused by equals == 0.
                const auto equals = value.rfind('=');
                const auto page =
                    equals == std::string::npos ? std::nullopt : Number(value.substr(equals + 1));
                if (!page || equals == 0) {
                    error = "--select wants <tab layout name>=<page>";
                    return std::nullopt;
                }
                options.selections.emplace_back(
                    platform::MultiByteToWide(value.substr(0, equals), platform::kCodePageUtf8),
                    *page);
            }
        } else {
            positional.push_back(arg);
        }
    }
    // With --builtin only markup and output are expected; otherwise the skin comes first.
    if (positional.size() != (options.builtin ? 2U : 3U)) {
        error =
            "usage: skin-render <skin folder or .7z archive> | --builtin <markup file> <out.png> "
            "[--size WxH] [--scale S] [--select <tab layout name>=<page> ...] "
            "[--attr <control>=<attribute>=<value> ...] [--language <code>] [--check-fit]";
        return std::nullopt;
    }
    // Shifts the index past the skin path when one is present.
    const std::size_t first = options.builtin ? 0 : 1;
    if (!options.builtin) {
        options.skin = positional[0];
    }
    options.markup = positional[first];
    options.output = positional[first + 1];
    return options;
}

}  // namespace skin_render
