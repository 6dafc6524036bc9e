#include "PictureInfo.h"

#include <algorithm>
#include <climits>
#include <memory>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace skintest {

namespace {

struct PixelsFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::optional<PictureInfo> DecodePicture(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<stbi_uc, PixelsFree> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 4));
    if (!pixels) {
        return std::nullopt;
    }
    PictureInfo info;
    info.width = width;
    info.height = height;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        const int alpha = pixels.get()[i * 4 + 3];
        info.minAlpha = std::min(info.minAlpha, alpha);
        info.maxAlpha = std::max(info.maxAlpha, alpha);
    }
    return info;
}

std::string PictureFileOf(const std::string& attribute) {
    if (attribute.find("='") == std::string::npos) {
        return attribute;
    }
    for (const char* key : {"file='", "res='"}) {
        size_t at = attribute.find(key);
        while (at != std::string::npos && at > 0 && attribute[at - 1] != ' ') {
            at = attribute.find(key, at + 1);
        }
        if (at != std::string::npos) {
            const size_t start = at + std::char_traits<char>::length(key);
            const size_t end = attribute.find('\'', start);
            return attribute.substr(start, end == std::string::npos ? end : end - start);
        }
    }
    return "";
}

}  // namespace skintest
