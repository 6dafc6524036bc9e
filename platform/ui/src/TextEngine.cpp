#include "TextEngine.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "WindowSystem.h"
#include "platform/Text.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, cairo and pango keep font caches for the life of the process
// (some on pango's own loader threads); the leak checker is told that these
// are theirs. Leaks of our own code have none of these libraries in their
// allocation stacks and are still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\nleak:libpango-1.0.so\nleak:libcairo."
           "so\n"
           "leak:libglib-2.0.so\nleak:libX11.so\n";
}
#endif

namespace platform::ui {

namespace {

// Windows skins name faces that Linux lacks; these fall back to an installed
// CJK face before the generic one, so Chinese and Latin text share one face.
constexpr const char* kCjkFallback = "WenQuanYi Micro Hei,Noto Sans CJK SC,Droid Sans Fallback";

bool IsChineseWindowsFace(const std::wstring& face) {
    static const wchar_t* const kFaces[] = {L"微软雅黑", L"Microsoft YaHei", L"宋体",   L"SimSun",
                                            L"黑体",     L"SimHei",          L"新宋体", L"NSimSun"};
    for (const wchar_t* known : kFaces) {
        if (face == known) {
            return true;
        }
    }
    return false;
}

// Pango ends text at a NUL; one in the middle shows as U+FFFD instead.
std::string PangoText(std::wstring_view text) {
    std::string utf8 = WideToUtf8(text);
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        if (c == '\0') {
            out += "\xEF\xBF\xBD";
        } else {
            out += c;
        }
    }
    return out;
}

struct ContextHolder {
    PangoContext* context = nullptr;
    ~ContextHolder() {
        if (context != nullptr) {
            g_object_unref(context);
        }
    }
};

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};

// Removes '&' prefixes: "&x" underlines x, "&&" is one '&'. Returns the byte
// offset of the underlined character, or -1.
std::string StripPrefixes(const std::string& utf8, int& underlineStart, int& underlineEnd) {
    std::string out;
    underlineStart = underlineEnd = -1;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '&' && i + 1 < utf8.size()) {
            ++i;
            if (utf8[i] != '&' && underlineStart < 0) {
                underlineStart = static_cast<int>(out.size());
                size_t len = 1;
                auto lead = static_cast<unsigned char>(utf8[i]);
                if (lead >= 0xF0) {
                    len = 4;
                } else if (lead >= 0xE0) {
                    len = 3;
                } else if (lead >= 0xC0) {
                    len = 2;
                }
                underlineEnd = static_cast<int>(out.size() + len);
            }
        } else if (utf8[i] == '&') {
            continue;
        }
        out += utf8[i];
    }
    return out;
}

}  // namespace

FontData::~FontData() {
    if (description != nullptr) {
        pango_font_description_free(description);
    }
}

void ConfigurePangoContext(PangoContext* context) {
    // At 1x, glyphs and their advances snap to the pixel grid, which keeps
    // small text crisp. On a denser display the advances follow the outline
    // (text keeps its logical width at any scale), and from 2x on the glyphs
    // need no hinting at all.
    const double scale = detail::DisplayScaleIfChosen();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(
        options, scale >= 2.0 ? CAIRO_HINT_STYLE_NONE : CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(
        options, scale > 1.0 ? CAIRO_HINT_METRICS_OFF : CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 96.0);
}

PangoContext* ThreadPangoContext() {
    thread_local ContextHolder holder;
    if (holder.context == nullptr) {
        // The font map warmed since the start, when this thread is the first
        // to draw text; its fontconfig set-up and fonts are then ready.
        if (PangoFontMap* warmed = TakeWarmedFontMap()) {
            pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(warmed));
            g_object_unref(warmed);
        }
        PangoFontMap* map = pango_cairo_font_map_get_default();
        holder.context = pango_font_map_create_context(map);
        ConfigurePangoContext(holder.context);
    }
    return holder.context;
}

PangoFontDescription* DescribeFont(const FontAttributes& attributes) {
    std::string family = PangoText(attributes.face);
    if (IsChineseWindowsFace(attributes.face)) {
        family += std::string(",") + kCjkFallback;
    }
    family += ",sans-serif";
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family.c_str());
    pango_font_description_set_absolute_size(
        description, std::clamp(attributes.pixelHeight, 1, 1000) * double{PANGO_SCALE});
    pango_font_description_set_weight(description,
                                      attributes.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     attributes.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

Font::Font() {
    // One default font per thread: contexts make one each, so it must be cheap.
    thread_local const Font shared(FontAttributes{});
    data_ = shared.data_;
}

Font::Font(const FontAttributes& attributes) {
    auto data = std::make_shared<FontData>();
    data->attributes = attributes;
    data->attributes.pixelHeight = std::clamp(attributes.pixelHeight, 1, 1000);
    data->description = DescribeFont(data->attributes);

    PangoFontMetrics* m =
        pango_context_get_metrics(ThreadPangoContext(), data->description, nullptr);
    TextMetrics& tm = data->metrics;
    tm.ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
    tm.descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
    tm.height = tm.ascent + tm.descent;
    tm.internalLeading = std::max(0, tm.height - data->attributes.pixelHeight);
    tm.externalLeading = 0;
    tm.averageCharWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m));
    tm.maxCharWidth = std::max(tm.averageCharWidth, data->attributes.pixelHeight);
    pango_font_metrics_unref(m);
    data_ = std::move(data);
}

const FontAttributes& Font::attributes() const {
    return data_->attributes;
}

TextMetrics Font::metrics() const {
    return data_->metrics;
}

