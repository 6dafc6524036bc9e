#pragma once
// A skin picture can come rendered for several display scales: "name.png" at
// 1x beside "name@1.5x.png", "name@2x.png" and "name@3x.png". For a display
// scale s the smallest rendering of at least s is taken (drawn smaller, it
// stays sharp); only when there is none, the largest below s.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SkinUI {

// The name of the picture's rendering at `pictureScale`; 1 gives the name itself.
std::wstring PictureNameAtScale(std::wstring_view name, double pictureScale);

struct ScaledPictureBytes {
    std::vector<std::byte> bytes;
    double scale = 1.0;  // device pixels per logical pixel of the rendering
};

// The rendering of the skin picture `name` that suits `displayScale`, read
// from the skin (archive or loose files); none when the skin has none.
std::optional<ScaledPictureBytes> ReadSkinPictureForScale(std::wstring_view name,
                                                          double displayScale);

}  // namespace SkinUI
