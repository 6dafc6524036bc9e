#pragma once
// Stateless drawing primitives on a device context: colour fills, the
// nine-grid picture, picture strings, text with language tokens, borders.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/DeviceContext.h"
#include "skinui/ImageDraw.h"

namespace SkinUI {

class CWindowUIManager;

struct TDrawImageParams {
    platform::ui::Rect rcDest;
    platform::ui::Rect rcPaint;
    platform::ui::Rect rcSource;
    platform::ui::Rect rcCorner;
    bool bAlpha = false;
    std::uint8_t uFade = 255;
    bool bHole = false;
    bool bTiledX = false;
    bool bTiledY = false;
};

class CDrawEngine {
public:
    static void DrawColor(platform::ui::DeviceContext& dc, const platform::ui::Rect& rc,
                          std::uint32_t argb);
    // One colour, or a vertical gradient over two or three colours.
    static void DrawGradient(platform::ui::DeviceContext& dc, const platform::ui::Rect& rc,
                             std::uint32_t first, std::uint32_t second, std::uint32_t third);
    static void DrawImage(platform::ui::DeviceContext& dc, const TImageData& image,
                          const TDrawImageParams& params);
    // Loads the picture string on first use; false when it names no picture.
    static bool DrawImageString(platform::ui::DeviceContext& dc, CWindowUIManager& manager,
                                const platform::ui::Rect& item, const platform::ui::Rect& paint,
                                TImageDraw& draw);
    static void DrawLine(platform::ui::DeviceContext& dc, const platform::ui::Rect& rc, int size,
                         std::uint32_t argb, int style = 0);
    static void DrawRect(platform::ui::DeviceContext& dc, const platform::ui::Rect& rc, int size,
                         std::uint32_t argb, int style = 0);
    static void DrawRoundRect(platform::ui::DeviceContext& dc, const platform::ui::Rect& rc,
                              int size, int width, int height, std::uint32_t argb, int style = 0);
    static void DrawText(platform::ui::DeviceContext& dc, CWindowUIManager& manager,
                         platform::ui::Rect rc, std::wstring_view text, std::uint32_t argb,
                         int font, unsigned style);
    // The text as typed, without language tokens (what a person entered).
    static void DrawTypedText(platform::ui::DeviceContext& dc, CWindowUIManager& manager,
                              platform::ui::Rect rc, std::wstring_view text, std::uint32_t argb,
                              int font, unsigned style);
    // The text with every %{id} replaced by language string id, when known.
    static std::wstring ReplaceLanguageTokens(std::wstring_view text);
};

}  // namespace SkinUI
