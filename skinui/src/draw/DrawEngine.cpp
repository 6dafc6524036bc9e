/*
 * Paints the skin's primitives on a device context: flat and gradient fills, framed and rounded
 * rectangles, text and pictures. A picture's draw string is parsed once into its TImageDraw, which
 * then keeps the loaded image and its source rectangle in the picture's own pixels. Each later
 * paint only places the picture within the item and hands it to DrawImage, which clips to the
 * paint area and splits the picture into nine-grid cells and tiles. Text first has its %{n}
 * language tokens replaced, then is drawn on a transparent background with prefix handling off.
 */
#include "skinui/DrawEngine.h"

#include <algorithm>

#include "draw/NineGrid.h"
#include "draw/RenderClip.h"
#include "skinui/LogicalPixels.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

// Drops the alpha byte, for drawing calls that take no transparency.
ui::Color Rgb(std::uint32_t argb) {
    return ui::Color::fromArgb(argb).opaque();
}

void DrawCell(ui::DeviceContext& dc, const TImageData& image, const GridCell& cell, bool blend,
              ui::BlendFunction function) {
    if (blend) {
        dc.alphaBlend(cell.dest, image.bitmap, cell.source, function);
    } else if (cell.dest.size() == cell.source.size()) {
        dc.blit(cell.dest, image.bitmap, cell.source.topLeft());
    } else {
        dc.stretchBlit(cell.dest, image.bitmap, cell.source);
    }
}

}  // namespace

void CDrawEngine::DrawColor(ui::DeviceContext& dc, const ui::Rect& rc, std::uint32_t argb) {
    const std::uint32_t alpha = argb >> 24;
    // A zero alpha draws nothing; full alpha is a plain fill.
    if (alpha == 0 || rc.isEmpty()) {
        return;
    }
    if (alpha == 0xFF) {
        dc.fillRect(rc, Rgb(argb));
        return;
    }
    // The colour is premultiplied before it is blended: blending its raw
    // value would brighten what lies beneath.
    ui::Surface pixel(1, 1);
    pixel.setPixel(0, 0, ui::Premultiply(ui::Color::fromArgb(argb)));
    // alphaBlend stretches the single premultiplied pixel over all of rc.
    dc.alphaBlend(rc, pixel, ui::Rect{0, 0, 1, 1}, ui::BlendFunction{255, true});
}

void CDrawEngine::DrawGradient(ui::DeviceContext& dc, const ui::Rect& rc, std::uint32_t first,
                               std::uint32_t second, std::uint32_t third) {
    if (rc.isEmpty()) {
        return;
    }
    // A zero second colour means a flat fill, and a zero third colour means a two-stop gradient. A
    // stop of exactly zero is therefore read as absent.
    if (second == 0) {
        DrawColor(dc, rc, first);
    } else if (third == 0) {
        dc.fillVerticalGradient(rc, Rgb(first), Rgb(second));
    } else {
        dc.fillVerticalGradient(rc, Rgb(first), Rgb(second), Rgb(third));
    }
}

