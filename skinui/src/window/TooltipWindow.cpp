/*
 * Draws a control's tooltip as a popup window of its own. Show stores copies of the text and font,
 * creates the window on first use with its user data pointing at this object, measures the wrapped
 * text, and places the window below the pointer. Paint draws the border, background and text from
 * those copies, and Procedure reaches the object through the user data. The popup refuses
 * activation and mouse hits.
 */
#include "window/TooltipWindow.h"

#include "platform/ui/DeviceContext.h"
#include "platform/ui/Window.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

constexpr wchar_t kTooltipClass[] = L"SkinUITooltip";
constexpr int kMargin = 4;
constexpr int kBelowPointer = 20;
constexpr ui::Color kBackground = ui::Color::rgb(0xFF, 0xFF, 0xE1);
constexpr ui::Color kBorder = ui::Color::rgb(0x76, 0x76, 0x76);
constexpr ui::Color kText = ui::Color::rgb(0, 0, 0);
// Text wraps at word breaks, and '&' is drawn literally instead of marking a prefix.
constexpr unsigned kWrap = ui::kTextWordBreak | ui::kTextNoPrefix;

}  // namespace

TooltipWindow::~TooltipWindow() {
    if (window_ != ui::WindowHandle::None && ui::IsWindow(window_)) {
        // The user data is cleared first, so paint messages sent during destruction find no
        // object.
        ui::SetWindowUserData(window_, 0);
        ui::DestroyWindow(window_);
    }
}

bool TooltipWindow::IsShown() const {
    return window_ != ui::WindowHandle::None && ui::IsWindowVisible(window_);
}

void TooltipWindow::Hide() {
    if (window_ != ui::WindowHandle::None && ui::IsWindow(window_)) {
        ui::ShowWindow(window_, ui::kShowHide);
    }
}

void TooltipWindow::Show(ui::WindowHandle owner, ui::Point screen, std::wstring_view text,
                         int maxWidth, const ui::Font& font) {
    text_ = text;
    font_ = font;
    if (window_ == ui::WindowHandle::None || !ui::IsWindow(window_)) {
        ui::WindowClass windowClass;
        windowClass.name = kTooltipClass;
        windowClass.procedure = &TooltipWindow::Procedure;
        // Any result other than Invalid continues, including a class that is already registered.
        if (ui::RegisterWindowClass(windowClass) == ui::RegisterResult::Invalid) {
            return;
        }
        window_ = ui::CreateWindowEx(
            ui::kExStyleTopmost | ui::kExStyleNoActivate | ui::kExStyleToolWindow, kTooltipClass,
            {}, ui::kStylePopup, 0, 0, 1, 1, owner, 0, nullptr);
        if (window_ == ui::WindowHandle::None) {
            return;
        }
        ui::SetWindowUserData(window_, reinterpret_cast<ui::LParam>(this));
    }
    // Measured as it will be drawn: wrapped at the tooltip width.
    ui::Surface scratch(1, 1);
    ui::DeviceContext measure(scratch);
    // Zero height lets the calculation grow the box. For a maxWidth of 200, text measuring 180x32
    // gives a window of 188x40.
    ui::Rect box{0, 0, maxWidth, 0};
    measure.drawText(text_, box, kWrap | ui::kTextCalcRect, font_, kText);
    const int width = box.width() + 2 * kMargin;
    const int height = box.height() + 2 * kMargin;
    // The window is placed 20 pixels below the pointer and shown without activation.
    ui::SetWindowPos(window_, ui::kInsertTopmost, screen.x, screen.y + kBelowPointer, width, height,
                     ui::kPosNoActivate | ui::kPosShowWindow);
    // The whole window is repainted without erasing, since Paint fills every pixel.
    ui::InvalidateRect(window_, nullptr, false);
}

void TooltipWindow::Paint() {
    ui::PaintStruct paint;
    ui::DeviceContext* dc = ui::BeginPaint(window_, paint);
    if (dc == nullptr) {
        return;
    }
    const ui::Rect client = ui::GetClientRect(window_);
    dc->fillRect(client, ui::Brush::solid(kBorder));
    // The inner fill leaves a one-pixel border of the border colour.
    dc->fillRect(ui::Rect{1, 1, client.right - 1, client.bottom - 1},
                 ui::Brush::solid(kBackground));
    ui::Rect text{kMargin, kMargin, client.right - kMargin, client.bottom - kMargin};
    dc->drawText(text_, text, kWrap, font_, kText);
    ui::EndPaint(window_, paint);
}

ui::MessageResult TooltipWindow::Procedure(ui::WindowHandle window, ui::MessageId message,
                                           ui::WParam wParam, ui::LParam lParam) {
    auto* self = reinterpret_cast<TooltipWindow*>(ui::GetWindowUserData(window));
    switch (message) {
        case ui::kMsgMouseActivate:
            return ui::kMouseNoActivate;
        case ui::kMsgNcHitTest:
            // A transparent hit test sends mouse input to the window beneath, so the control
            // underneath stays hovered.
            return ui::kHitTransparent;
        case ui::kMsgPaint:
            // Before the user data is set during creation, self is null and paint falls to the
            // default procedure.
            if (self != nullptr) {
                self->Paint();
                return 0;
            }
            break;
        default:
            break;
    }
    return ui::DefWindowProc(window, message, wParam, lParam);
}

}  // namespace SkinUI
