#include "ui/PromptWindows.h"

#include "ui/ShowMessageWnd.h"

namespace quibex {

namespace {

const wchar_t* SkinOf(PromptWindow window) {
    switch (window) {
        case PromptWindow::MessageBox1:
            return kMessageBox1Skin;
        case PromptWindow::MessageBox2:
            return kMessageBox2Skin;
        case PromptWindow::InstalledPathTip:
            return kInstalledPathTipSkin;
        case PromptWindow::NetworkTip:
            return kNetworkTipSkin;
        case PromptWindow::ExitTip:
            break;
    }
    return kExitTipSkin;
}

// The two generic message boxes show the caller's caption and text; the
// three questions keep their skin's own.
bool GivesTexts(PromptWindow window) {
    return window == PromptWindow::MessageBox1 || window == PromptWindow::MessageBox2;
}

}  // namespace

int ShowPromptWindow(platform::ui::WindowHandle owner, const Prompt& prompt) {
    const SkinUI::TSkinFrameRecord record = MakeSkinFrameRecord(SkinOf(prompt.window));
    if (!GivesTexts(prompt.window)) {
        // A question may name its cause in place of the skin's text.
        return ShowMessageWnd(owner, record, prompt.text.empty() ? nullptr : prompt.text.c_str(),
                              nullptr);
    }
    return ShowMessageWnd(owner, record, prompt.text.c_str(), prompt.caption.c_str());
}

}  // namespace quibex
