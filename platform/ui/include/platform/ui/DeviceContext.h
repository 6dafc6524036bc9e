#pragma once
// Drawing on a Surface through cairo: fills, gradients, blits, alpha
// blending, lines and frames, text. Every function takes the rectangle it
// draws into, in the context's logical coordinates; everything is clipped to
// the surface, to the context's base clip (for a window: the area being
// painted) and to the clip the caller sets. No antialiasing except for text,
// so edges land on whole pixels.
// A context is used by one thread and must not outlive its surface.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Region.h"
#include "platform/ui/Surface.h"

namespace platform::ui {

enum class PenStyle {
    Solid = 0,
    Dash = 1,
    Dot = 2,
    DashDot = 3,
    DashDotDot = 4,
    Null = 5,
    InsideFrame = 6
};

struct Pen {
    Color color = Color::rgb(0, 0, 0);
    int width = 1;
    PenStyle style = PenStyle::Solid;
};

// A solid colour, or a picture repeated from the surface origin.
class Brush {
public:
    static Brush solid(Color color);
    static Brush pattern(Surface picture);
    bool isPattern() const { return picture_ != nullptr; }
    Color color() const { return color_; }
    const Surface* picture() const { return picture_.get(); }

private:
    Color color_;
    std::shared_ptr<Surface> picture_;
};

struct BlendFunction {
    std::uint8_t constantAlpha = 255;
    bool perPixelAlpha = true;  // the source's own alpha counts (premultiplied)
};

enum class BackgroundMode { Transparent = 1, Opaque = 2 };

struct DeviceContextState;

class DeviceContext {
public:
    // A memory context drawing on `target`.
    explicit DeviceContext(Surface& target);
    // A context for part of a surface: logical (0,0) is `origin` of the
    // surface, and drawing never leaves `baseClip` (surface coordinates).
    DeviceContext(Surface& target, Point origin, const Region& baseClip);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Surface& surface();
    const Surface& surface() const;
    Point origin() const;

    // Clipping, in logical coordinates. A null region removes the caller's clip.
    void setClipRegion(const Region* region);
    void intersectClipRect(const Rect& rect);
    void excludeClipRect(const Rect& rect);
    // The area drawing can currently reach, in logical coordinates.
    Region clipRegion() const;
    Rect clipBox() const;
    // Saves clip and text state; restore(id) returns to it (and drops later saves).
    int save();
    void restore(int id);

    // Text state used by drawText when no font or colour is passed.
    void setTextColor(Color color);
    Color textColor() const;
    void setBackgroundMode(BackgroundMode mode);
    BackgroundMode backgroundMode() const;
    void setBackgroundColor(Color color);
    Color backgroundColor() const;
    void selectFont(const Font& font);
    const Font& font() const;

    // Fills with an opaque colour (the alpha byte is ignored).
    void fillRect(const Rect& rect, Color color);
    void fillRect(const Rect& rect, const Brush& brush);
    void fillRegion(const Region& region, Color color);
    // Writes the exact premultiplied pixel value, alpha included.
    void fillRectRaw(const Rect& rect, std::uint32_t premultipliedArgb);
    // Vertical gradient: the first row has `top`, the last row `bottom`
    // exactly, rows between are interpolated (opaque).
    void fillVerticalGradient(const Rect& rect, Color top, Color bottom);
    // Upper half from `top` to `middle`, lower half from `middle` to `bottom`.
    void fillVerticalGradient(const Rect& rect, Color top, Color middle, Color bottom);

    // Copies pixels (alpha included) from `source` at `sourceOrigin`.
    void blit(const Rect& dest, const Surface& source, Point sourceOrigin);
    void blit(const Rect& dest, const DeviceContext& source, Point sourceOrigin);
    // Scaling in stretchBlit and alphaBlend samples the nearest pixel, or with
    // smooth scaling on, filters (cairo's good filter): a picture drawn at
    // another density than it was rendered for stays smooth.
    void setSmoothScaling(bool smooth);
    bool smoothScaling() const;
    // Scaling copy (see setSmoothScaling).
    void stretchBlit(const Rect& dest, const Surface& source, const Rect& sourceRect);
    void stretchBlit(const Rect& dest, const DeviceContext& source, const Rect& sourceRect);
    // Source-over blending, scaled when the sizes differ: each colour channel
    // becomes src*ca/255 + dst*(1 - srcAlpha*ca/255/255), with ca the constant
    // alpha; without per-pixel alpha the source counts as opaque.
    void alphaBlend(const Rect& dest, const Surface& source, const Rect& sourceRect,
                    BlendFunction blend);
    void alphaBlend(const Rect& dest, const DeviceContext& source, const Rect& sourceRect,
                    BlendFunction blend);
    // Copies every source pixel whose colour is not `transparent` (opaque),
    // scaled when the sizes differ.
    void transparentBlit(const Rect& dest, const Surface& source, const Rect& sourceRect,
                         Color transparent);

    // A line from `from` to `to`, the end pixel excluded.
    void drawLine(Point from, Point to, const Pen& pen);
    // Outline inside the rectangle (the pen never reaches past its edges);
    // a fill brush paints the inside first when given.
    void drawRect(const Rect& rect, const Pen& pen, const std::optional<Color>& fill = {});
    void drawRoundRect(const Rect& rect, int ellipseWidth, int ellipseHeight, const Pen& pen,
                       const std::optional<Color>& fill = {});
    // An anti-aliased outline `width` pixels wide inside `rect` (right and
    // bottom exclusive), its corners quarter ellipses of the given size: a
    // drawn edge that sits beside smooth pictures without stair steps.
    void strokeSmoothRoundRect(const Rect& rect, Size ellipse, int width, Color color);

    // Draws (or with kTextCalcRect measures) text in `rect` with the flags.
    // Returns the height of the text; with kTextCalcRect `rect` becomes the
    // area the text needs (left and top kept).
    int drawText(std::wstring_view text, Rect& rect, unsigned flags);
    int drawText(std::wstring_view text, Rect& rect, unsigned flags, const Font& font, Color color);
    Size textExtent(std::wstring_view text) const;
    TextMetrics textMetrics() const;

    DeviceContextState& state() { return *state_; }

private:
    std::unique_ptr<DeviceContextState> state_;
};

}  // namespace platform::ui
