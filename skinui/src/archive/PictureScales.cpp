/*
 * Names and reads a skin picture's renderings at the scales 1, 1.5, 2 and 3. PictureNameAtScale
 * inserts the scale's suffix before the extension. ReadSkinPictureForScale first tries the
 * renderings at or above the display scale, going upward. It then tries those below it, going
 * downward, and returns the first one the skin holds with non-empty bytes, tagged with its scale.
 */
#include "archive/PictureScales.h"

#include <array>

#include "archive/SkinFiles.h"

namespace SkinUI {
namespace {

struct Rendering {
    double scale;
    std::wstring_view suffix;
};

// Ascending.
constexpr std::array<Rendering, 4> kRenderings = {{
    {1.0, L""},
    {1.5, L"@1.5x"},
    {2.0, L"@2x"},
    {3.0, L"@3x"},
}};

std::optional<ScaledPictureBytes> Read(std::wstring_view name, const Rendering& rendering) {
    auto bytes = ReadSkinPicture(PictureNameAtScale(name, rendering.scale));
    if (!bytes || bytes->empty()) {
        return std::nullopt;
    }
    return ScaledPictureBytes{std::move(*bytes), rendering.scale};
}

}  // namespace

std::wstring PictureNameAtScale(std::wstring_view name, double pictureScale) {
    std::wstring_view suffix;
    for (const Rendering& rendering : kRenderings) {
        // The comparison is exact, so a scale not in the table, such as 1.25, leaves the suffix
        // empty and gives the plain name.
        if (rendering.scale == pictureScale) {
            suffix = rendering.suffix;
        }
    }
    const std::size_t folder = name.find_last_of(L"\\/");
    const std::size_t dot = name.rfind(L'.');
    const bool hasExtension =
        dot != std::wstring_view::npos && (folder == std::wstring_view::npos || dot > folder);
    const std::size_t at = hasExtension ? dot : name.size();
    std::wstring out(name.substr(0, at));
    out.append(suffix);
    out.append(name.substr(at));
    return out;
}

std::optional<ScaledPictureBytes> ReadSkinPictureForScale(std::wstring_view name,
                                                          double displayScale) {
    for (const Rendering& rendering : kRenderings) {
        // For a display at 1.25 this tries 1.5, then 2, then 3. Only if none of them exists does
        // the second loop fall back to 1.
        if (rendering.scale >= displayScale) {
            if (auto found = Read(name, rendering)) {
                return found;
            }
        }
    }
    for (auto it = kRenderings.rbegin(); it != kRenderings.rend(); ++it) {
        if (it->scale < displayScale) {
            if (auto found = Read(name, *it)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

}  // namespace SkinUI