Size Font::measure(std::wstring_view text) const {
    Rect needed;
    TextRequest request{text, Rect{0, 0, 0, 0}, kTextSingleLine | kTextNoPrefix | kTextCalcRect,
                        this, Color{}};
    LayOutText(nullptr, request, &needed);
    return needed.size();
}

namespace {

// The font's own underline and the one under an accelerator's letter.
void SetUnderlines(PangoLayout* l, const Font& font, int underlineStart, int underlineEnd) {
    if (!font.attributes().underline && underlineStart < 0) {
        return;
    }
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.attributes().underline) {
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    if (underlineStart >= 0) {
        PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        u->start_index = static_cast<guint>(underlineStart);
        u->end_index = static_cast<guint>(underlineEnd);
        pango_attr_list_insert(attrs, u);
    }
    pango_layout_set_attributes(l, attrs);
    pango_attr_list_unref(attrs);
}

// Wrapping and the end ellipsis, both bounded by the destination rectangle.
void SetWidthRules(PangoLayout* l, unsigned flags, const Rect& rect, bool measureOnly) {
    const bool singleLine = (flags & kTextSingleLine) != 0;
    const bool wordBreak = !singleLine && (flags & kTextWordBreak) != 0;
    const bool ellipsis = (flags & kTextEndEllipsis) != 0;
    const int width = std::max(rect.width(), 0);
    if (wordBreak && !measureOnly) {
        pango_layout_set_width(l, width * PANGO_SCALE);
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    } else if (wordBreak) {
        // Measuring a wrapped text: wrap at the given width when there is one.
        pango_layout_set_width(l, width > 0 ? width * PANGO_SCALE : -1);
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    }
    if (ellipsis && !measureOnly) {
        pango_layout_set_width(l, width * PANGO_SCALE);
        pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
        if (wordBreak) {
            pango_layout_set_height(l, std::max(rect.height(), 1) * PANGO_SCALE);
        } else {
            pango_layout_set_height(l, -1);
        }
    }
}

struct LineBox {
    PangoLayoutLine* line;
    int width;
    int baseline;
};

struct LaidOutLines {
    std::vector<LineBox> lines;
    int width = 0;
    int height = 0;
};

// Lines, each to be placed by our own alignment rules.
LaidOutLines CollectLines(PangoLayout* l) {
    LaidOutLines out;
    PangoLayoutIter* iter = pango_layout_get_iter(l);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        int lineWidth = PANGO_PIXELS(logical.width);
        int baseline = PANGO_PIXELS(pango_layout_iter_get_baseline(iter));
        int lineBottom = PANGO_PIXELS(logical.y + logical.height);
        out.lines.push_back(LineBox{line, lineWidth, baseline});
        out.width = std::max(out.width, lineWidth);
        out.height = std::max(out.height, lineBottom);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return out;
}

void DrawLines(cairo_t* cr, const TextRequest& request, const LaidOutLines& laid) {
    const unsigned flags = request.flags;
    const Rect rect = request.rect;
    const bool singleLine = (flags & kTextSingleLine) != 0;
    int top = rect.top;
    if (singleLine && (flags & kTextVCenter) != 0) {
        top = rect.top + (rect.height() - laid.height) / 2;
    } else if (singleLine && (flags & kTextBottom) != 0) {
        top = rect.bottom - laid.height;
    }
    cairo_save(cr);
    if ((flags & kTextNoClip) == 0) {
        cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
        cairo_clip(cr);
    }
    cairo_set_source_rgb(cr, request.color.red() / 255.0, request.color.green() / 255.0,
                         request.color.blue() / 255.0);
    for (const auto& box : laid.lines) {
        int x = rect.left;
        if ((flags & kTextCenter) != 0) {
            x = rect.left + (rect.width() - box.width) / 2;
        } else if ((flags & kTextRight) != 0) {
            x = rect.right - box.width;
        }
        cairo_move_to(cr, x, top + box.baseline);
        pango_cairo_show_layout_line(cr, box.line);
    }
    cairo_restore(cr);
}

}  // namespace

int LayOutText(cairo_t* cr, const TextRequest& request, Rect* needed) {
    const Font defaultFont;
    const Font& font = request.font != nullptr ? *request.font : defaultFont;
    const unsigned flags = request.flags;
    const Rect rect = request.rect;
    const bool measureOnly = (flags & kTextCalcRect) != 0 || cr == nullptr;

    std::string utf8 = PangoText(request.text);
    int underlineStart = -1;
    int underlineEnd = -1;
    if ((flags & kTextNoPrefix) == 0) {
        utf8 = StripPrefixes(utf8, underlineStart, underlineEnd);
    }

    std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_layout_new(ThreadPangoContext()));
    PangoLayout* l = layout.get();
    pango_layout_set_font_description(l, font.data().description);
    pango_layout_set_text(l, utf8.c_str(), static_cast<int>(utf8.size()));
    pango_layout_set_single_paragraph_mode(l, (flags & kTextSingleLine) != 0);
    SetUnderlines(l, font, underlineStart, underlineEnd);
    SetWidthRules(l, flags, rect, measureOnly);

    LaidOutLines laid = CollectLines(l);
    if (utf8.empty()) {
        laid.width = 0;
        laid.height = font.metrics().height;
    }
    if (needed != nullptr) {
        *needed = Rect{rect.left, rect.top, rect.left + laid.width, rect.top + laid.height};
    }
    if (!measureOnly) {
        DrawLines(cr, request, laid);
    }
    return laid.height;
}

}  // namespace platform::ui
