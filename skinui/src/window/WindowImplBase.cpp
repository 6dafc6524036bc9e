// Message dispatch and the default handlers of a skinned, borderless window.
#include <algorithm>
#include <iterator>

#include "skinui/WindowImplBase.h"

#include "platform/StartupTrace.h"
#include "platform/Text.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "window/SkinLoading.h"

namespace SkinUI {

namespace ui = platform::ui;

// A "click" notification is routed to OnClick.
const TNotifyMapEntry WindowImplBase::kNotifyEntries[] = {
    NotifyOnRecord<WindowImplBase, &WindowImplBase::OnClick>(L"click"),
};
// The map names CNotifyPump's map as its base.
const TNotifyMap WindowImplBase::kNotifyMap{&CNotifyPump::kNotifyMap, kNotifyEntries};

WindowImplBase::WindowImplBase() = default;
WindowImplBase::~WindowImplBase() = default;

const TNotifyMap* WindowImplBase::GetNotifyMap() const {
    return &kNotifyMap;
}

std::wstring_view WindowImplBase::GetSuperClassName() const {
    return {};
}

std::uint32_t WindowImplBase::GetClassStyle() const {
    // This class style makes double-click messages arrive, which PressTwice needs.
    return ui::kClassDoubleClicks;
}

void WindowImplBase::OnNotify(TNotifyMsg& msg) {
    // NotifyPump dispatches through the map returned by GetNotifyMap.
    NotifyPump(msg);
}

std::unique_ptr<CControlUI> WindowImplBase::CreateCustomControl(std::wstring_view) {
    return nullptr;
}

void WindowImplBase::OnInitWindow() {}

std::uint32_t WindowImplBase::GetWindowStyle() const {
    return ui::GetWindowStyle(m_hWnd);
}

int WindowImplBase::GetSkinSource() const {
    return kSkinSourceFolder;
}

std::wstring WindowImplBase::GetSkinArchiveName() const {
    return {};
}

std::intptr_t WindowImplBase::GetSkinResourceId() const {
    return 0;
}

// Buttons act by name: closebtn, minbtn, maxbtn and restorebtn. Clicks on any other name, or
// without a sender, are ignored.
void WindowImplBase::OnClick(TNotifyMsg& msg) {
    if (msg.pSender == nullptr) {
        return;
    }
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"closebtn") {
        Close(IDOK);
    } else if (name == L"minbtn") {
        // These go through system commands, so OnSysCommand can swap the maximize and restore
        // buttons.
        SendMessage(ui::kMsgSysCommand, ui::kSysCommandMinimize, 0);
    } else if (name == L"maxbtn") {
        SendMessage(ui::kMsgSysCommand, ui::kSysCommandMaximize, 0);
    } else if (name == L"restorebtn") {
        SendMessage(ui::kMsgSysCommand, ui::kSysCommandRestore, 0);
    }
}

// Only Return and Escape key-downs are passed on, and handled is never changed. SkinFrame
// overrides this to swallow Escape.
MessageResult WindowImplBase::FilterMessage(MessageId uMsg, WParam wParam, LParam, bool& handled) {
    static_cast<void>(handled);
    if (uMsg == ui::kMsgKeyDown && (wParam == ui::kKeyReturn || wParam == ui::kKeyEscape)) {
        return OnDefaultKey(wParam);
    }
    return 0;
}

MessageResult WindowImplBase::OnDefaultKey(WParam wParam) {
    if (wParam == ui::kKeyEscape) {
        // Escape closes with IDOK and returns 1; Return returns 0.
        Close(IDOK);
        return 1;
    }
    return 0;
}

void WindowImplBase::OnWindowDestroyed() {
    // The filter and the notifier are removed before the root's objects are reaped.
    m_PaintManager.RemovePreMessageFilter(this);
    m_PaintManager.RemoveNotifier(this);
    if (CControlUI* root = m_PaintManager.GetRoot()) {
        m_PaintManager.ReapObjects(root);
    }
}

