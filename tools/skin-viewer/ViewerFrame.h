#pragma once
// The window skin-viewer shows: a skinned frame of one markup file that
// prints every notification it receives, one line each, flushed at once:
//   notify <type> <sender name, or - when it has none> <wParam> <lParam>
#include <string>

#include "skinui/SkinFrame.h"

namespace quibex::tools {

class ViewerFrame : public SkinUI::CSkinFrame {
public:
    ViewerFrame(int skinSource, std::wstring markupName);

    // The skin's archive resource of the installer ("ZIPRES" 147).
    static constexpr int kArchiveResourceId = 147;

    void OnNotify(SkinUI::TNotifyMsg& msg) override;
    // The installer's frame-sequence controls, as its windows make them.
    std::unique_ptr<SkinUI::CControlUI> CreateCustomControl(std::wstring_view name) override;
};

// "MainWnd.xml" → "MainWnd": the class of a window is its markup name up
// to the first ".".
std::wstring WindowClassOf(std::wstring_view markupName);

}  // namespace quibex::tools
