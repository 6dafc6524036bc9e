/*
 * Draws the benchmark's main window with cairo and pango alone, as the baseline for the
 * framework's repaint. The constructor copies every picture's pixels into Data and wraps each copy
 * in a cairo image surface that borrows that memory. Paint wraps the target the same way on each
 * call and draws the fixed scene with the Picture and Text helpers.
 */
#include "DirectScene.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

namespace bench {

// copies owns the pixel memory that the surfaces in pictures point into, so copies must not
// reallocate while pictures exist.
struct DirectScene::Data {
    std::vector<platform::ui::Surface> copies;
    std::vector<cairo_surface_t*> pictures;
    PangoFontDescription* normal = nullptr;
    PangoFontDescription* title = nullptr;
    PangoFontDescription* big = nullptr;
};

namespace {

// cairo_image_surface_create_for_data does not copy: the returned surface reads and writes s's
// buffer and must not outlive it.
cairo_surface_t* Wrap(platform::ui::Surface& s) {
    return cairo_image_surface_create_for_data(s.bits(), CAIRO_FORMAT_ARGB32, s.width(), s.height(),
                                               s.stride());
}

// Scales the picture to fill w×h and clips to that rectangle. For the 520×120 logo drawn at
// 520×120, both factors are 1.
void Picture(cairo_t* cr, cairo_surface_t* picture, double x, double y, double w, double h) {
    const double sx = w / cairo_image_surface_get_width(picture);
    const double sy = h / cairo_image_surface_get_height(picture);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
}

void Text(cairo_t* cr, const char* text, PangoFontDescription* font, double x, double y, double w,
          double h, double r, double g, double b, bool centre) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text, -1);
    pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    if (centre) {
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    }
    int tw = 0;
    int th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_move_to(cr, x, y + (h - th) / 2);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

}  // namespace

DirectScene::DirectScene(const BenchSkin& skin) : data_(new Data) {
    for (const BenchPicture& p : skin.pictures) {
        data_->copies.push_back(p.pixels);
    }
    // Wrapping starts only after every copy is pushed, because a push that reallocated copies
    // would move the buffers that earlier surfaces point to.
    for (auto& copy : data_->copies) {
        data_->pictures.push_back(Wrap(copy));
    }
    // The absolute sizes below replace the 9-point size in the string: 12, 14 and bold 20 pixels,
    // the markup's fonts 0, 1 and 2.
    data_->normal = pango_font_description_from_string("WenQuanYi Micro Hei 9");
    pango_font_description_set_absolute_size(data_->normal, 12 * PANGO_SCALE);
    data_->title = pango_font_description_copy(data_->normal);
    pango_font_description_set_absolute_size(data_->title, 14 * PANGO_SCALE);
    data_->big = pango_font_description_copy(data_->normal);
    pango_font_description_set_absolute_size(data_->big, 20 * PANGO_SCALE);
    pango_font_description_set_weight(data_->big, PANGO_WEIGHT_BOLD);
}

DirectScene::~DirectScene() {
    // The surfaces are destroyed before delete data_ frees the copies they borrow.
    for (cairo_surface_t* s : data_->pictures) {
        cairo_surface_destroy(s);
    }
    pango_font_description_free(data_->normal);
    pango_font_description_free(data_->title);
    pango_font_description_free(data_->big);
    delete data_;
}

void DirectScene::Paint(platform::ui::Surface& target) {
    cairo_surface_t* surface = Wrap(target);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    auto& p = data_->pictures;
    Picture(cr, p[0], 0, 0, 600, 400);
    cairo_set_source_rgb(cr, 0x18 / 255.0, 0x90 / 255.0, 1.0);
    cairo_rectangle(cr, 0, 0, 600, 35);
    cairo_fill(cr);
    // The title text runs from x 12 over 528 px, ending at 540, where the minimise button starts.
    Text(cr, "Quibex 安装向导", data_->title, 12, 0, 528, 35, 1, 1, 1, false);
    Picture(cr, p[1], 540, 0, 30, 35);
    Picture(cr, p[2], 570, 0, 30, 35);
    Text(cr, "欢迎安装 Quibex", data_->big, 40, 65, 520, 34, 0.2, 0.2, 0.2, true);
    Picture(cr, p[3], 40, 107, 520, 120);
    for (int i = 0; i < 8; ++i) {
        const double y = 235 + i * 24;
        Picture(cr, p[4 + i % 2], 40, y, 16, 16);
        const std::string text = "创建桌面快捷方式 " + std::to_string(i);
        Text(cr, text.c_str(), data_->normal, 62, y, 498, 16, 0.4, 0.4, 0.4, false);
    }
    Picture(cr, p[6], 220, 427 - 100, 160, 40);
    Text(cr, "安装路径：C:\\Program Files (x86)\\Quibex", data_->normal, 40, 375, 520, 24, 0.6, 0.6,
         0.6, false);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace bench
