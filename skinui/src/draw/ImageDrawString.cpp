/*
 * Reads an image draw string of key='value' pairs into a TImageDraw. The whole text is first taken
 * as the image name, so a bare file name with no pairs still works, and each recognised pair then
 * overwrites its field. Parsing stops at the first malformed part and keeps what was read before
 * it.
 */
#include <algorithm>
#include <cwctype>

#include "markup/AttributeValues.h"
#include "skinui/ImageDraw.h"
#include "skinui/LogicalPixels.h"

namespace SkinUI {
namespace {

bool IsSpace(wchar_t c) {
    return std::iswspace(static_cast<std::wint_t>(c)) != 0;
}

void ApplyImageKey(std::wstring_view key, std::wstring_view value, TImageDraw& draw) {
    if (key == L"file") {
        draw.sImageName = value;
    } else if (key == L"res") {
        draw.bResource = true;
        draw.sImageName = value;
    } else if (key == L"restype") {
        draw.sResType = value;
    } else if (key == L"color") {
        draw.bResource = true;
        draw.sResType = kColorImageType;
        draw.sImageName = value;
    } else if (key == L"dest") {
        // Only dest is scaled to the display here; source and corner stay logical and are scaled
        // when drawing.
        draw.rcDest = ScaleRect(ParseRect(value));
    } else if (key == L"source") {
        draw.rcSource = ParseRect(value);
    } else if (key == L"corner" || key == L"scale9") {
        draw.rcCorner = ParseRect(value);
    } else if (key == L"mask") {
        draw.dwMask = ParseColor(value);
    } else if (key == L"fade") {
        // Out-of-range fades are clamped, so 300 becomes 255 and -5 becomes 0.
        draw.uFade = static_cast<std::uint8_t>(std::clamp(ParseInt(value), 0, 255));
    } else if (key == L"hole") {
        // Only the exact text true turns a flag on; any other value turns it off.
        draw.bHole = value == L"true";
    } else if (key == L"xtiled") {
        draw.bTiledX = value == L"true";
    } else if (key == L"ytiled") {
        draw.bTiledY = value == L"true";
    }
    // "hsl" and unknown keys change nothing here.
}

}  // namespace

void ParseImageDrawString(std::wstring_view text, TImageDraw& draw) {
    draw.sImageName = text;
    std::size_t pos = 0;
    const auto skipSpaces = [&] {
        while (pos < text.size() && IsSpace(text[pos])) {
            ++pos;
        }
    };
    while (pos < text.size()) {
        skipSpaces();
        const std::size_t keyStart = pos;
        while (pos < text.size() && text[pos] != L'=' && !IsSpace(text[pos])) {
            ++pos;
        }
        const std::wstring_view key = text.substr(keyStart, pos - keyStart);
        skipSpaces();
        if (pos >= text.size() || text[pos] != L'=') {
            return;
        }
        ++pos;
        skipSpaces();
        if (pos >= text.size() || text[pos] != L'\'') {
            return;
        }
        ++pos;
        const std::size_t close = text.find(L'\'', pos);
        if (close == std::wstring_view::npos) {
            return;  // an unterminated value is dropped, not read past the end
        }
        const std::wstring_view value = text.substr(pos, close - pos);
        // An empty value leaves the field as it was.
        if (!value.empty()) {
            ApplyImageKey(key, value, draw);
        }
        pos = close + 1;
        // A space must follow the closing quote directly, or parsing ends; further spaces are
        // skipped at the top of the loop.
        if (pos >= text.size() || text[pos] != L' ') {
            return;
        }
        ++pos;
    }
}

}  // namespace SkinUI
