#pragma once
// A font by face name, character height in pixels and style, drawn through
// pango and fontconfig. Faces that are not installed fall back to an
// installed face with the same script; the Chinese faces of Windows skins
// ("微软雅黑", "宋体", ...) fall back to an installed CJK face.
// Fonts are shared values: copies refer to the same face. Use them from the
// thread that draws with them.

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace platform::ui {

struct FontAttributes {
    std::wstring face = L"微软雅黑";
    int pixelHeight = 12;  // character height (em size) in pixels
    bool bold = false;
    bool underline = false;
    bool italic = false;
};

struct TextMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageCharWidth = 0;
    int maxCharWidth = 0;
};

struct FontData;

class Font {
public:
    Font();  // the default user-interface font: FontAttributes{}
    explicit Font(const FontAttributes& attributes);

    const FontAttributes& attributes() const;
    TextMetrics metrics() const;
    // Width and height of one line of text, as drawing it would take.
    Size measure(std::wstring_view text) const;

    const FontData& data() const { return *data_; }
    friend bool operator==(const Font& a, const Font& b) { return a.data_ == b.data_; }

private:
    std::shared_ptr<const FontData> data_;
};

// Text drawing flags.
inline constexpr unsigned kTextTop = 0x0000;
inline constexpr unsigned kTextLeft = 0x0000;
inline constexpr unsigned kTextCenter = 0x0001;
inline constexpr unsigned kTextRight = 0x0002;
inline constexpr unsigned kTextVCenter = 0x0004;
inline constexpr unsigned kTextBottom = 0x0008;
inline constexpr unsigned kTextWordBreak = 0x0010;
inline constexpr unsigned kTextSingleLine = 0x0020;
inline constexpr unsigned kTextExpandTabs = 0x0040;
inline constexpr unsigned kTextNoClip = 0x0100;
inline constexpr unsigned kTextCalcRect = 0x0400;  // measure only
inline constexpr unsigned kTextNoPrefix = 0x0800;  // '&' is a plain character
inline constexpr unsigned kTextEndEllipsis = 0x8000;

}  // namespace platform::ui
