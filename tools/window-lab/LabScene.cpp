/*
 * Draws the window-lab scene from a SceneState at fixed rectangles from the header: a background
 * and gradient header, a caption and close glyph, generated pictures, wrapped and single-line
 * Latin and CJK text, two buttons, an edit-box frame, a spinner and a progress bar. Pictures and
 * fonts are function statics, built on the first paint and reused by every later one; only the
 * button looks, the spinner frame and the progress vary between calls.
 */
#include "LabScene.h"

#include <cmath>

namespace quibex::windowlab {

using namespace platform::ui;

Picture MakeLogo(int size) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(size * size * 4));
    const double centre = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance from the pixel's centre to the image centre, in radii: 0 at the middle, 1
            // on the inscribed circle, about 1.41 in the corners.
            double d = std::hypot(x + 0.5 - centre, y + 0.5 - centre) / centre;
            std::uint8_t* p = &rgba[static_cast<size_t>((y * size + x) * 4)];
            // Red falls and green rises outwards: at d 0.5 the pixel is 195, 170, 40.
            p[0] = static_cast<std::uint8_t>(255 - 120 * d);
            p[1] = static_cast<std::uint8_t>(140 + 60 * d);
            p[2] = 40;
            // Opaque inside 0.8 radii, fading linearly to nothing at the circle: d 0.9 gives alpha
            // 0.5, stored as 127, and the corners stay transparent.
            double a = d < 0.8 ? 1.0 : std::max(0.0, (1.0 - d) / 0.2);
            p[3] = static_cast<std::uint8_t>(a * 255);
        }
    }
    return Picture(rgba.data(), size, size);
}

Picture MakeChecker() {
    std::vector<std::uint8_t> rgba(48 * 48 * 4);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Eight-pixel squares, six across and six down; the top-left square is dark because 0
            // + 0 is even.
            bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            std::uint8_t* p = &rgba[static_cast<size_t>((y * 48 + x) * 4)];
            p[0] = dark ? 40 : 230;
            p[1] = dark ? 60 : 235;
            p[2] = dark ? 90 : 240;
            p[3] = 255;
        }
    }
    return Picture(rgba.data(), 48, 48);
}

void PaintButton(DeviceContext& dc, const Rect& rect, const wchar_t* text, ButtonLook look) {
    // Pushed and Hot each get their own fill; every other look falls to the third.
    Color fill =
        look == ButtonLook::Pushed
            ? Color::fromArgb(0xFF0B5CAD)
            : (look == ButtonLook::Hot ? Color::fromArgb(0xFF40A9FF) : Color::fromArgb(0xFF1890FF));
    dc.drawRoundRect(rect, 8, 8, Pen{fill.opaque(), 1}, fill);
    static const Font font(FontAttributes{L"微软雅黑", 15});
    Rect r = rect;
    dc.drawText(text, r, kTextCenter | kTextVCenter | kTextSingleLine | kTextNoPrefix, font,
                Color::rgb(255, 255, 255));
}

void PaintScene(DeviceContext& dc, const SceneState& state) {
    static const Picture logo = MakeLogo();
    static const Picture checker = MakeChecker();
    static const Font title(FontAttributes{L"微软雅黑", 14, true});
    static const Font body(FontAttributes{L"微软雅黑", 14});
    static const Font chinese(FontAttributes{L"微软雅黑", 18});
    static const Font small(FontAttributes{L"微软雅黑", 12});

    dc.fillRect(Rect{0, 0, kWidth, kHeight}, Color::fromArgb(0xFFF5F7FA));
    dc.fillVerticalGradient(Rect{0, 0, kWidth, 130}, Color::fromArgb(0xFF1890FF),
                            Color::fromArgb(0xFF0B3D75));
    Rect caption{16, 0, 400, kCaptionHeight};
    dc.drawText(L"Quibex window lab", caption, kTextSingleLine | kTextVCenter, title,
                Color::rgb(255, 255, 255));
    Rect close = kCloseBox;
    dc.drawText(L"\u00D7", close, kTextSingleLine | kTextVCenter | kTextCenter, chinese,
                Color::rgb(255, 255, 255));

    logo.draw(dc, Rect::fromSize(30, 45, 64, 64));
    checker.draw(dc, Rect::fromSize(110, 53, 96, 48));
    logo.draw(dc, Rect::fromSize(222, 45, 64, 64), 128);
    Rect wrapped{320, 42, 580, 112};
    dc.drawText(
        L"Layered shadow, rounded region, gradients, pictures and text through cairo and pango; "
        L"this sentence is long on purpose so that it wraps and ends with an ellipsis when cut.",
        wrapped, kTextWordBreak | kTextEndEllipsis | kTextNoPrefix, small,
        Color::rgb(230, 240, 255));

    Rect latin{30, 140, 570, 165};
    dc.drawText(L"Windows, messages and drawing on Linux", latin, kTextSingleLine | kTextVCenter,
                body, Color::rgb(40, 40, 40));
    Rect cjk{30, 168, 570, 200};
    dc.drawText(L"欢迎使用 Quibex 安装程序：温馨提示", cjk, kTextSingleLine | kTextVCenter, chinese,
                Color::rgb(24, 144, 255));

    PaintButton(dc, kButton, L"立即安装", state.button);
    PaintButton(dc, kModalButton, L"打开对话框", state.modalButton);
    dc.drawRect(kEditBox.inflatedBy(1, 1), Pen{Color::rgb(180, 190, 200), 1});

    // The spinner: twelve spokes, one lit per frame.
    const int cx = (kSpinner.left + kSpinner.right) / 2;
    const int cy = (kSpinner.top + kSpinner.bottom) / 2;
    // Twelve spokes 30 degrees apart on a 28-pixel circle; y grows downwards, so spoke 0 is at the
    // right and the count goes clockwise.
    for (int i = 0; i < 12; ++i) {
        double angle = i * 3.14159265358979 / 6;
        int x = cx + static_cast<int>(std::lround(28 * std::cos(angle)));
        int y = cy + static_cast<int>(std::lround(28 * std::sin(angle)));
        // The lit spoke cycles with the frame: frame 14 lights spoke 2, at 60 degrees, which is 14
        // pixels right of and 24 below the centre.
        bool lit = i == state.frame % 12;
        // A 10-by-10 rectangle with 10-pixel corners comes out as a round dot.
        dc.drawRoundRect(Rect{x - 5, y - 5, x + 5, y + 5}, 10, 10, Pen{Color::rgb(24, 144, 255), 1},
                         lit ? Color::rgb(24, 144, 255) : Color::rgb(220, 230, 240));
    }

    dc.fillRect(kProgress, Color::rgb(225, 230, 236));
    Rect filled = kProgress;
    // Integer arithmetic, multiplying before dividing: a 540-pixel bar at 37 fills 199 pixels.
    filled.right = kProgress.left + kProgress.width() * state.progress / 100;
    dc.fillVerticalGradient(filled, Color::fromArgb(0xFF40A9FF), Color::fromArgb(0xFF1890FF));
    Rect label{30, 366, 570, 390};
    dc.drawText(L"进度 progress from a worker thread", label, kTextSingleLine | kTextVCenter, small,
                Color::rgb(120, 120, 120));
}

}  // namespace quibex::windowlab
