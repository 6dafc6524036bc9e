/*
 * Supplies the viewer's frame: the constructor points the skinned frame at a skin source and
 * markup, each notification is printed to standard output and then handed to the base frame, and
 * custom controls come from the skin library's sequence factory.
 */
#include "ViewerFrame.h"

#include <cstdio>

#include "platform/Text.h"
#include "skinui/ControlUI.h"
#include "skinui/SkinBuilder.h"

namespace quibex::tools {

std::wstring WindowClassOf(std::wstring_view markupName) {
    // With no dot, find gives npos and the whole name is kept; "a.b.xml" gives "a".
    return std::wstring(markupName.substr(0, markupName.find(L'.')));
}

ViewerFrame::ViewerFrame(int skinSource, std::wstring markupName)
    : CSkinFrame(SkinUI::TSkinFrameRecord{skinSource, kArchiveResourceId, L"", markupName,
                                          WindowClassOf(markupName)}) {}

void ViewerFrame::OnNotify(SkinUI::TNotifyMsg& msg) {
    const std::wstring sender = msg.pSender != nullptr ? msg.pSender->GetName() : L"";
    std::printf("notify %s %s %ju %jd\n", platform::WideToUtf8(msg.sType).c_str(),
                sender.empty() ? "-" : platform::WideToUtf8(sender).c_str(),
                static_cast<std::uintmax_t>(msg.wParam), static_cast<std::intmax_t>(msg.lParam));
    std::fflush(stdout);
    CSkinFrame::OnNotify(msg);
}

std::unique_ptr<SkinUI::CControlUI> ViewerFrame::CreateCustomControl(std::wstring_view name) {
    return SkinUI::CreateSequenceControl(name);
}

}  // namespace quibex::tools
