/*
 * Runs the native edit box that a CEditUI shows while it is being edited. Init builds a child of
 * the manager's paint window at CalPos, copying styles, font, limits and text from the owner.
 * HandleMessage then turns focus loss, Return, text changes and colour requests into calls on the
 * owner and its manager. After DetachOwner the window uses only base handling. The object frees
 * itself, on failed creation or in OnWindowDestroyed, so nothing may use it after either.
 */
#include "controls/EditWnd.h"

#include <algorithm>

#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/EditUI.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

// The system's default colour: the native edit keeps the system's colours.
constexpr std::uint32_t kSystemEditColors = 0xFFFFFFFF;

}  // namespace

CEditWnd::CEditWnd(CEditUI& owner) : m_pOwner(&owner) {}

std::wstring_view CEditWnd::GetWindowClassName() const {
    return L"EditWnd";
}

std::wstring_view CEditWnd::GetSuperClassName() const {
    return ui::kEditClassName;
}

void CEditWnd::DetachOwner() {
    m_pOwner = nullptr;
}

ui::Rect CEditWnd::CalPos() const {
    const ui::Rect& item = m_pOwner->GetPos();
    const ui::Rect& padding = m_pOwner->GetTextPadding();
    ui::Rect pos{item.left + padding.left, item.top + padding.top, item.right - padding.right,
                 item.bottom - padding.bottom};
    const int fontHeight = m_pOwner->GetManager()->GetFontInfo(m_pOwner->GetFont()).tm.height;
    // Example: a 30-pixel-high text area with a 16-pixel font becomes the band from 7 to 23,
    // centred by integer halving. Each ancestor's rectangle then narrows it in turn.
    if (fontHeight < pos.height()) {
        pos.top += (pos.height() - fontHeight) / 2;
        pos.bottom = pos.top + fontHeight;
    }
    for (CControlUI* parent = m_pOwner->GetParent(); parent != nullptr;
         parent = parent->GetParent()) {
        if (!parent->IsVisible()) {
            return ui::Rect{};
        }
        pos = pos.intersected(parent->GetPos());
    }
    return pos;
}

bool CEditWnd::Init() {
    CWindowUIManager* manager = m_pOwner->GetManager();
    const ui::Rect pos = CalPos();
    // Auto horizontal scroll keeps the box on one line. Centre is checked first, so a text style
    // with both the centre and right bits gets centre.
    std::uint32_t style = ui::kStyleChild | ui::kEditAutoHScroll;
    const unsigned textStyle = m_pOwner->GetTextStyle();
    if ((textStyle & ui::kTextCenter) != 0) {
        style |= ui::kEditCenter;
    } else if ((textStyle & ui::kTextRight) != 0) {
        style |= ui::kEditRight;
    }
    if (m_pOwner->IsPasswordMode()) {
        style |= ui::kEditPassword;
    }
    // The owner's extra styles are OR-ed in last, so they can add bits to those set above but
    // never remove any.
    style |= m_pOwner->GetWindowStyls();
    if (Create(manager->GetPaintWindow(), {}, style, 0, pos.left, pos.top, pos.width(),
               pos.height()) == ui::WindowHandle::None) {
        // No message has been sent to a window yet, so the object frees itself here and the false
        // result is the caller's only sign.
        delete this;
        return false;
    }
    const TFontEntry& font = manager->GetFontInfo(m_pOwner->GetFont());
    SendMessage(ui::kMsgSetFont, reinterpret_cast<WParam>(&font.hFont), 1);
    SendMessage(ui::kEditLimitText, static_cast<WParam>(m_pOwner->GetMaxChar()), 0);
    if (m_pOwner->IsPasswordMode()) {
        SendMessage(ui::kEditSetPasswordChar, static_cast<WParam>(m_pOwner->GetPasswordChar()), 0);
    }
    ui::SetWindowText(m_hWnd, m_pOwner->GetText());
    // Resets the modify flag so that loading the owner's text does not count as a change.
    SendMessage(ui::kEditSetModify, 0, 0);
    SendMessage(ui::kEditSetMargins, ui::kEditMarginLeft | ui::kEditMarginRight,
                ui::MakeLParam(0, 0));
    ui::EnableWindow(m_hWnd, m_pOwner->IsEnabled());
    SendMessage(ui::kEditSetReadOnly, m_pOwner->IsReadOnly() ? 1 : 0, 0);
    ui::ShowWindow(m_hWnd, ui::kShowNoActivate);
    ui::SetFocus(m_hWnd);
    // The length is counted in wide characters. Without auto-select, the caret goes to the end of
    // the text with an empty selection.
    const auto length = static_cast<LParam>(m_pOwner->GetText().size());
    if (m_pOwner->IsAutoSelAll()) {
        SendMessage(ui::kEditSetSelection, 0, -1);
    } else {
        SendMessage(ui::kEditSetSelection, static_cast<WParam>(length), length);
    }
    return true;
}