// This is a linear table lookup. A message that is not listed gets null and goes to
// OnOtherMessage.
WindowImplBase::MessageHandler WindowImplBase::HandlerFor(MessageId uMsg) {
    struct HandlerRow {
        MessageId message;
        MessageHandler handler;
    };
    static constexpr HandlerRow kHandlers[] = {
        {ui::kMsgCreate, &WindowImplBase::OnCreate},
        {ui::kMsgDestroy, &WindowImplBase::OnDestroy},
        {ui::kMsgSize, &WindowImplBase::OnSize},
        {ui::kMsgSetFocus, &WindowImplBase::OnSetFocus},
        {ui::kMsgKillFocus, &WindowImplBase::OnKillFocus},
        {ui::kMsgClose, &WindowImplBase::OnClose},
        {ui::kMsgGetMinMaxInfo, &WindowImplBase::OnGetMinMaxInfo},
        {ui::kMsgNcCalcSize, &WindowImplBase::OnNcCalcSize},
        {ui::kMsgNcHitTest, &WindowImplBase::OnNcHitTest},
        {ui::kMsgNcPaint, &WindowImplBase::OnNcPaint},
        {ui::kMsgNcActivate, &WindowImplBase::OnNcActivate},
        {ui::kMsgKeyDown, &WindowImplBase::OnKeyDown},
        {ui::kMsgChar, &WindowImplBase::OnChar},
        {ui::kMsgSysCommand, &WindowImplBase::OnSysCommand},
        {ui::kMsgMouseMove, &WindowImplBase::OnMouseMove},
        {ui::kMsgLButtonDown, &WindowImplBase::OnLButtonDown},
        {ui::kMsgLButtonUp, &WindowImplBase::OnLButtonUp},
        {ui::kMsgMouseWheel, &WindowImplBase::OnMouseWheel},
        {ui::kMsgMouseHover, &WindowImplBase::OnMouseHover},
    };
    const auto row = std::find_if(std::begin(kHandlers), std::end(kHandlers),
                                  [uMsg](const HandlerRow& r) { return r.message == uMsg; });
    return row != std::end(kHandlers) ? row->handler : nullptr;
}