void CDrawEngine::DrawImage(ui::DeviceContext& dc, const TImageData& image,
                            const TDrawImageParams& params) {
    const ui::Rect picture{0, 0, image.width, image.height};
    // The source is clamped to the picture. Nothing is drawn for an empty result, an empty
    // destination, a destination outside the paint area, or a fade of 0.
    const ui::Rect source = params.rcSource.intersected(picture);
    if (source.isEmpty() || params.rcDest.isEmpty() || !params.rcDest.intersects(params.rcPaint) ||
        params.uFade == 0) {
        return;
    }
    CRenderClip clip(dc, params.rcPaint);
    // Blending is needed for per-pixel alpha or any partial fade. The blend function carries the
    // fade as constant alpha, plus whether source alpha is used.
    const bool blend = params.bAlpha || params.uFade < 255;
    const ui::BlendFunction function{params.uFade, params.bAlpha};
    const double displayScale = GetDisplayScale();
    // A picture rendered for another density is resampled smoothly; one made
    // for this density keeps its pixels.
    const bool otherDensity = image.scale != displayScale;
    // The earlier smoothing setting is restored on both return paths.
    const bool smoothBefore = dc.smoothScaling();
    dc.setSmoothScaling(otherDensity);
    const ui::Rect destCorners = ScaleRect(params.rcCorner, displayScale);
    // Corners are logical sizes, scaled by the display for the destination and by the picture's
    // scale for the source. For example, corner 4 with display 1.5 and a 2x picture gives 6
    // destination and 8 source pixels.
    const ui::Rect sourceCorners = ScaleRect(params.rcCorner, image.scale);
    const ui::Rect& c = params.rcCorner;
    const bool noCorners = c.left <= 0 && c.top <= 0 && c.right <= 0 && c.bottom <= 0;
    // With no corners, hole or tiling, the whole source is one cell.
    if (noCorners && !params.bHole && !params.bTiledX && !params.bTiledY) {
        DrawCell(dc, image, GridCell{params.rcDest, source, true}, blend, function);
        dc.setSmoothScaling(smoothBefore);
        return;
    }
    // sourcePerDest is the picture scale over the display scale; for example, 2 / 1.5 gives about
    // 1.33 source pixels per destination pixel.
    for (const GridCell& cell : NineGridCells(params.rcDest, source, destCorners, sourceCorners,
                                              image.scale / displayScale, params.bHole)) {
        // Cells wholly outside the paint area are skipped, and the clip trims the rest.
        if (!cell.dest.intersects(params.rcPaint)) {
            continue;
        }
        // Only the middle cell tiles; edges and corners stretch.
        if (cell.middle && (params.bTiledX || params.bTiledY)) {
            for (const GridCell& tile : TileCells(cell.dest, cell.source, params.bTiledX,
                                                  params.bTiledY, image.scale / displayScale)) {
                DrawCell(dc, image, tile, blend, function);
            }
        } else {
            DrawCell(dc, image, cell, blend, function);
        }
    }
    dc.setSmoothScaling(smoothBefore);
}

bool CDrawEngine::DrawImageString(ui::DeviceContext& dc, CWindowUIManager& manager,
                                  const ui::Rect& item, const ui::Rect& paint, TImageDraw& draw) {
    // The first call parses and loads. bLoaded is set regardless of the outcome, so an image that
    // is not found is not looked up again on each paint.
    if (!draw.bLoaded) {
        draw.bLoaded = true;
        ParseImageDrawString(draw.sDrawString, draw);
        if (!draw.sImageName.empty()) {
            const std::wstring_view type =
                draw.bResource ? std::wstring_view(draw.sResType) : std::wstring_view();
            draw.pImageInfo = manager.GetImageEx(draw.sImageName, type, draw.dwMask);
        }
        if (draw.pImageInfo) {
            ui::Rect& s = draw.rcSource;
            // An all-zero source means the whole picture. Any other source is written in 1x units,
            // so it is scaled to the picture's pixels; either way it is then capped at the
            // picture's width and height.
            if (s.left == 0 && s.top == 0 && s.right == 0 && s.bottom == 0) {
                s = ui::Rect{0, 0, draw.pImageInfo->width, draw.pImageInfo->height};
            } else {
                s = ScaleRect(s, draw.pImageInfo->scale);  // written for the 1x picture
            }
            s.right = std::min(s.right, draw.pImageInfo->width);
            s.bottom = std::min(s.bottom, draw.pImageInfo->height);
        }
    }
    // Returns false only when no image was found. A draw skipped because of its position still
    // returns true.
    if (!draw.pImageInfo) {
        return false;
    }
    ui::Rect dest = item;
    const ui::Rect& d = draw.rcDest;
    // A nonzero dest is an offset rectangle within the item, its right and bottom capped at the
    // item's. For example, item 10,10,110,40 with dest 5,5,50,20 gives 15,15,60,30.
    if (d.left != 0 || d.top != 0 || d.right != 0 || d.bottom != 0) {
        dest = ui::Rect{item.left + d.left, item.top + d.top,
                        std::min(item.right, item.left + d.right),
                        std::min(item.bottom, item.top + d.bottom)};
    }
    if (!dest.intersects(item) || !dest.intersects(paint)) {
        return true;
    }
    TDrawImageParams params;
    params.rcDest = dest;
    params.rcPaint = paint;
    params.rcSource = draw.rcSource;
    params.rcCorner = draw.rcCorner;
    // Per-pixel blending follows whether the loaded picture has alpha.
    params.bAlpha = draw.pImageInfo->hasAlpha;
    params.uFade = draw.uFade;
    params.bHole = draw.bHole;
    params.bTiledX = draw.bTiledX;
    params.bTiledY = draw.bTiledY;
    DrawImage(dc, *draw.pImageInfo, params);
    return true;
}

