#pragma once
// The installer's main window in-process on the headless backend, on a
// fresh machine with the real pieces around it: the package server handing
// out the sample Quibex package, the analytics collector, the orchestrator
// and its child installer. Clicks are injected mouse input at the named
// control's centre; prompts are answered by clicking their buttons while
// their modal loop runs.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Collector.h"
#include "FreshMachine.h"
#include "ProcessRunner.h"
#include "package_server/PackageServer.h"
#include "platform/ui/Messages.h"
#include "ui/CMainWnd.h"

namespace SkinUI {
class CControlUI;
class WindowImplBase;
}  // namespace SkinUI

namespace quibex::test {

// A prompt seen while the window ran: its skin's class and its texts.
struct SeenPrompt {
    std::wstring windowClass;  // "MessageBox2Wnd", "NetworkTipWnd", ...
    std::wstring caption;      // captionLbl's text, when it has one
    std::wstring text;         // textLbl's text, when it has one
};

class MainWindowWorld : public FreshMachine {
public:
    void SetUp() override;
    void TearDown() override;

    // Builds and shows the main window (as the entry point does).
    void OpenWindow();
    // Destroys it (as the entry point does after the modal loop).
    void DestroyWindow();

    CMainWnd& window() { return *window_; }
    platform::ui::WindowHandle hwnd() const;
    SkinUI::CControlUI* Control(const wchar_t* name);
    int Page();
    std::wstring Text(const wchar_t* name);
    bool Visible(const wchar_t* name);
    bool Enabled(const wchar_t* name);
    int ProgressValue();

    // Mouse click at the centre of a visible control of the main window.
    void Click(const wchar_t* name);
    // Runs the window thread's messages until `done` holds or `limit` passes.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The next prompt is answered by clicking `button` ("okBtn", "cancelBtn",
    // "closebtn") or, for "alt+f4", by the system close command.
    // `before` runs when the prompt is up, right before the answer.
    void AnswerPrompt(const std::wstring& button, std::function<void()> before = {});
    const std::vector<SeenPrompt>& prompts() const { return prompts_; }
    bool WindowClosed() const;

    // The package of the sample, throttled to `bytesPerSecond` (0: full speed).
    void Throttle(int bytesPerSecond);
    void AddServerFault(const std::string& rule);
    void ClearServerFaults();
    std::wstring PackageUrl() const;
    // Product start requests logged so far ("open" of the shell).
    std::vector<std::string> ShellOpens() const;
    // "task:<name>", "click:<name>", "view:<name>" at the collector, in order.
    std::vector<std::string> Reports() const;
    std::filesystem::path Host(const std::wstring& windowsPath) const;
    // The sample product running from `windowsPath` (its file name is the
    // process name a snapshot shows); stopped when the test ends.
    void RunProductAs(const std::wstring& windowsPath);
    void StopProducts();
    // An earlier installation of the sample package in `folder`, recorded.
    void InstallEarlier(const std::wstring& folder);

    collector::Collector collector_;
    std::unique_ptr<tools::PackageServer> server_;

public:
    // The prompt watcher's tick (a timer of a helper window).
    void OnPromptWatch();

private:
    std::unique_ptr<CMainWnd> window_;
    platform::ui::WindowHandle helper_ = platform::ui::WindowHandle::None;
    struct Answer {
        std::wstring button;
        std::function<void()> before;
    };
    std::deque<Answer> answers_;
    std::vector<SeenPrompt> prompts_;
    std::optional<std::chrono::steady_clock::time_point> promptSince_;
    platform::ui::WindowHandle promptWindow_ = platform::ui::WindowHandle::None;
    std::filesystem::path shellLog_;
    std::vector<std::unique_ptr<BackgroundProcess>> products_;
};

}  // namespace quibex::test
