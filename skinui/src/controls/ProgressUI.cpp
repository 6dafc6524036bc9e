/*
 * Draws a progress bar as a label whose fore picture is cut to the filled share of its area.
 * RepairRange keeps the range and value consistent. FilledLength and EmptyLength turn them into
 * pixels using 64-bit arithmetic. PaintStatusImage fills from the left when horizontal and from
 * the bottom otherwise.
 */
#include "skinui/ProgressUI.h"
#include "skinui/LogicalPixels.h"

#include <limits>

#include "controls/AttributeTable.h"
#include "markup/AttributeValues.h"
#include "platform/ui/Font.h"
#include "skinui/DrawEngine.h"

namespace SkinUI {

namespace ui = platform::ui;

CProgressUI::CProgressUI() {
    m_uTextStyle = ui::kTextCenter | ui::kTextVCenter | ui::kTextSingleLine;
    SetFixedHeight(ScaleLength(12));
}

std::wstring_view CProgressUI::GetClass() const {
    return L"Progress";
}

void* CProgressUI::GetInterface(std::wstring_view name) {
    return name == L"Progress" ? this : CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal) {
    if (m_bHorizontal != horizontal) {
        m_bHorizontal = horizontal;
        Invalidate();
    }
}

void CProgressUI::SetMinValue(int min) {
    // Min and max are stored as given. An inverted range is repaired only by SetValue or the next
    // paint.
    m_nMin = min;
    Invalidate();
}

void CProgressUI::SetMaxValue(int max) {
    m_nMax = max;
    Invalidate();
}

void CProgressUI::SetValue(int value) {
    // The range is repaired before clamping, so a value attribute read before max is clamped to
    // the range as it stood at that moment.
    RepairRange();
    m_nValue = std::clamp(value, m_nMin, m_nMax);
    Invalidate();
}

void CProgressUI::SetForeImage(std::wstring_view image) {
    SetPicture(m_diFore, image);
}

void CProgressUI::RepairRange() {
    if (m_nMax <= m_nMin) {
        // The largest minimum has no room above it: the range moves down one.
        if (m_nMin == std::numeric_limits<int>::max()) {
            --m_nMin;
        }
        // Example: min 5 and max 5 become 5 to 6. A min at the int maximum drops by one, and max
        // takes the maximum.
        m_nMax = m_nMin + 1;
    }
    m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
}

std::int64_t CProgressUI::FilledLength(int length) const {
    // 64-bit: value and range span the whole int range, times the length.
    const std::int64_t span = std::int64_t{m_nMax} - m_nMin;
    if (span <= 0 || length <= 0) {
        return 0;
    }
    const std::int64_t done = std::clamp<std::int64_t>(std::int64_t{m_nValue} - m_nMin, 0, span);
    // Example: range 0 to 200, value 50 and width 100 give 50*100/200 = 25 pixels, rounded down.
    return done * length / span;
}

std::int64_t CProgressUI::EmptyLength(int length) const {
    const std::int64_t span = std::int64_t{m_nMax} - m_nMin;
    if (span <= 0 || length <= 0) {
        // With no span, the whole length counts as empty, clamped at zero.
        return std::max(length, 0);
    }
    const std::int64_t left = std::clamp<std::int64_t>(std::int64_t{m_nMax} - m_nValue, 0, span);
    // This serves as the top offset of a vertical bar. Example: value 50 of 0 to 200 on a
    // 100-pixel height gives 75, so the bottom 25 pixels are filled.
    return left * length / span;
}

struct ProgressAttributes {
    using P = CProgressUI;
    using V = std::wstring_view;

    static constexpr AttributeEntry<P> kTable[] = {
        {L"foreimage", [](P& p, V v) { p.SetForeImage(v); }},
        {L"hor", [](P& p, V v) { p.SetHorizontal(ParseBool(v)); }},
        {L"min", [](P& p, V v) { p.SetMinValue(ParseInt(v)); }},
        {L"max", [](P& p, V v) { p.SetMaxValue(ParseInt(v)); }},
        {L"value", [](P& p, V v) { p.SetValue(ParseInt(v)); }},
    };
};

void CProgressUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (!ApplyFromTable<CProgressUI>(ProgressAttributes::kTable, *this, name, value)) {
        CLabelUI::SetAttribute(name, value);
    }
}

void CProgressUI::PaintStatusImage(DeviceContext& dc) {
    RepairRange();
    if (m_diFore.sDrawString.empty()) {
        return;
    }
    const int width = m_rcItem.width();
    const int height = m_rcItem.height();
    Rect dest;
    if (m_bHorizontal) {
        dest = Rect{0, 0, static_cast<int>(FilledLength(width)), height};
    } else {
        dest = Rect{0, static_cast<int>(EmptyLength(height)), width, height};
    }
    // A value at the minimum gives an empty rectangle in either direction, so nothing is drawn.
    if (dest.isEmpty()) {
        return;
    }
    // The picture string is read on its first draw; the destination is set
    // afterwards on every paint.
    if (!m_diFore.bLoaded && m_pManager != nullptr) {
        CDrawEngine::DrawImageString(dc, *m_pManager, m_rcItem, Rect{}, m_diFore);
    }
    m_diFore.rcDest = dest;
    DrawImage(dc, m_diFore);
}

}  // namespace SkinUI
