#pragma once
// Text through pango on cairo: fonts, one thread-local pango context with
// fixed rendering options (so every backend renders the same pixels), and the
// layout of text in a rectangle with the drawing flags.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <string_view>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

struct FontData {
    FontAttributes attributes;
    PangoFontDescription* description = nullptr;
    TextMetrics metrics;
    ~FontData();
};

// The calling thread's pango context.
PangoContext* ThreadPangoContext();
// The rendering options every context gets, so every thread and backend
// renders the same pixels.
void ConfigurePangoContext(PangoContext* context);
// A new description of the font (freed by the caller).
PangoFontDescription* DescribeFont(const FontAttributes& attributes);
// The font map warmed on the warming thread, once its work has ended (the
// call waits for it), for the first caller only; null otherwise.
PangoFontMap* TakeWarmedFontMap();

struct TextRequest {
    std::wstring_view text;
    Rect rect;
    unsigned flags = 0;
    const Font* font = nullptr;
    Color color;
};

// Lays out (and, with `cr`, draws) the text. Returns the text height; fills
// `needed` with the area the text takes (left/top of the rectangle kept).
int LayOutText(cairo_t* cr, const TextRequest& request, Rect* needed);

}  // namespace platform::ui
