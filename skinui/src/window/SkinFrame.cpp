// The installer's frame: skin from its construction record, no Escape.
#include "skinui/SkinFrame.h"

#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"
#include "shadow/ShadowAttributes.h"

namespace SkinUI {

namespace ui = platform::ui;

// The record is moved in, and every skin getter below reads one of its fields.
CSkinFrame::CSkinFrame(TSkinFrameRecord record) : m_record(std::move(record)) {}

CSkinFrame::~CSkinFrame() = default;

std::wstring_view CSkinFrame::GetWindowClassName() const {
    // The view points into m_record and stays valid as long as the frame.
    return m_record.sWindowClassName;
}

std::wstring CSkinFrame::GetSkinDir() const {
    return m_record.sSkinFolder;
}

std::wstring CSkinFrame::GetSkinMarkupName() const {
    return m_record.sSkinMarkupName;
}

int CSkinFrame::GetSkinSource() const {
    return m_record.SkinSource;
}

std::intptr_t CSkinFrame::GetSkinResourceId() const {
    return m_record.nResourceId;
}

void CSkinFrame::OnInitWindow() {
    constexpr std::uint32_t kCaptionAndMaximizeBox = ui::kStyleCaption | ui::kStyleMaximizeBox;
    // The caption and maximize-box styles are cleared on top of what OnCreate already removed.
    ui::SetWindowStyle(m_hWnd, ui::GetWindowStyle(m_hWnd) & ~kCaptionAndMaximizeBox);
    // This runs from OnCreate after the root is attached, so the manager's attributes are already
    // parsed.
    SetUpShadowFromAttributes(m_shadow, m_hWnd, GetManager());
}

MessageResult CSkinFrame::FilterMessage(MessageId uMsg, WParam wParam, LParam lParam,
                                        bool& handled) {
    // Escape is swallowed before the base filter, so WindowImplBase::OnDefaultKey never closes
    // this frame. Return still reaches the base.
    if (uMsg == ui::kMsgKeyDown && wParam == ui::kKeyEscape) {
        handled = true;
        return 0;
    }
    return WindowImplBase::FilterMessage(uMsg, wParam, lParam, handled);
}

}  // namespace SkinUI
