/*
 * Holds a base control's geometry, visibility, enabled and focus flags, colours and pictures,
 * along with its manager and parent pointers and an optional owned cover control that tracks it.
 * Changes call `Invalidate` to repaint, or `NeedParentUpdate` to request layout. `DoPaint` runs
 * the virtual steps in a fixed order (background colour, background image, state picture, text,
 * border), inside a rounded clip when corners are set, and then paints the cover on top. On
 * destruction, or when the control moves to another manager, the old manager is asked to reap this
 * control.
 */
#include "skinui/ControlUI.h"

#include "draw/RenderClip.h"
#include "markup/AttributeValues.h"
#include "skinui/ControlLook.h"
#include "skinui/DrawEngine.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    if (m_pManager != nullptr) {
        // Lets the manager drop what it still holds for this control before it is gone.
        m_pManager->ReapObjects(this);
    }
}

std::wstring_view CControlUI::GetClass() const {
    return L"Control";
}

void* CControlUI::GetInterface(std::wstring_view name) {
    return name == L"Control" ? this : nullptr;
}

void CControlUI::SetManager(CWindowUIManager* manager, CControlUI* parent, bool init) {
    if (m_pCover) {
        // The cover gets the same manager, with this control as its parent.
        m_pCover->SetManager(manager, this, init);
    }
    // Moving to a different manager reaps this control from the old one first.
    if (m_pManager != nullptr && m_pManager != manager) {
        m_pManager->ReapObjects(this);
    }
    m_pManager = manager;
    m_pParent = parent;
    // `DoInit` runs only when asked for and when there is a manager to init against.
    if (init && manager != nullptr) {
        DoInit();
    }
}

void CControlUI::SetCover(std::unique_ptr<CControlUI> cover) {
    // Replacing the cover destroys the previous one. The new cover joins the current manager
    // without init.
    m_pCover = std::move(cover);
    if (m_pCover) {
        m_pCover->SetManager(m_pManager, this, false);
    }
}

void CControlUI::SetText(std::wstring_view text) {
    if (m_sText == text) {
        return;
    }
    m_sText = text;
    Invalidate();
}

std::wstring CControlUI::GetShownText() const {
    // Only the shown text has language tokens replaced; `GetText` returns it raw.
    return CDrawEngine::ReplaceLanguageTokens(GetText());
}

void CControlUI::SetPos(Rect rc, bool needInvalidate) {
    // An inverted rectangle collapses to zero width or height instead of going negative.
    if (rc.right < rc.left) {
        rc.right = rc.left;
    }
    if (rc.bottom < rc.top) {
        rc.bottom = rc.top;
    }
    // Invalidates twice: the old area before the rectangle changes, and the new area after.
    if (needInvalidate) {
        Invalidate();
    }
    m_rcItem = rc;
    m_bUpdateNeeded = false;
    if (needInvalidate) {
        Invalidate();
    }
    if (m_pCover && m_pCover->IsVisible()) {
        // The cover keeps this control's top-left corner, and its size is clamped to its own
        // limits: an item 300 wide with a cover maximum of 200 gives a cover 200 wide.
        Rect cover = rc;
        cover.right =
            cover.left + std::clamp(rc.width(), m_pCover->GetMinWidth(), m_pCover->GetMaxWidth());
        cover.bottom =
            cover.top + std::clamp(rc.height(), m_pCover->GetMinHeight(), m_pCover->GetMaxHeight());
        m_pCover->SetPos(cover, false);
    }
}

void CControlUI::SetPadding(const Rect& padding) {
    m_rcPadding = padding;
    NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
    if (cx < 0) {
        return;
    }
    m_cxyFixed.width = cx;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0) {
        return;
    }
    m_cxyFixed.height = cy;
    NeedParentUpdate();
}

int CControlUI::GetMaxWidth() const {
    // The maximum is never below the minimum, which keeps the `std::clamp` in `SetPos` well
    // formed.
    return std::max(m_cxyMax.width, m_cxyMin.width);
}
int CControlUI::GetMaxHeight() const {
    return std::max(m_cxyMax.height, m_cxyMin.height);
}