// The steps run in order: the table handler, then OnOtherMessage, then the manager, then the
// default window procedure. A step stops the chain by leaving handled true.
MessageResult WindowImplBase::HandleMessage(MessageId uMsg, WParam wParam, LParam lParam) {
    MessageResult result = 0;
    bool handled = true;
    if (const MessageHandler handler = HandlerFor(uMsg)) {
        result = (this->*handler)(uMsg, wParam, lParam, handled);
        if (handled) {
            return result;
        }
    }
    // The flag is reset because a table handler may have cleared it.
    handled = true;
    result = OnOtherMessage(uMsg, wParam, lParam, handled);
    if (handled) {
        return result;
    }
    if (m_PaintManager.HandleWindowMessage(uMsg, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// Each generated handler declines by clearing handled, so the message moves on down the chain.
#define SKINUI_UNHANDLED(Handler)                                                     \
    MessageResult WindowImplBase::Handler(MessageId, WParam, LParam, bool& handled) { \
        handled = false;                                                              \
        return 0;                                                                     \
    }
SKINUI_UNHANDLED(OnClose)
SKINUI_UNHANDLED(OnDestroy)
SKINUI_UNHANDLED(OnMouseWheel)
SKINUI_UNHANDLED(OnMouseHover)
SKINUI_UNHANDLED(OnChar)
SKINUI_UNHANDLED(OnKeyDown)
SKINUI_UNHANDLED(OnKillFocus)
SKINUI_UNHANDLED(OnSetFocus)
SKINUI_UNHANDLED(OnLButtonDown)
SKINUI_UNHANDLED(OnLButtonUp)
SKINUI_UNHANDLED(OnMouseMove)
SKINUI_UNHANDLED(OnOtherMessage)
#undef SKINUI_UNHANDLED

MessageResult WindowImplBase::OnNcPaint(MessageId, WParam, LParam, bool&) {
    // Returns 0 with handled still true, so no non-client frame is painted.
    return 0;
}

MessageResult WindowImplBase::OnNcActivate(MessageId, WParam wParam, LParam, bool& handled) {
    // A minimized window gets default activation handling as well.
    if (ui::IsIconic(m_hWnd)) {
        handled = false;
    }
    // The result is 1 when deactivating (wParam 0) and 0 otherwise.
    return wParam == 0 ? 1 : 0;
}

MessageResult WindowImplBase::OnNcCalcSize(MessageId, WParam, LParam lParam, bool&) {
    auto* params = reinterpret_cast<ui::NcCalcSizeParams*>(lParam);
    // Only while maximized is the client rectangle resized to the monitor's work area, keeping its
    // left and top.
    if (params != nullptr && ui::IsZoomed(m_hWnd)) {
        const ui::Rect work = ui::GetMonitorInfoForWindow(m_hWnd).workArea;
        ui::Rect& client = params->proposed[0];
        client.right = client.left + work.width();
        client.bottom = client.top + work.height();
        return ui::kClassHorizontalRedraw | ui::kClassVerticalRedraw;
    }
    return 0;
}

MessageResult WindowImplBase::OnNcHitTest(MessageId, WParam, LParam lParam, bool&) {
    // The pointer comes in screen coordinates and is compared with client coordinates.
    const ui::Point point = ui::ScreenToClient(m_hWnd, ui::PointFromLParam(lParam));
    const ui::Rect client = ui::GetClientRect(m_hWnd);
    const WindowSettings& settings = m_PaintManager.GetWindowSettings();
    // Sizing borders exist only while not maximized. The top and bottom bands are tested first, so
    // corners win: with sizeBox left 4, a point at x 2 and y 1 inside the top band gives top-left.
    if (!ui::IsZoomed(m_hWnd)) {
        const ui::Rect& box = settings.sizeBox;
        const bool left = point.x < client.left + box.left;
        const bool right = point.x >= client.right - box.right;
        if (point.y < client.top + box.top) {
            return left ? ui::kHitTopLeft : right ? ui::kHitTopRight : ui::kHitTop;
        }
        if (point.y >= client.bottom - box.bottom) {
            return left ? ui::kHitBottomLeft : right ? ui::kHitBottomRight : ui::kHitBottom;
        }
        if (left) {
            return ui::kHitLeft;
        }
        if (right) {
            return ui::kHitRight;
        }
    }
    const ui::Rect& caption = settings.caption;
    // The caption's left and right are insets from the client edges, while its top and bottom are
    // absolute.
    if (point.x >= client.left + caption.left && point.x < client.right - caption.right &&
        point.y >= caption.top && point.y < caption.bottom) {
        CControlUI* control = m_PaintManager.FindControl(point);
        if (control != nullptr) {
            const std::wstring_view cls = control->GetClass();
            const auto is = [cls](std::wstring_view name) {
                return platform::EqualsIgnoreCase(cls, name);
            };
            // A caption over any control except a Button, Option or Text drags the window. Those
            // three, or no control at all, stay in the client area.
            if (!is(L"Button") && !is(L"Option") && !is(L"Text")) {
                return ui::kHitCaption;
            }
        }
    }
    return ui::kHitClient;
}

MessageResult WindowImplBase::OnGetMinMaxInfo(MessageId, WParam, LParam lParam, bool& handled) {
    auto* info = reinterpret_cast<ui::MinMaxInfo*>(lParam);
    if (info != nullptr) {
        const ui::MonitorInfo monitor = ui::GetMonitorInfoForWindow(m_hWnd);
        // The maximized position is relative to the monitor: a work area whose top is 40 on a
        // monitor whose top is 0 gives y 40.
        info->maxPosition = {monitor.workArea.left - monitor.monitor.left,
                             monitor.workArea.top - monitor.monitor.top};
        info->maxTrackSize = {monitor.workArea.width(), monitor.workArea.height()};
        const ui::Size minimum = m_PaintManager.GetWindowSettings().minInfo;
        info->minTrackSize = {minimum.width, minimum.height};
    }
    // Declining after filling the fields lets default processing run too.
    handled = false;
    return 0;
}

MessageResult WindowImplBase::OnSize(MessageId, WParam wParam, LParam, bool& handled) {
    const ui::Size corner = m_PaintManager.GetWindowSettings().roundCorner;
    // Minimizing, or a 0x0 corner, leaves the region alone.
    if (wParam != ui::kSizeMinimized && (corner.width != 0 || corner.height != 0)) {
        ui::Rect rect = ui::GetWindowRect(m_hWnd);
        // The region uses window coordinates and is one pixel larger in each dimension: a window
        // of 800x600 gives 0,0,801,601.
        rect = ui::Rect{0, 0, rect.width() + 1, rect.height() + 1};
        ui::SetWindowRegion(m_hWnd, ui::Region::roundRect(rect, corner.width, corner.height), true);
    }
    handled = false;
    return 0;
}

MessageResult WindowImplBase::OnSysCommand(MessageId uMsg, WParam wParam, LParam lParam, bool&) {
    // The low four bits of the command are masked off. Close becomes a close message, so OnClose
    // and the manager see it.
    if ((wParam & 0xFFF0) == ui::kSysCommandClose) {
        SendMessage(ui::kMsgClose, 0, 0);
        return 0;
    }
    const bool wasZoomed = ui::IsZoomed(m_hWnd);
    const MessageResult result = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    // The command may have destroyed the window. The buttons are toggled only when both exist.
    if (ui::IsWindow(m_hWnd) && wasZoomed != ui::IsZoomed(m_hWnd)) {
        CControlUI* maxButton = m_PaintManager.FindControl(L"maxbtn");
        CControlUI* restoreButton = m_PaintManager.FindControl(L"restorebtn");
        if (maxButton != nullptr && restoreButton != nullptr) {
            const bool zoomed = ui::IsZoomed(m_hWnd);
            maxButton->SetVisible(!zoomed);
            restoreButton->SetVisible(zoomed);
        }
    }
    return result;
}

MessageResult WindowImplBase::OnCreate(MessageId, WParam, LParam, bool&) {
    constexpr std::uint32_t kClipBoth = ui::kStyleClipSiblings | ui::kStyleClipChildren;
    const std::uint32_t style = ui::GetWindowStyle(m_hWnd);
    // Removing the caption and then signalling a frame change makes the system recompute the frame
    // through OnNcCalcSize.
    ui::SetWindowStyle(m_hWnd, (style & ~ui::kStyleCaption) | kClipBoth);
    const ui::Rect frame = ui::GetWindowRect(m_hWnd);
    ui::SetWindowPos(m_hWnd, WindowHandle::None, frame.left, frame.top, frame.width(),
                     frame.height(), ui::kPosFrameChanged);

    m_PaintManager.AttachWindow(m_hWnd);
    // The filter is registered before the skin is built, so FilterMessage sees keys from the
    // start.
    m_PaintManager.AddPreMessageFilter(this);

    if (!PrepareSkinSource(SkinRequest{GetSkinSource(), GetSkinDir(), GetSkinArchiveName(),
                                       GetSkinResourceId()})) {
        return 0;
    }
    platform::TraceStartupPhase("skin open");
    CSkinBuilder builder;
    std::unique_ptr<CControlUI> root;
    // The "xml" type is passed only for an XML resource source.
    if (GetSkinSource() == kSkinSourceXmlResource) {
        root = builder.Create(GetSkinMarkupName(), L"xml", this, &m_PaintManager);
    } else {
        root = builder.Create(GetSkinMarkupName(), {}, this, &m_PaintManager);
    }
    if (!root) {
        // This call never returns.
        FailSkinLoading();
    }
    platform::TraceStartupPhase("markup built");
    m_PaintManager.AttachRoot(std::move(root));
    m_PaintManager.DecodeBackgroundAhead();
    const ui::Size initial = m_PaintManager.GetWindowSettings().initSize;
    // A size is applied only when both sides are positive, and the position is kept.
    if (initial.width > 0 && initial.height > 0) {
        ui::SetWindowPos(m_hWnd, WindowHandle::None, 0, 0, initial.width, initial.height,
                         ui::kPosNoMove | ui::kPosNoZOrder | ui::kPosNoActivate);
    }
    // The notifier and OnInitWindow come last, so derived windows find the root and the settings
    // in place.
    m_PaintManager.AddNotifier(this);
    OnInitWindow();
    return 0;
}

}  // namespace SkinUI
