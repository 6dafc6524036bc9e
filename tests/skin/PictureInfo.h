#pragma once
// What the tests need to know of a skin picture: its size and alpha range,
// from the PNG bytes decoded the way the skin framework decodes them.

#include <optional>
#include <string>

namespace skintest {

struct PictureInfo {
    int width = 0;
    int height = 0;
    int minAlpha = 255;
    int maxAlpha = 0;
};

// None when the bytes are not a picture.
[[nodiscard]] std::optional<PictureInfo> DecodePicture(const std::string& bytes);

// The picture file named by a picture attribute: a bare name, or the value of
// file='...' (or res='...') in a list of key='value' pairs.
[[nodiscard]] std::string PictureFileOf(const std::string& attribute);

}  // namespace skintest