void CControlUI::SetVisible(bool visible) {
    if (m_bVisible == visible) {
        return;
    }
    // Effective visibility is recorded before the change; relayout is requested only when it
    // actually changes.
    const bool wasVisible = IsVisible();
    const bool hadFocus = m_pManager != nullptr && m_pManager->GetFocus() == this;
    m_bVisible = visible;
    // Any change of visibility clears the focus flag.
    m_bFocused = false;
    if (hadFocus && !IsVisible()) {
        m_pManager->SetFocus(nullptr, false);
    }
    if (IsVisible() != wasVisible) {
        NeedParentUpdate();
    }
    if (m_pCover) {
        // The cover's inner visibility follows this control's effective visibility.
        m_pCover->SetInternVisible(IsVisible());
    }
}

void CControlUI::SetInternVisible(bool visible) {
    m_bInternVisible = visible;
    // Hidden with its container (a page that is no longer selected): the
    // keyboard focus must not stay on something nobody sees.
    if (!IsVisible() && m_bFocused) {
        m_bFocused = false;
        if (m_pManager != nullptr && m_pManager->GetFocus() == this) {
            m_pManager->SetFocus(nullptr, false);
        }
    }
    if (m_pCover) {
        m_pCover->SetInternVisible(IsVisible());
    }
}

void CControlUI::SetEnabled(bool enabled) {
    if (m_bEnabled == enabled) {
        return;
    }
    m_bEnabled = enabled;
    Invalidate();
}

void CControlUI::SetBkColor(std::uint32_t color) {
    m_dwBackColor = color;
    Invalidate();
}

void CControlUI::SetBkImage(std::wstring_view image) {
    SetPicture(m_diBk, image);
}

void CControlUI::SetPicture(TImageDraw& draw, std::wstring_view image) {
    if (ReplacePicture(draw, image)) {
        Invalidate();
    }
}

CControlUI* CControlUI::FindControlAt(Point point) {
    // mouse="false": the pointer passes through to what lies beneath.
    if (!IsVisible() || !m_bMouseEnabled || !m_rcItem.contains(point)) {
        // Only the control itself is tested; the base class does not look at its cover.
        return nullptr;
    }
    return this;
}

void CControlUI::ApplyAttributeList(std::wstring_view list) {
    ForEachListedAttribute(list, [this](std::wstring_view name, std::wstring_view value) {
        SetAttribute(name, value);
    });
}

const std::wstring* CControlUI::GetCustomAttribute(std::wstring_view name) const {
    const auto it = m_mCustomAttrs.find(name);
    // Returns nullptr when no custom attribute has that name.
    return it == m_mCustomAttrs.end() ? nullptr : &it->second;
}

Size CControlUI::EstimateSize(Size) {
    return m_cxyFixed;
}

void CControlUI::Invalidate() {
    if (m_pManager != nullptr) {
        m_pManager->Invalidate(m_rcItem);
    }
}

void CControlUI::NeedUpdate() {
    // Marks this control, repaints it and asks the manager for a new layout.
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager != nullptr) {
        m_pManager->NeedUpdate();
    }
}

void CControlUI::NeedParentUpdate() {
    // A control with no parent marks itself instead.
    if (m_pParent != nullptr) {
        m_pParent->NeedUpdate();
    } else {
        NeedUpdate();
    }
}

bool CControlUI::DoPaint(DeviceContext& dc, const Rect& paint) {
    // The paint area is the request cut to this item; when they do not overlap nothing is drawn,
    // but the result is still true.
    m_rcPaint = paint.intersected(m_rcItem);
    if (m_rcPaint.isEmpty()) {
        return true;
    }
    {
        // The clip ends with the block, so the cover is painted outside the rounded clip.
        std::optional<CRenderClip> round;
        if (m_cxyBorderRound.width > 0 || m_cxyBorderRound.height > 0) {
            round.emplace(dc, m_rcItem, m_cxyBorderRound.width, m_cxyBorderRound.height);
        }
        PaintBkColor(dc);
        PaintBkImage(dc);
        PaintStatusImage(dc);
        PaintText(dc);
        PaintBorder(dc);
    }
    if (m_pCover && m_pCover->IsVisible()) {
        m_pCover->DoPaint(dc, paint);
    }
    return true;
}

