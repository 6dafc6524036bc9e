// One prompt of the installer's skin over an owner window, for the tests
// that answer it from outside (xdotool under Xvfb). Prints where the prompt
// and its buttons are on the screen once it is up, then its result:
//   prompt <class> at <left>,<top>,<right>,<bottom>
//   control <name> <x>,<y>        (okBtn, cancelBtn, closebtn when present)
//   result <n> owner enabled <0|1>
// Usage: prompt-probe <markup name> [text [caption]]
#include <cstdio>
#include <string>

#include "platform/Text.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Ui.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "ui/ShowMessageWnd.h"

namespace ui = platform::ui;

namespace {

constexpr std::uintptr_t kLookTimer = 1;
constexpr int kLookEveryMs = 50;
// Ticks after the first layout before the places are printed: the server
// has mapped the prompt by then.
constexpr int kSettleTicks = 4;

ui::WindowHandle g_owner = ui::WindowHandle::None;
int g_settled = 0;
bool g_printed = false;

void PrintPlaces(CMessageBoxWnd& prompt) {
    const ui::Rect r = ui::GetWindowRect(prompt.GetHWND());
    std::printf("prompt %s at %d,%d,%d,%d\n",
                platform::WideToUtf8(ui::GetWindowClassName(prompt.GetHWND())).c_str(), r.left,
                r.top, r.right, r.bottom);
    for (const wchar_t* name : {L"okBtn", L"cancelBtn", L"closebtn"}) {
        if (SkinUI::CControlUI* control = prompt.GetManager().FindControl(name)) {
            const ui::Rect& c = control->GetPos();
            const ui::Point screen = ui::ClientToScreen(
                prompt.GetHWND(), {(c.left + c.right) / 2, (c.top + c.bottom) / 2});
            std::printf("control %s %d,%d\n", platform::WideToUtf8(name).c_str(), screen.x,
                        screen.y);
        }
    }
    std::fflush(stdout);
}

void Look() {
    const ui::WindowHandle active = ui::GetActiveWindow();
    if (g_printed || active == g_owner || ui::GetOwnerWindow(active) != g_owner ||
        !ui::IsWindowVisible(active)) {
        return;
    }
    auto* prompt = dynamic_cast<CMessageBoxWnd*>(
        reinterpret_cast<SkinUI::CWindowWnd*>(ui::GetWindowUserData(active)));
    if (prompt == nullptr || prompt->GetManager().IsLayoutNeeded() || ++g_settled < kSettleTicks) {
        return;
    }
    PrintPlaces(*prompt);
    g_printed = true;
}

ui::MessageResult OwnerProc(ui::WindowHandle window, ui::MessageId message, ui::WParam wParam,
                            ui::LParam lParam) {
    if (message == ui::kMsgTimer && wParam == kLookTimer) {
        Look();
        return 0;
    }
    return ui::DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: prompt-probe <markup name> [text [caption]]\n");
        return 2;
    }
    const ui::UiStartResult started = ui::InitializeUi();
    if (!started.ok) {
        std::fprintf(stderr, "%s\n", started.message.c_str());
        return 1;
    }
    ui::WindowClass ownerClass;
    ownerClass.name = L"PromptProbeOwner";
    ownerClass.procedure = &OwnerProc;
    ownerClass.background = ui::Color::rgb(240, 244, 248);
    if (ui::RegisterWindowClass(ownerClass) == ui::RegisterResult::Invalid) {
        return 1;
    }
    g_owner =
        ui::CreateWindowEx(0, ownerClass.name, L"prompt owner", ui::kStylePopup | ui::kStyleVisible,
                           340, 200, 600, 400, ui::WindowHandle::None, 0, nullptr);
    if (g_owner == ui::WindowHandle::None) {
        return 1;
    }
    ui::SetTimer(g_owner, kLookTimer, kLookEveryMs);

    const std::wstring markup = platform::Utf8ToWide(argv[1]);
    const std::wstring text = argc > 2 ? platform::Utf8ToWide(argv[2]) : std::wstring();
    const std::wstring caption = argc > 3 ? platform::Utf8ToWide(argv[3]) : std::wstring();
    const int result =
        ShowMessageWnd(g_owner, MakeSkinFrameRecord(markup), argc > 2 ? text.c_str() : nullptr,
                       argc > 3 ? caption.c_str() : nullptr);
    std::printf("result %d owner enabled %d\n", result, ui::IsWindowEnabled(g_owner) ? 1 : 0);
    std::fflush(stdout);
    ui::KillTimer(g_owner, kLookTimer);
    ui::DestroyWindow(g_owner);
    return 0;
}
