#pragma once
// The base of every control: position and size limits, visibility, the
// background (colours, gradient, picture), the border, text and custom
// attributes from markup, and painting in five steps (background colour,
// background picture, state pictures, text, border). Also used bare as a
// flexible spacer. Owned by its parent container (or the manager for the
// root); used from the user-interface thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/Geometry.h"
#include "skinui/EventMsg.h"
#include "skinui/ImageDraw.h"
#include "skinui/NotifyUI.h"

namespace SkinUI {

class CWindowUIManager;

// Bits of GetControlFlags.
inline constexpr unsigned UIFLAG_TABSTOP = 0x01;
inline constexpr unsigned UIFLAG_SETCURSOR = 0x02;
inline constexpr unsigned UIFLAG_WANTRETURN = 0x04;

// A listener returns false to refuse the event or notification: the later
// listeners of the control do not see it, nor, for an event, the control's
// own handling. A refused notification still reaches the window's receivers.
using EventListener = std::function<bool(TEventMsg&)>;
using NotifyListener = std::function<bool(TNotifyMsg&)>;
using platform::ui::DeviceContext;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;

class CControlUI {
public:
    CControlUI();
    // Tells the manager to forget the control (focus, hover, timers, queued
    // notifications, ...).
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual std::wstring_view GetClass() const;
    // This control when it is (or derives from) the named class; else null.
    virtual void* GetInterface(std::wstring_view name);
    // UIFLAG_* bits: tab stop, wants set-cursor events, wants Return.
    virtual unsigned GetControlFlags() const;
    // Performs the control's action ("click" for buttons); false when it is
    // hidden or disabled.
    virtual bool Activate();

    const std::wstring& GetName() const { return m_sName; }
    void SetName(std::wstring_view name) { m_sName = name; }
    virtual CWindowUIManager* GetManager() const { return m_pManager; }
    virtual void SetManager(CWindowUIManager* manager, CControlUI* parent, bool init = true);
    CControlUI* GetParent() const { return m_pParent; }
    CControlUI* GetCover() const { return m_pCover.get(); }
    void SetCover(std::unique_ptr<CControlUI> cover);

    virtual const std::wstring& GetText() const { return m_sText; }
    virtual void SetText(std::wstring_view text);
    // The text as the control shows it: %{id} tokens replaced by their
    // language strings (what the inspection file and a screen reader tell).
    virtual std::wstring GetShownText() const;

    // Position in window client coordinates.
    const Rect& GetPos() const { return m_rcItem; }
    virtual void SetPos(Rect rc, bool needInvalidate = true);
    const Rect& GetPadding() const { return m_rcPadding; }
    void SetPadding(const Rect& padding);
    Size GetFixedXY() const { return m_cXY; }
    int GetFixedWidth() const { return m_cxyFixed.width; }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return m_cxyFixed.height; }
    void SetFixedHeight(int cy);
    int GetMinWidth() const { return m_cxyMin.width; }
    int GetMinHeight() const { return m_cxyMin.height; }
    int GetMaxWidth() const;
    int GetMaxHeight() const;
    const Rect& GetFloatPercent() const { return m_rcFloatPercent; }

    virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
    virtual void SetVisible(bool visible = true);
    virtual void SetInternVisible(bool visible = true);
    bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool enabled = true);
    bool IsMouseEnabled() const { return m_bMouseEnabled; }
    void SetMouseEnabled(bool enabled = true) { m_bMouseEnabled = enabled; }
    bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
    void SetKeyboardEnabled(bool enabled = true) { m_bKeyboardEnabled = enabled; }
    bool IsFocused() const { return m_bFocused; }
    // Asks the manager for the focus.
    virtual void SetFocus();
    bool IsContextMenuUsed() const { return m_bMenuUsed; }
    wchar_t GetShortcut() const { return m_chShortcut; }
    const std::wstring& GetToolTip() const { return m_sToolTip; }
    int GetToolTipWidth() const { return m_nTooltipWidth; }
    // The virtual window ("virtualwnd") its notifications are routed to first.
    const std::wstring& GetVirtualWnd() const { return m_sVirtualWnd; }
    const std::wstring& GetUserData() const { return m_sUserData; }
    bool IsFloat() const { return m_bFloat; }
    void SetFloat(bool isFloat) { m_bFloat = isFloat; }

    std::uint32_t GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(std::uint32_t color);
    const std::wstring& GetBkImage() const { return m_diBk.sDrawString; }
    void SetBkImage(std::wstring_view image);
    std::uint32_t GetBorderColor() const { return m_dwBorderColor; }
    const Rect& GetBorderSize() const { return m_rcBorderSize; }
    Size GetBorderRound() const { return m_cxyBorderRound; }
    // Corner ellipse of the keyboard focus ring ("focusround"), else the border's.
    Size GetFocusRound() const {
        return m_cxyFocusRound.width > 0 ? m_cxyFocusRound : m_cxyBorderRound;
    }

    // The topmost visible control under the point that takes the mouse, this
    // one included; null when there is none.
    virtual CControlUI* FindControlAt(Point point);

    // The initialisation hook: runs when the control is attached to its
    // manager with initialisation (after building).
    virtual void DoInit();
    // Offers the event to the event listeners, then to DoEvent.
    void Event(TEventMsg& event);
    // The control's own reaction to an event; the base bubbles what it does
    // not handle to the parent.
    virtual void DoEvent(TEventMsg& event);
    void AddEventListener(EventListener listener) { m_OnEvent.push_back(std::move(listener)); }
    void AddNotifyListener(NotifyListener listener) { m_OnNotify.push_back(std::move(listener)); }
    // Runs the notify listeners; false when one refused the record.
    bool NotifyListeners(TNotifyMsg& msg);
    // Markup attributes; unknown names become custom attributes.
    virtual void SetAttribute(std::wstring_view name, std::wstring_view value);
    void ApplyAttributeList(std::wstring_view list);
    const std::wstring* GetCustomAttribute(std::wstring_view name) const;

    virtual Size EstimateSize(Size available);
    // Paints the part of the control inside `paint`; false stops the walk
    // of the parent.
    virtual bool DoPaint(DeviceContext& dc, const Rect& paint);
    virtual void PaintBkColor(DeviceContext& dc);
    virtual void PaintBkImage(DeviceContext& dc);
    virtual void PaintStatusImage(DeviceContext& dc);
    virtual void PaintText(DeviceContext& dc);
    virtual void PaintBorder(DeviceContext& dc);

    void Invalidate();
    void NeedUpdate();
    void NeedParentUpdate();
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }

    bool DrawImage(DeviceContext& dc, TImageDraw& image);

protected:
    // A picture of the control (background, state or fore picture): the same
    // string with its picture loaded keeps the record; anything else resets
    // it and repaints.
    void SetPicture(TImageDraw& draw, std::wstring_view image);
    // A control whose mouse is disabled hands mouse events to its parent
    // (or, without one, to the base reaction); true when it did, and the
    // control must not react to the event itself.
    bool PassMouseEventUp(TEventMsg& event);

    CWindowUIManager* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    std::unique_ptr<CControlUI> m_pCover;
    std::wstring m_sName;
    std::wstring m_sText;
    std::wstring m_sToolTip;
    std::wstring m_sUserData;
    std::wstring m_sVirtualWnd;
    std::intptr_t m_pTag = 0;
    Rect m_rcItem;
    Rect m_rcPaint;
    Rect m_rcPadding;
    Size m_cXY;
    Size m_cxyFixed;
    Size m_cxyMin;
    Size m_cxyMax{9999, 9999};
    Rect m_rcFloatPercent;
    bool m_bVisible = true;
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    bool m_bFocused = false;
    bool m_bFloat = false;
    bool m_bMenuUsed = false;
    bool m_bUpdateNeeded = true;
    bool m_bColorHSL = false;
    wchar_t m_chShortcut = 0;
    std::uint32_t m_dwBackColor = 0;
    std::uint32_t m_dwBackColor2 = 0;
    std::uint32_t m_dwBackColor3 = 0;
    std::uint32_t m_dwBorderColor = 0;
    std::uint32_t m_dwFocusBorderColor = 0;
    Rect m_rcBorderSize;
    int m_nBorderStyle = 0;
    Size m_cxyBorderRound;
    Size m_cxyFocusRound;
    TImageDraw m_diBk;
    int m_nTooltipWidth = 300;
    std::map<std::wstring, std::wstring, std::less<>> m_mCustomAttrs;
    std::vector<EventListener> m_OnEvent;
    std::vector<NotifyListener> m_OnNotify;

    friend struct ControlAttributes;
};

}  // namespace SkinUI