MessageResult CEditWnd::OnControlColor(WParam wParam) {
    const std::uint32_t color = m_pOwner->GetNativeEditBkColor();
    // Returning 0 leaves the colours to the default handling.
    if (color == kSystemEditColors) {
        return 0;
    }
    auto* dc = reinterpret_cast<ui::DeviceContext*>(wParam);
    dc->setBackgroundMode(ui::BackgroundMode::Transparent);
    std::uint32_t text = m_pOwner->GetTextColor();
    // A text colour of 0 counts as unset and takes the window's default font colour.
    if (text == 0) {
        text = m_pOwner->GetManager()->GetWindowSettings().defaultFontColor;
    }
    dc->setTextColor(ui::Color::fromArgb(text));
    // The brush is built on the first colour request and reused after that. Later changes to the
    // owner's colour or position do not reach this window.
    if (!m_brush) {
        if ((color >> 24) == 0xFF) {
            m_brush = ui::Brush::solid(ui::Color::fromArgb(color));
        } else {
            // Translucent: what the control itself shows behind the text.
            CWindowUIManager* manager = m_pOwner->GetManager();
            const ui::Rect client = ui::GetClientRect(manager->GetPaintWindow());
            ui::Surface whole(client.width(), client.height());
            {
                ui::DeviceContext paint(whole);
                m_pOwner->DoPaint(paint, m_pOwner->GetPos());
            }
            const ui::Rect pos = CalPos();
            // Each side is at least 1, so an empty CalPos still yields a valid surface. The blit
            // takes the edit's own area out of the full-window paint.
            ui::Surface part(std::max(1, pos.width()), std::max(1, pos.height()));
            ui::DeviceContext copy(part);
            copy.blit(ui::Rect{0, 0, pos.width(), pos.height()}, whole, {pos.left, pos.top});
            m_brush = ui::Brush::pattern(std::move(part));
        }
    }
    return reinterpret_cast<MessageResult>(&*m_brush);
}

MessageResult CEditWnd::HandleMessage(MessageId uMsg, WParam wParam, LParam lParam) {
    // After DetachOwner, no message may reach the control.
    if (m_pOwner == nullptr) {
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
    switch (uMsg) {
        case ui::kMsgKillFocus: {
            const MessageResult result = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
            CWindowUIManager* manager = m_pOwner->GetManager();
            // Focus that left the window leaves the control too; focus that
            // went to another control is moved by the manager itself.
            if (static_cast<WindowHandle>(wParam) != manager->GetPaintWindow()) {
                manager->SetFocus(nullptr, false);
            }
            // Close is posted rather than sent, so it runs after this focus message is fully
            // handled.
            PostMessage(ui::kMsgClose, 0, 0);
            return result;
        }
        case ui::kMsgKeyDown:
            if (wParam == ui::kKeyReturn) {
                m_pOwner->GetManager()->SendNotify(m_pOwner, L"return");
                // Returning here keeps Return away from the native edit.
                return 0;
            }
            break;
        case ui::kMsgCommand + ui::kMsgReflectBase:
            if (ui::HighWord(wParam) == ui::kEditNotifyChange) {
                m_pOwner->OnNativeTextChanged(ui::GetWindowText(m_hWnd));
            }
            // Every reflected command is consumed, whether or not it reports a text change.
            return 0;
        case ui::kMsgCtlColorEdit + ui::kMsgReflectBase:
        // Both colour messages share one handler, so the box looks the same whichever one is sent.
        case ui::kMsgCtlColorStatic + ui::kMsgReflectBase:
            return OnControlColor(wParam);
        default:
            break;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CEditWnd::OnWindowDestroyed() {
    if (m_pOwner != nullptr) {
        m_pOwner->OnNativeEditGone();
    }
    // The owner is told while the object is still whole. Nothing after the delete may touch
    // members.
    delete this;
}

}  // namespace SkinUI