void CControlUI::PaintBkColor(DeviceContext& dc) {
    // A background colour of 0 means none. A second colour draws a gradient over the whole item. A
    // fully opaque colour (alpha 0xFF) fills only the paint area, while a translucent one fills
    // the whole item.
    if (m_dwBackColor == 0) {
        return;
    }
    if (m_dwBackColor2 != 0) {
        CDrawEngine::DrawGradient(dc, m_rcItem, m_dwBackColor, m_dwBackColor2, m_dwBackColor3);
        return;
    }
    if ((m_dwBackColor >> 24) == 0xFF) {
        CDrawEngine::DrawColor(dc, m_rcPaint, m_dwBackColor);
    } else {
        CDrawEngine::DrawColor(dc, m_rcItem, m_dwBackColor);
    }
}

void CControlUI::PaintBkImage(DeviceContext& dc) {
    if (!m_diBk.sDrawString.empty()) {
        DrawImage(dc, m_diBk);
    }
}

void CControlUI::PaintStatusImage(DeviceContext&) {}
void CControlUI::PaintText(DeviceContext&) {}

void CControlUI::PaintBorder(DeviceContext& dc) {
    // The focus colour is used when focused and set; with neither colour in effect no border is
    // drawn.
    const std::uint32_t color =
        m_bFocused && m_dwFocusBorderColor != 0 ? m_dwFocusBorderColor : m_dwBorderColor;
    if (m_dwBorderColor == 0 && !(m_bFocused && m_dwFocusBorderColor != 0)) {
        return;
    }
    const Rect& b = m_rcBorderSize;
    // No side above 0 means no border.
    if (b.left <= 0 && b.top <= 0 && b.right <= 0 && b.bottom <= 0) {
        return;
    }
    if (m_cxyBorderRound.width > 0 || m_cxyBorderRound.height > 0) {
        // Rounded corners draw one outline whose width is taken from the left side only.
        if (b.left > 0) {
            CDrawEngine::DrawRoundRect(dc, m_rcItem, b.left, m_cxyBorderRound.width,
                                       m_cxyBorderRound.height, color, m_nBorderStyle);
        }
        return;
    }
    // Equal sides make one rectangle; otherwise each positive side is a separate strip, so
    // {1,0,1,2} draws left, right and bottom strips.
    if (b.left == b.top && b.left == b.right && b.left == b.bottom) {
        CDrawEngine::DrawRect(dc, m_rcItem, b.left, color, m_nBorderStyle);
        return;
    }
    const Rect& r = m_rcItem;
    if (b.left > 0) {
        CDrawEngine::DrawLine(dc, Rect{r.left, r.top, r.left + b.left, r.bottom}, b.left, color,
                              m_nBorderStyle);
    }
    if (b.top > 0) {
        CDrawEngine::DrawLine(dc, Rect{r.left, r.top, r.right, r.top + b.top}, b.top, color,
                              m_nBorderStyle);
    }
    if (b.right > 0) {
        CDrawEngine::DrawLine(dc, Rect{r.right - b.right, r.top, r.right, r.bottom}, b.right, color,
                              m_nBorderStyle);
    }
    if (b.bottom > 0) {
        CDrawEngine::DrawLine(dc, Rect{r.left, r.bottom - b.bottom, r.right, r.bottom}, b.bottom,
                              color, m_nBorderStyle);
    }
}

bool CControlUI::DrawImage(DeviceContext& dc, TImageDraw& image) {
    if (m_pManager == nullptr) {
        return false;
    }
    // Draws into the item rectangle, clipped to the current paint area; returns false with no
    // manager.
    return CDrawEngine::DrawImageString(dc, *m_pManager, m_rcItem, m_rcPaint, image);
}

}  // namespace SkinUI
