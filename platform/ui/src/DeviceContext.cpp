/*
 * Draws into a Surface's pixel memory through a cairo context that wraps that memory without
 * copying it, and keeps drawing state (origin, clip, text and background colours, background mode,
 * font) in a private DeviceContextState. Callers use logical coordinates: the cairo matrix adds
 * the origin and flips rows for bottom-up surfaces, and the effective clip is the base clip
 * intersected with the user clip, stored in surface coordinates. Opaque solid fills skip cairo and
 * write pixel words straight into the surface. Patterns, blits, blends, styled lines, smooth
 * strokes and text go through cairo. save and restore keep a stack of clip, colours, mode and
 * font.
 */
#include "platform/ui/DeviceContext.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

#include "TextEngine.h"

namespace platform::ui {

namespace {

// A cairo view of a surface's memory (no copy). With `ignoreAlpha` the alpha
// byte is not read: every pixel counts as opaque.
cairo_surface_t* CairoView(const Surface& surface, bool ignoreAlpha) {
    // cairo_image_surface_create_for_data takes a mutable pointer. Source surfaces get a view too,
    // but SourcePattern only uses it as a pattern to read from.
    auto* data = const_cast<unsigned char*>(surface.bits());
    return cairo_image_surface_create_for_data(
        data, ignoreAlpha ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, surface.width(),
        surface.height(), surface.stride());
}

// Maps logical rows of a surface to its memory rows.
cairo_matrix_t RowOrderMatrix(const Surface& surface) {
    cairo_matrix_t m;
    if (surface.rowOrder() == RowOrder::BottomUp) {
        // Bottom-up memory row = height - y. With height 100, logical row 0 (y from 0 to 1) maps
        // to 100..99, which is the last memory row.
        cairo_matrix_init(&m, 1, 0, 0, -1, 0, surface.height());
    } else {
        cairo_matrix_init_identity(&m);
    }
    return m;
}

double Channel(std::uint8_t v) {
    // Maps a 0..255 channel to cairo's 0..1 range: 255 gives 1.0 and 128 gives about 0.502.
    return v / 255.0;
}

// A source pattern over `source` such that user point (x, y) samples logical
// source point (x*sx + x0, y*sy + y0); sampled by nearest pixel unless
// `smooth` asks for cairo's good filter.
cairo_pattern_t* SourcePattern(const Surface& source, bool ignoreAlpha, double sx, double x0,
                               double sy, double y0, bool smooth = false) {
    cairo_surface_t* view = CairoView(source, ignoreAlpha);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(view);
    // The pattern keeps its own reference to the surface, so this only drops the local reference.
    cairo_surface_destroy(view);
    cairo_matrix_t toLogical;
    // cairo_matrix_multiply applies toLogical first and then toMemory. Example: a 10-wide source
    // stretched onto a destination from x = 10 to x = 30 gives sx = 0.5 and x0 = -5, so user x 10
    // samples source x 0 and user x 30 samples source x 10.
    cairo_matrix_init(&toLogical, sx, 0, 0, sy, x0, y0);
    cairo_matrix_t toMemory = RowOrderMatrix(source);
    cairo_matrix_t full;
    cairo_matrix_multiply(&full, &toLogical, &toMemory);
    cairo_pattern_set_matrix(pattern, &full);
    cairo_pattern_set_filter(pattern, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // PAD repeats the edge pixels outside the source. The blits also limit what they fill to the
    // part the source covers.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

Rect ClampToSurface(const Rect& r, const Surface& s) {
    return r.intersected(Rect{0, 0, s.width(), s.height()});
}

constexpr double kQuarterTurn = 1.5707963267948966;

// A quarter of the ellipse with radii (rx, ry) around (cx, cy), from angle
// a0 to a1, added to the path; a corner without rounding is its point.
void CornerArc(cairo_t* cr, double cx, double cy, double rx, double ry, double a0, double a1) {
    // With a zero or negative radius the corner is a plain point. cairo_line_to with no current
    // point acts as a move_to, so this also works as the first corner of a new path.
    if (rx <= 0 || ry <= 0) {
        cairo_line_to(cr, cx, cy);
        return;
    }
    cairo_save(cr);
    // The scale turns the unit circle into the ellipse. cairo stores path points in device space,
    // so restoring the matrix afterwards leaves the arc unchanged.
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
}

}  // namespace

// Everything a DeviceContext carries between calls. The clip fields must be rebuilt through
// applyClip whenever origin, baseClip or userClip change.
struct DeviceContextState {
    Surface* surface = nullptr;
    cairo_surface_t* view = nullptr;
    cairo_t* cr = nullptr;
    // Surface position of logical (0, 0).
    Point origin;
    Region baseClip;                 // surface coordinates
    // No value means no user clip, so drawing is limited only by baseClip.
    std::optional<Region> userClip;  // logical coordinates
    Region effective;                // surface coordinates
    Color textColor = Color::rgb(0, 0, 0);
    Color backgroundColor = Color::rgb(255, 255, 255);
    BackgroundMode backgroundMode = BackgroundMode::Transparent;
    Font font;
    bool smoothScaling = false;

    // What save() records. The origin, the base clip and smoothScaling are not part of it.
    struct Saved {
        std::optional<Region> userClip;
        Color textColor;
        Color backgroundColor;
        BackgroundMode backgroundMode;
        Font font;
    };
    std::vector<Saved> saved;

    // cairo_matrix_translate applies the origin before the row flip, so a logical point is first
    // moved into surface space and then mapped to a memory row.
    void setLogicalMatrix() {
        cairo_matrix_t m = RowOrderMatrix(*surface);
        cairo_matrix_translate(&m, origin.x, origin.y);
        cairo_set_matrix(cr, &m);
    }

    // Rebuilds the effective region and the cairo clip from baseClip, userClip and origin.
    void applyClip() {
        effective = baseClip;
        if (userClip) {
            Region user = *userClip;
            user.offset(origin.x, origin.y);
            effective.intersect(user);
        }
        // cairo_clip only narrows the clip that is already set, so the old clip is cleared first.
        cairo_reset_clip(cr);
        // effective is in surface coordinates, so the rectangles are built with no matrix and
        // bottom-up rows are flipped by hand. With height 100, surface rows 0..10 become memory
        // rows 90..100.
        cairo_identity_matrix(cr);
        // Clears any path left behind so it does not become part of the clip.
        cairo_new_path(cr);
        const int h = surface->height();
        for (const Rect& r : effective.rects()) {
            int top = surface->rowOrder() == RowOrder::BottomUp ? h - r.bottom : r.top;
            cairo_rectangle(cr, r.left, top, r.width(), r.height());
        }
        // An empty effective region gives an empty path, and then nothing can be drawn.
        cairo_clip(cr);
        // Restores the logical matrix that every later cairo drawing call relies on.
        setLogicalMatrix();
    }

    // The part of a logical rectangle drawing can reach, in surface coordinates.
    Region reachable(const Rect& logical) const {
        // Moves the rectangle into surface coordinates and keeps only the part inside the
        // effective clip.
        Region r = Region::fromRect(logical.offsetBy(origin.x, origin.y));
        r.intersect(effective);
        return r;
    }

    // Writes the 32-bit value as it is, with no blending. The flush lets pending cairo drawing
    // reach memory first, and mark_dirty afterwards tells cairo the memory changed under it.
    void writePixels(const Rect& logical, std::uint32_t value) {
        cairo_surface_flush(view);
        for (const Rect& r : reachable(logical).rects()) {
            for (int y = r.top; y < r.bottom; ++y) {
                std::uint32_t* row = surface->row(y);
                std::fill(row + r.left, row + r.right, value);
            }
        }
        cairo_surface_mark_dirty(view);
    }

    void fillOpaque(const Rect& rect, Color color) {
        if (rect.isEmpty()) {
            return;
        }
        // Used for solid fills and solid pen lines; an empty rectangle writes nothing.
        writePixels(rect, color.opaque().argb);
    }
};

// Origin at zero and the whole surface as the base clip.
DeviceContext::DeviceContext(Surface& target)
    : DeviceContext(target, Point{0, 0},
                    Region::fromRect(Rect{0, 0, target.width(), target.height()})) {}

DeviceContext::DeviceContext(Surface& target, Point origin, const Region& baseClip)
    : state_(std::make_unique<DeviceContextState>()) {
    auto& s = *state_;
    s.surface = &target;
    s.view = CairoView(target, false);
    s.cr = cairo_create(s.view);
    // No antialiasing, so edges land on whole pixels. strokeSmoothRoundRect turns it on only
    // inside its own save/restore.
    cairo_set_antialias(s.cr, CAIRO_ANTIALIAS_NONE);
    s.origin = origin;
    s.baseClip = baseClip;
    // Trimming the base clip to the surface bounds keeps every effective rectangle, and so every
    // writePixels row and column, inside the surface.
    s.baseClip.intersect(Region::fromRect(Rect{0, 0, target.width(), target.height()}));
    s.applyClip();
}

DeviceContext::~DeviceContext() {
    // The context is destroyed before the view, and finishing the view completes cairo's work on
    // the memory. The target Surface must outlive this object.
    cairo_destroy(state_->cr);
    cairo_surface_finish(state_->view);
    cairo_surface_destroy(state_->view);
}

Surface& DeviceContext::surface() {
    return *state_->surface;
}
const Surface& DeviceContext::surface() const {
    return *state_->surface;
}
Point DeviceContext::origin() const {
    return state_->origin;
}

// The region is in logical coordinates; null removes the user clip and leaves only the base clip.
void DeviceContext::setClipRegion(const Region* region) {
    if (region == nullptr) {
        state_->userClip.reset();
    } else {
        state_->userClip = *region;
    }
    state_->applyClip();
}

void DeviceContext::intersectClipRect(const Rect& rect) {
    // Starts from the clip in effect now, which already includes the base clip. The result becomes
    // the new user clip, so setClipRegion(nullptr) can still widen it back to the base clip.
    Region clip = clipRegion();
    clip.intersect(Region::fromRect(rect));
    state_->userClip = std::move(clip);
    state_->applyClip();
}

void DeviceContext::excludeClipRect(const Rect& rect) {
    Region clip = clipRegion();
    clip.subtract(Region::fromRect(rect));
    state_->userClip = std::move(clip);
    state_->applyClip();
}

Region DeviceContext::clipRegion() const {
    // Converts the surface-space clip back to logical coordinates by removing the origin.
    Region r = state_->effective;
    r.offset(-state_->origin.x, -state_->origin.y);
    return r;
}

Rect DeviceContext::clipBox() const {
    return clipRegion().bounds();
}

int DeviceContext::save() {
    auto& s = *state_;
    // The id returned is the stack depth after the push, so the first save returns 1.
    s.saved.push_back({s.userClip, s.textColor, s.backgroundColor, s.backgroundMode, s.font});
    return static_cast<int>(s.saved.size());
}

void DeviceContext::restore(int id) {
    auto& s = *state_;
    // Ids that are zero, negative or beyond the stack are ignored.
    if (id <= 0 || id > static_cast<int>(s.saved.size())) {
        return;
    }
    // Copied before the resize below destroys the entry. Restoring an id also drops every entry
    // pushed after it, so restore(1) empties the stack.
    auto entry = s.saved[static_cast<size_t>(id - 1)];
    s.saved.resize(static_cast<size_t>(id - 1));
    s.userClip = entry.userClip;
    s.textColor = entry.textColor;
    s.backgroundColor = entry.backgroundColor;
    s.backgroundMode = entry.backgroundMode;
    s.font = entry.font;
    s.applyClip();
}

void DeviceContext::setTextColor(Color color) {
    state_->textColor = color;
}
Color DeviceContext::textColor() const {
    return state_->textColor;
}
void DeviceContext::setBackgroundMode(BackgroundMode mode) {
    state_->backgroundMode = mode;
}
BackgroundMode DeviceContext::backgroundMode() const {
    return state_->backgroundMode;
}
void DeviceContext::setBackgroundColor(Color color) {
    state_->backgroundColor = color;
}
Color DeviceContext::backgroundColor() const {
    return state_->backgroundColor;
}
void DeviceContext::selectFont(const Font& font) {
    state_->font = font;
}
const Font& DeviceContext::font() const {
    return state_->font;
}

void DeviceContext::fillRect(const Rect& rect, Color color) {
    state_->fillOpaque(rect, color);
}

void DeviceContext::fillRect(const Rect& rect, const Brush& brush) {
    // A solid brush becomes an opaque fill that skips cairo.
    if (!brush.isPattern()) {
        fillRect(rect, brush.color());
        return;
    }
    const Surface& picture = *brush.picture();
    if (picture.isEmpty() || rect.isEmpty()) {
        return;
    }
    cairo_t* cr = state_->cr;
    cairo_save(cr);
    cairo_pattern_t* pattern = SourcePattern(picture, false, 1, 0, 1, 0);
    // REPEAT replaces the PAD set by SourcePattern. Tiles line up with logical (0, 0), so
    // neighbouring fills continue one pattern.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // SOURCE replaces the pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

void DeviceContext::fillRegion(const Region& region, Color color) {
    // Each rectangle is clipped and filled separately through the opaque path.
    for (const Rect& r : region.rects()) {
        fillRect(r, color);
    }
}

// The caller supplies the final premultiplied pixel word. It lands only on reachable pixels.
void DeviceContext::fillRectRaw(const Rect& rect, std::uint32_t premultipliedArgb) {
    state_->writePixels(rect, premultipliedArgb);
}

void DeviceContext::fillVerticalGradient(const Rect& rect, Color top, Color bottom) {
    if (rect.isEmpty()) {
        return;
    }
    const int h = rect.height();
    // A one-pixel-wide column of h rows that stretchBlit then widens to the rectangle.
    Surface column(1, h);
    for (int i = 0; i < h; ++i) {
        auto mix = [&](std::uint8_t a, std::uint8_t b) -> std::uint32_t {
            // A single row gets the top colour, which also avoids dividing by zero.
            if (h == 1) {
                return a;
            }
            int d = h - 1;
            // Linear interpolation rounded to nearest. For h = 3 and red from 0 to 255: d = 2, so
            // rows get 0, (255 + 1) / 2 = 128, and (510 + 1) / 2 = 255.
            return static_cast<std::uint32_t>((a * (d - i) + b * i + d / 2) / d);
        };
        column.setPixel(0, i,
                        0xFF000000u | (mix(top.red(), bottom.red()) << 16) |
                            (mix(top.green(), bottom.green()) << 8) |
                            mix(top.blue(), bottom.blue()));
    }
    // With smooth scaling off, sampling is nearest, so each row repeats its column pixel across
    // the width.
    stretchBlit(rect, column, Rect{0, 0, 1, h});
}

void DeviceContext::fillVerticalGradient(const Rect& rect, Color top, Color middle, Color bottom) {
    // Height 5 gives half = 2: top to middle over the first 2 rows, then middle to bottom over the
    // last 3 rows.
    const int half = rect.height() / 2;
    fillVerticalGradient(Rect{rect.left, rect.top, rect.right, rect.top + half}, top, middle);
    fillVerticalGradient(Rect{rect.left, rect.top + half, rect.right, rect.bottom}, middle, bottom);
}

void DeviceContext::blit(const Rect& dest, const Surface& source, Point sourceOrigin) {
    // Unscaled copy: the source rectangle has the same size as the destination.
    stretchBlit(dest, source,
                Rect::fromSize(sourceOrigin.x, sourceOrigin.y, dest.width(), dest.height()));
}

void DeviceContext::blit(const Rect& dest, const DeviceContext& source, Point sourceOrigin) {
    Point o = source.origin();
    // Adds the source context's origin to reach its surface coordinates. The source context's clip
    // plays no part.
    blit(dest, source.surface(), Point{sourceOrigin.x + o.x, sourceOrigin.y + o.y});
}

void DeviceContext::setSmoothScaling(bool smooth) {
    state_->smoothScaling = smooth;
}

bool DeviceContext::smoothScaling() const {
    return state_->smoothScaling;
}

void DeviceContext::stretchBlit(const Rect& dest, const Surface& source, const Rect& sourceRect) {
    // Empty rectangles or an empty source leave the destination untouched.
    if (dest.isEmpty() || sourceRect.isEmpty() || source.isEmpty()) {
        return;
    }
    cairo_t* cr = state_->cr;
    // Source pixels per destination pixel on each axis. The offsets make dest.left sample
    // sourceRect.left.
    double sx = double(sourceRect.width()) / dest.width();
    double sy = double(sourceRect.height()) / dest.height();
    cairo_pattern_t* pattern =
        SourcePattern(source, false, sx, sourceRect.left - dest.left * sx, sy,
                      sourceRect.top - dest.top * sy, state_->smoothScaling);
    cairo_save(cr);
    // SOURCE copies the pixels, alpha included, instead of blending.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Pixels the source does not have stay as they are.
    Rect covered = dest;
    Rect inside = ClampToSurface(sourceRect, source);
    if (inside != sourceRect) {
        // Shrinks the destination by the part of sourceRect outside the source. Example:
        // sourceRect.left = -4, source width 20 onto destination width 40 gives sx = 0.5, so
        // covered.left = dest.left + 8.
        covered = Rect{dest.left + int((inside.left - sourceRect.left) / sx),
                       dest.top + int((inside.top - sourceRect.top) / sy),
                       dest.right - int((sourceRect.right - inside.right) / sx),
                       dest.bottom - int((sourceRect.bottom - inside.bottom) / sy)};
    }
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, covered.left, covered.top, covered.width(), covered.height());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

void DeviceContext::stretchBlit(const Rect& dest, const DeviceContext& source,
                                const Rect& sourceRect) {
    Point o = source.origin();
    stretchBlit(dest, source.surface(), sourceRect.offsetBy(o.x, o.y));
}

void DeviceContext::alphaBlend(const Rect& dest, const Surface& source, const Rect& sourceRect,
                               BlendFunction blend) {
    // A constant alpha of zero would change nothing, so it returns early.
    if (dest.isEmpty() || sourceRect.isEmpty() || source.isEmpty() || blend.constantAlpha == 0) {
        return;
    }
    Rect inside = ClampToSurface(sourceRect, source);
    if (inside.isEmpty()) {
        return;
    }
    cairo_t* cr = state_->cr;
    double sx = double(sourceRect.width()) / dest.width();
    double sy = double(sourceRect.height()) / dest.height();
    cairo_pattern_t* pattern =
        SourcePattern(source, !blend.perPixelAlpha, sx, sourceRect.left - dest.left * sx, sy,
                      sourceRect.top - dest.top * sy, state_->smoothScaling);
    // Same shrinking as in stretchBlit, so destination pixels the source does not cover stay as
    // they are.
    Rect covered{dest.left + int((inside.left - sourceRect.left) / sx),
                 dest.top + int((inside.top - sourceRect.top) / sy),
                 dest.right - int((sourceRect.right - inside.right) / sx),
                 dest.bottom - int((sourceRect.bottom - inside.bottom) / sy)};
    cairo_save(cr);
    // OVER blends the premultiplied source over the destination.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_rectangle(cr, covered.left, covered.top, covered.width(), covered.height());
    // cairo_paint covers the whole clip, so the covered rectangle is added to the clip rather than
    // filled as a path.
    cairo_clip(cr);
    cairo_set_source(cr, pattern);
    if (blend.constantAlpha == 255) {
        cairo_paint(cr);
    } else {
        // Scales the source by the constant alpha: 128 gives about 0.502.
        cairo_paint_with_alpha(cr, blend.constantAlpha / 255.0);
    }
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

void DeviceContext::alphaBlend(const Rect& dest, const DeviceContext& source,
                               const Rect& sourceRect, BlendFunction blend) {
    Point o = source.origin();
    alphaBlend(dest, source.surface(), sourceRect.offsetBy(o.x, o.y), blend);
}

void DeviceContext::transparentBlit(const Rect& dest, const Surface& source, const Rect& sourceRect,
                                    Color transparent) {
    Rect inside = ClampToSurface(sourceRect, source);
    if (inside.isEmpty() || dest.isEmpty()) {
        return;
    }
    // Holds sourceRect at its own size; only the pixels inside the source are written.
    Surface keyed(sourceRect.width(), sourceRect.height());
    // Only RGB is compared, so source alpha never affects the match.
    const std::uint32_t key = transparent.argb & 0x00FFFFFFu;
    for (int y = inside.top; y < inside.bottom; ++y) {
        const std::uint32_t* in = source.row(y);
        std::uint32_t* out = keyed.row(y - sourceRect.top);
        for (int x = inside.left; x < inside.right; ++x) {
            std::uint32_t rgb = in[x] & 0x00FFFFFFu;
            // A matching pixel becomes 0, fully transparent in premultiplied form. Any other pixel
            // gets full alpha.
            out[x - sourceRect.left] = rgb == key ? 0 : (rgb | 0xFF000000u);
        }
    }
    // Per-pixel alpha with full constant alpha: keyed pixels vanish and the rest are copied.
    alphaBlend(dest, keyed, Rect{0, 0, keyed.width(), keyed.height()}, BlendFunction{255, true});
}

void DeviceContext::drawLine(Point from, Point to, const Pen& pen) {
    // A Null pen or a width of zero or less draws nothing.
    if (pen.style == PenStyle::Null || pen.width <= 0) {
        return;
    }
    const int w = std::max(pen.width, 1);
    const bool solid = pen.style == PenStyle::Solid || pen.style == PenStyle::InsideFrame;
    if (solid && from.y == to.y) {
        // The `to` end is excluded: from x 2 to 6 fills 2..5, and from 6 to 2 fills 3..6. Equal
        // endpoints give an empty rectangle and draw nothing.
        int x0 = from.x <= to.x ? from.x : to.x + 1;
        int x1 = from.x <= to.x ? to.x : from.x + 1;
        // Thickness is centred on the line: w = 3 fills rows y - 1 to y + 1, and w = 2 fills rows
        // y and y + 1.
        int top = from.y - (w - 1) / 2;
        state_->fillOpaque(Rect{x0, top, x1, top + w}, pen.color);
        return;
    }
    if (solid && from.x == to.x) {
        int y0 = from.y <= to.y ? from.y : to.y + 1;
        int y1 = from.y <= to.y ? to.y : from.y + 1;
        int left = from.x - (w - 1) / 2;
        state_->fillOpaque(Rect{left, y0, left + w, y1}, pen.color);
        return;
    }
    cairo_t* cr = state_->cr;
    cairo_save(cr);
    // SOURCE replaces the pixels under the stroke with the opaque pen colour.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, Channel(pen.color.red()), Channel(pen.color.green()),
                         Channel(pen.color.blue()));
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // Dash lengths scale with the width: a width-2 Dash pen draws 6 on and 2 off.
    double d = w;
    switch (pen.style) {
        case PenStyle::Dash: {
            double dashes[] = {3 * d, d};
            cairo_set_dash(cr, dashes, 2, 0);
            break;
        }
        case PenStyle::Dot: {
            double dashes[] = {d, d};
            cairo_set_dash(cr, dashes, 2, 0);
            break;
        }
        case PenStyle::DashDot: {
            double dashes[] = {3 * d, d, d, d};
            cairo_set_dash(cr, dashes, 4, 0);
            break;
        }
        case PenStyle::DashDotDot: {
            double dashes[] = {3 * d, d, d, d, d, d};
            cairo_set_dash(cr, dashes, 6, 0);
            break;
        }
        // Solid and InsideFrame lines that reach this point are diagonal and are drawn with no
        // dash.
        default:
            break;
    }
    // With an odd width, the half-pixel shift puts the stroke on pixel centres, so it covers whole
    // pixels.
    double offset = (w % 2 == 1) ? 0.5 : 0.0;
    cairo_move_to(cr, from.x + offset, from.y + offset);
    cairo_line_to(cr, to.x + offset, to.y + offset);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DeviceContext::drawRect(const Rect& rect, const Pen& pen, const std::optional<Color>& fill) {
    if (rect.isEmpty()) {
        return;
    }
    // A Null pen gives a border width of 0, so any fill covers the whole rectangle.
    const int w = pen.style == PenStyle::Null ? 0 : std::max(pen.width, 1);
    if (fill) {
        // The fill covers only the interior inside the border.
        fillRect(rect.inflatedBy(-w, -w), *fill);
    }
    if (w == 0) {
        return;
    }
    if (pen.style == PenStyle::Solid || pen.style == PenStyle::InsideFrame) {
        const Rect& r = rect;
        // Limits each border band to half the size, rounded up. Height 3 with w = 5 gives bw = 2:
        // the top and bottom bands share the middle row and the side bands are empty.
        int bw = std::min(w, (r.height() + 1) / 2);
        int lw = std::min(w, (r.width() + 1) / 2);
        state_->fillOpaque(Rect{r.left, r.top, r.right, r.top + bw}, pen.color);
        state_->fillOpaque(Rect{r.left, r.bottom - bw, r.right, r.bottom}, pen.color);
        // The side bands run between the top and bottom bands, so corner pixels are written once.
        state_->fillOpaque(Rect{r.left, r.top + bw, r.left + lw, r.bottom - bw}, pen.color);
        state_->fillOpaque(Rect{r.right - lw, r.top + bw, r.right, r.bottom - bw}, pen.color);
        return;
    }
    Pen line = pen;
    // Other styles trace four lines through the outermost pixels, right - 1 and bottom - 1
    // included.
    drawLine({rect.left, rect.top}, {rect.right - 1, rect.top}, line);
    drawLine({rect.right - 1, rect.top}, {rect.right - 1, rect.bottom - 1}, line);
    drawLine({rect.right - 1, rect.bottom - 1}, {rect.left, rect.bottom - 1}, line);
    drawLine({rect.left, rect.bottom - 1}, {rect.left, rect.top}, line);
}

void DeviceContext::drawRoundRect(const Rect& rect, int ellipseWidth, int ellipseHeight,
                                  const Pen& pen, const std::optional<Color>& fill) {
    if (rect.isEmpty()) {
        return;
    }
    const int w = pen.style == PenStyle::Null ? 0 : std::max(pen.width, 1);
    // The outline is built from the rectangle grown by one pixel to the right and bottom.
    Region outer = Region::roundRect(Rect{rect.left, rect.top, rect.right + 1, rect.bottom + 1},
                                     ellipseWidth, ellipseHeight);
    // Insetting by w and shrinking each ellipse axis by 2w, but not below 0, leaves a ring of
    // width w between outer and inner.
    Region inner = Region::roundRect(
        Rect{rect.left + w, rect.top + w, rect.right - w + 1, rect.bottom - w + 1},
        std::max(ellipseWidth - 2 * w, 0), std::max(ellipseHeight - 2 * w, 0));
    if (fill) {
        fillRegion(inner, *fill);
    }
    if (w > 0) {
        // The ring is the outer region minus the inner one, filled with the pen colour.
        fillRegion(Region::combine(outer, inner, RegionOp::Diff), pen.color);
    }
}

void DeviceContext::strokeSmoothRoundRect(const Rect& rect, Size ellipse, int width, Color color) {
    if (rect.isEmpty() || width <= 0) {
        return;
    }
    // The pen runs along the middle of the outline, so it stays inside.
    const double half = width / 2.0;
    const double left = rect.left + half;
    const double top = rect.top + half;
    const double right = rect.right - half;
    const double bottom = rect.bottom - half;
    // Radii lose half the pen width to follow the stroke's centre line, and are capped at half the
    // inner box. Rect 0..20 with width 2 and ellipse 8 gives left 1, right 19 and rx 3.
    const double rx = std::clamp(ellipse.width / 2.0 - half, 0.0, (right - left) / 2);
    const double ry = std::clamp(ellipse.height / 2.0 - half, 0.0, (bottom - top) / 2);
    cairo_t* cr = state_->cr;
    cairo_save(cr);
    // Antialiasing stays on only until the cairo_restore below.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_new_path(cr);
    // Corners go from top right through bottom right, bottom left and top left. cairo draws each
    // arc from its end of the previous one, joining them with straight edges.
    CornerArc(cr, right - rx, top + ry, rx, ry, -kQuarterTurn, 0);
    CornerArc(cr, right - rx, bottom - ry, rx, ry, 0, kQuarterTurn);
    CornerArc(cr, left + rx, bottom - ry, rx, ry, kQuarterTurn, 2 * kQuarterTurn);
    CornerArc(cr, left + rx, top + ry, rx, ry, 2 * kQuarterTurn, 3 * kQuarterTurn);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, Channel(color.red()), Channel(color.green()), Channel(color.blue()));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
}

int DeviceContext::drawText(std::wstring_view text, Rect& rect, unsigned flags) {
    return drawText(text, rect, flags, state_->font, state_->textColor);
}

int DeviceContext::drawText(std::wstring_view text, Rect& rect, unsigned flags, const Font& font,
                            Color color) {
    TextRequest request{text, rect, flags, &font, color};
    // Measure-only mode: nothing is drawn, rect becomes the needed area, and the laid-out height
    // is returned.
    if ((flags & kTextCalcRect) != 0) {
        Rect needed;
        int height = LayOutText(nullptr, request, &needed);
        rect = needed;
        return height;
    }
    // Opaque mode lays the text out once without drawing to find its area, then fills that area,
    // limited to rect, before drawing.
    if (state_->backgroundMode == BackgroundMode::Opaque) {
        Rect needed;
        LayOutText(nullptr, request, &needed);
        fillRect(needed.intersected(rect), state_->backgroundColor);
    }
    int height = LayOutText(state_->cr, request, nullptr);
    // Flushes so the text reaches surface memory before any later direct pixel access.
    cairo_surface_flush(state_->view);
    return height;
}

Size DeviceContext::textExtent(std::wstring_view text) const {
    // Measures with the selected font, not a font passed to drawText.
    return state_->font.measure(text);
}

TextMetrics DeviceContext::textMetrics() const {
    return state_->font.metrics();
}

Brush Brush::solid(Color color) {
    Brush b;
    b.color_ = color;
    return b;
}

Brush Brush::pattern(Surface picture) {
    Brush b;
    // Copies of this brush share one picture through the shared pointer.
    b.picture_ = std::make_shared<Surface>(std::move(picture));
    return b;
}

}  // namespace platform::ui
