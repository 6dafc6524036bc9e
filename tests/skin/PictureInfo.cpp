/*
 * Reads a picture's size and alpha range through the platform decoder, and takes a picture file
 * name out of a skin picture attribute. DecodePicture scans the decoded RGBA buffer, four bytes
 * per pixel, for the lowest and highest alpha. PictureFileOf accepts either a bare name or a
 * key='value' list.
 */
#include "PictureInfo.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "platform/ui/PictureDecoder.h"

namespace skintest {

std::optional<PictureInfo> DecodePicture(const std::string& bytes) {
    const auto picture = platform::ui::DecodePicture(
        std::span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()));
    if (!picture.ok()) {
        return std::nullopt;
    }
    const int width = picture.width;
    const int height = picture.height;
    PictureInfo info;
    info.width = width;
    info.height = height;
    // The product is taken in size_t so a large width times height cannot overflow int; a zero
    // side gives no pixels, leaving the defaults minAlpha 255 and maxAlpha 0.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        // Byte 3 of each four-byte pixel is alpha, so pixel 2 reads index 11.
        const int alpha = picture.rgba[i * 4 + 3];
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
        // A match preceded by anything other than a space is skipped, so "myfile='x'" is not read
        // as file=; a match at position 0 is taken.
        while (at != std::string::npos && at > 0 && attribute[at - 1] != ' ') {
            at = attribute.find(key, at + 1);
        }
        if (at != std::string::npos) {
            const size_t start = at + std::char_traits<char>::length(key);
            const size_t end = attribute.find('\'', start);
            // For "file='a.png' dest='0,0'": at 0, start 6, closing quote at 11, giving "a.png";
            // with no closing quote the rest of the string is returned.
            return attribute.substr(start, end == std::string::npos ? end : end - start);
        }
    }
    return "";
}

}  // namespace skintest
