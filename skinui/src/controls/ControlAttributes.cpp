/*
 * Maps the attribute names shared by all controls onto base-control setters or fields through one
 * static table. Lengths written in logical pixels are scaled before they are stored. Entries that
 * use setters repaint or ask for layout, while those that write fields directly do neither. Any
 * name not in the table is kept as a custom attribute for `GetCustomAttribute`.
 */
#include "controls/AttributeTable.h"
#include "markup/AttributeValues.h"
#include "skinui/ControlUI.h"
#include "skinui/LogicalPixels.h"

namespace SkinUI {

struct ControlAttributes {
    using C = CControlUI;
    using V = std::wstring_view;

    // "10,20,110,60" sets the offset to (10,20) and a fixed size of 100 by 40, all after scaling.
    // A right or bottom below left or top gives a negative length, which the fixed-size setters
    // ignore.
    static void Pos(C& c, V v) {
        const Rect r = ScaleRect(ParseRect(v));
        c.m_cXY = Size{r.left, r.top};
        c.SetFixedWidth(r.right - r.left);
        c.SetFixedHeight(r.bottom - r.top);
    }
    static void Float(C& c, V v) {
        // A single value is a plain on/off flag. A comma-separated value is stored as float
        // percentages and turns floating on.
        if (v.find(L',') == V::npos) {
            c.m_bFloat = ParseBool(v);
            return;
        }
        c.m_rcFloatPercent = ParseRect(v);
        c.m_bFloat = true;
    }
    static void BorderSize(C& c, V v) {
        // A single number applies to all four sides: "2" becomes {2,2,2,2} before scaling.
        if (v.find(L',') == V::npos) {
            const int size = ScaleLength(ParseInt(v));
            c.m_rcBorderSize = Rect{size, size, size, size};
        } else {
            c.m_rcBorderSize = ScaleRect(ParseRect(v));
        }
        c.Invalidate();
    }

    // A size limit; the unlimited maximum (9999) stays a plain large number.
    static int ScaledLimit(V v) {
        // Negative limits become 0. Values from 9999 up stay unscaled, so at a scale of 2 "9999"
        // stays 9999 rather than 19998.
        const int logical = std::max(0, ParseInt(v));
        return logical >= kUnlimited ? logical : ScaleLength(logical);
    }
    static constexpr int kUnlimited = 9999;

    static constexpr AttributeEntry<C> kTable[] = {
        {L"pos", &Pos},
        {L"padding", [](C& c, V v) { c.SetPadding(ScaleRect(ParseRect(v))); }},
        {L"bkcolor", [](C& c, V v) { c.SetBkColor(ParseColor(v)); }},
        {L"bkcolor1", [](C& c, V v) { c.SetBkColor(ParseColor(v)); }},
        {L"bkcolor2", [](C& c, V v) { c.m_dwBackColor2 = ParseColor(v); }},
        {L"bkcolor3", [](C& c, V v) { c.m_dwBackColor3 = ParseColor(v); }},
        {L"bordercolor", [](C& c, V v) { c.m_dwBorderColor = ParseColor(v); }},
        {L"focusbordercolor", [](C& c, V v) { c.m_dwFocusBorderColor = ParseColor(v); }},
        {L"colorhsl", [](C& c, V v) { c.m_bColorHSL = ParseBool(v); }},
        {L"bordersize", &BorderSize},
        {L"borderstyle", [](C& c, V v) { c.m_nBorderStyle = ParseInt(v); }},
        {L"borderround", [](C& c, V v) { c.m_cxyBorderRound = ScaleSize(ParseSize(v)); }},
        {L"focusround", [](C& c, V v) { c.m_cxyFocusRound = ScaleSize(ParseSize(v)); }},
        {L"bkimage", [](C& c, V v) { c.SetBkImage(v); }},
        {L"width", [](C& c, V v) { c.SetFixedWidth(ScaleLength(ParseInt(v))); }},
        {L"height", [](C& c, V v) { c.SetFixedHeight(ScaleLength(ParseInt(v))); }},
        {L"minwidth", [](C& c, V v) { c.m_cxyMin.width = ScaledLimit(v); }},
        {L"minheight", [](C& c, V v) { c.m_cxyMin.height = ScaledLimit(v); }},
        {L"maxwidth", [](C& c, V v) { c.m_cxyMax.width = ScaledLimit(v); }},
        {L"maxheight", [](C& c, V v) { c.m_cxyMax.height = ScaledLimit(v); }},
        {L"name", [](C& c, V v) { c.SetName(v); }},
        {L"text", [](C& c, V v) { c.SetText(v); }},
        {L"tooltip", [](C& c, V v) { c.m_sToolTip = v; }},
        {L"userdata", [](C& c, V v) { c.m_sUserData = v; }},
        {L"tag", [](C& c, V v) { c.m_pTag = ParseInt(v); }},
        {L"enabled", [](C& c, V v) { c.SetEnabled(ParseBool(v)); }},
        {L"mouse", [](C& c, V v) { c.m_bMouseEnabled = ParseBool(v); }},
        {L"keyboard", [](C& c, V v) { c.m_bKeyboardEnabled = ParseBool(v); }},
        {L"visible", [](C& c, V v) { c.SetVisible(ParseBool(v)); }},
        {L"float", &Float},
        {L"shortcut", [](C& c, V v) { c.m_chShortcut = v.empty() ? 0 : v.front(); }},
        {L"menu", [](C& c, V v) { c.m_bMenuUsed = ParseBool(v); }},
        {L"virtualwnd", [](C& c, V v) { c.m_sVirtualWnd = v; }},
    };
};

void CControlUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (!ApplyFromTable<CControlUI>(ControlAttributes::kTable, *this, name, value)) {
        // Unknown names are stored as custom attributes; a repeated name replaces the earlier
        // value.
        m_mCustomAttrs.insert_or_assign(std::wstring(name), std::wstring(value));
    }
}

}  // namespace SkinUI
