#pragma once
// The installer's window frame: a skinned window whose skin source, markup
// and class name come from a construction record, which keeps Escape from
// closing it and shows the drop shadow its Window element asks for.
#include <string>

#include "skinui/WindowImplBase.h"
#include "skinui/WndShadow.h"

namespace SkinUI {

// Copied into the frame at construction.
struct TSkinFrameRecord {
    int SkinSource = kSkinSourceArchiveResource;
    int nResourceId = 0;
    std::wstring sSkinFolder;
    std::wstring sSkinMarkupName;   // "MainWnd.xml"
    std::wstring sWindowClassName;  // "MainWnd"
};

class CSkinFrame : public WindowImplBase {
public:
    explicit CSkinFrame(TSkinFrameRecord record);
    ~CSkinFrame() override;

    const TSkinFrameRecord& GetFrameRecord() const { return m_record; }
    const CWndShadow& GetShadow() const { return m_shadow; }

    // Escape key downs are claimed and do nothing; the rest as the base.
    MessageResult FilterMessage(MessageId uMsg, WParam wParam, LParam lParam,
                                bool& handled) override;

protected:
    std::wstring_view GetWindowClassName() const override;
    // Clears the caption and maximise-box styles, then sets up the shadow.
    void OnInitWindow() override;
    std::wstring GetSkinDir() const override;
    std::wstring GetSkinMarkupName() const override;
    int GetSkinSource() const override;
    std::intptr_t GetSkinResourceId() const override;

private:
    TSkinFrameRecord m_record;
    CWndShadow m_shadow;
};

}  // namespace SkinUI
