/*
 * Shows a skinned modal prompt and returns its result. Texts are set on the labels the skin
 * provides, and the window is centred and run modally. When the window cannot be created, a system
 * error box takes its place and the result is kMessageResultOther.
 */
#include "ui/ShowMessageWnd.h"

#include <memory>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Styles.h"
#include "skinui/ControlUI.h"
#include "ui/WizardTexts.h"

namespace ui = platform::ui;

namespace {

// Built-in texts used when the registered language table has no entry for their ids.
constexpr wchar_t kMessageWindowTitle[] = L"消息框";
constexpr std::uint32_t kMessageWindowStyle = ui::kStyleVisible | ui::kStyleOverlappedWindow;
constexpr wchar_t kPromptFailedText[] = L"安装程序无法显示提示窗口，请重新下载安装程序后再试。";
constexpr wchar_t kPromptFailedCaption[] = L"Quibex 安装程序";  // the wizard's title

}  // namespace

int ShowMessageWnd(ui::WindowHandle owner, const SkinUI::TSkinFrameRecord& record,
                   const wchar_t* text, const wchar_t* caption) {
    // Owned here, so the window object is freed once the modal loop has returned and the result
    // has been read.
    const auto window = std::make_unique<CMessageBoxWnd>(record);
    const std::wstring title = WizardText(kMessageWindowTitleTextId, kMessageWindowTitle);
    if (window->Create(owner, title.c_str(), kMessageWindowStyle, 0) == ui::WindowHandle::None) {
        // Nobody saw the question: say so, and answer as a close, never as a choice.
        static_cast<void>(
            ui::MessageBox(owner, WizardText(kPromptFailedTextId, kPromptFailedText).c_str(),
                           WizardText(kWizardTitleTextId, kPromptFailedCaption).c_str(),
                           ui::kMessageBoxIconError));
        return kMessageResultOther;
    }
    // A null text, or a skin without the label, leaves the skin's own text in place.
    if (text != nullptr && window->GetTextLabel() != nullptr) {
        window->GetTextLabel()->SetText(text);
    }
    if (caption != nullptr && window->GetCaptionLabel() != nullptr) {
        window->GetCaptionLabel()->SetText(caption);
    }
    window->CenterWindow();
    window->ShowModal();
    // Read after ShowModal returns, so it is the choice that closed the window.
    return window->GetResult();
}