void CDrawEngine::DrawLine(ui::DeviceContext& dc, const ui::Rect& rc, int size, std::uint32_t argb,
                           int) {
    // The size only decides whether anything is drawn, and the style argument is ignored.
    if (size > 0) {
        dc.fillRect(rc, Rgb(argb));
    }
}

void CDrawEngine::DrawRect(ui::DeviceContext& dc, const ui::Rect& rc, int size, std::uint32_t argb,
                           int style) {
    // Style 0 selects an inside-frame pen; any other value is cast straight to a pen style.
    const ui::PenStyle pen =
        style == 0 ? ui::PenStyle::InsideFrame : static_cast<ui::PenStyle>(style);
    dc.drawRect(rc, ui::Pen{Rgb(argb), size, pen});
}

void CDrawEngine::DrawRoundRect(ui::DeviceContext& dc, const ui::Rect& rc, int size, int width,
                                int height, std::uint32_t argb, int style) {
    const ui::PenStyle pen =
        style == 0 ? ui::PenStyle::InsideFrame : static_cast<ui::PenStyle>(style);
    dc.drawRoundRect(rc, width, height, ui::Pen{Rgb(argb), size, pen});
}

// Replaces each %{digits} with the multi-language string for that number. Tokens that are
// malformed, too long or have no string stay as written.
std::wstring CDrawEngine::ReplaceLanguageTokens(std::wstring_view text) {
    std::wstring out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find(L"%{", pos);
        if (start == std::wstring_view::npos) {
            break;
        }
        std::size_t end = start + 2;
        while (end < text.size() && text[end] >= L'0' && text[end] <= L'9') {
            ++end;
        }
        const std::wstring* replacement = nullptr;
        // A valid token has at least one digit and a closing brace. It also has at most nine
        // digits, because end - start counts the two opening characters, which keeps stoi within
        // int range.
        if (end > start + 2 && end < text.size() && text[end] == L'}' && end - start <= 11) {
            replacement = CWindowUIManager::GetMultiLanguageString(
                std::stoi(std::wstring(text.substr(start + 2, end - start - 2))));
        }
        if (replacement != nullptr) {
            out.append(text.substr(pos, start - pos));
            out.append(*replacement);
            pos = end + 1;
        } else {
            // Only the %{ is copied before scanning resumes after it, so in %{%{1} the inner token
            // is still found.
            out.append(text.substr(pos, start + 2 - pos));
            pos = start + 2;
        }
    }
    // Appends the text after the last token, or the whole text when none was found.
    out.append(text.substr(pos));
    return out;
}

void CDrawEngine::DrawText(ui::DeviceContext& dc, CWindowUIManager& manager, ui::Rect rc,
                           std::wstring_view text, std::uint32_t argb, int font, unsigned style) {
    if (text.empty()) {
        return;
    }
    DrawTypedText(dc, manager, rc, ReplaceLanguageTokens(text), argb, font, style);
}

void CDrawEngine::DrawTypedText(ui::DeviceContext& dc, CWindowUIManager& manager, ui::Rect rc,
                                std::wstring_view text, std::uint32_t argb, int font,
                                unsigned style) {
    if (text.empty()) {
        return;
    }
    const TFontEntry& entry = manager.GetFontInfo(font);
    // The saved state restores the background mode when the function returns.
    platform::ui::SavedDeviceContext saved(dc);
    dc.setBackgroundMode(ui::BackgroundMode::Transparent);
    dc.drawText(text, rc, style | ui::kTextNoPrefix, entry.hFont, Rgb(argb));
}

}  // namespace SkinUI
