/*
 * Builds the in-process world that each main-window test runs in. SetUp starts the analytics
 * collector and a package server serving the sample package, points the installer's environment
 * variables and settings at them, starts the headless UI and creates a hidden helper window whose
 * 20 ms timer drives OnPromptWatch. Tests then call OpenWindow, queue answers with AnswerPrompt,
 * inject clicks with Click and pump messages with RunUntil. Because the helper's timer fires
 * inside whichever message loop is running, queued answers reach prompts even inside their modal
 * loops. g_world links the helper's window procedure to the fixture and is cleared in TearDown,
 * which takes the pieces down in turn.
 */
#include "MainWindowWorld.h"

#include <curl/curl.h>

#include <signal.h>

#include <fstream>
#include <thread>

#include "CollectorReports.h"
#include "ProcessRunner.h"
#include "analytics/installer/InstallerAnalytics.h"
#include "analytics/tracker/UsageTracker.h"
#include "app/settings/InstallerSettings.h"
#include "app/settings/RegistryHelpers.h"
#include "package_server/Fault.h"
#include "platform/Modules.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Ui.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/ProgressUI.h"
#include "skinui/TabLayoutUI.h"
#include "skinui/WindowImplBase.h"
#include "skinui/WindowUIManager.h"
#include "skinui/WndShadow.h"

namespace quibex::test {

namespace ui = platform::ui;

namespace {

// Runs once per process during static initialisation; SetUp only asserts the stored result, so a
// failed init fails every test.
const bool kCurlReady = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
constexpr std::uintptr_t kPromptWatchTimer = 1;
constexpr unsigned kPromptWatchMs = 20;
constexpr wchar_t kHelperClass[] = L"PromptAnswerer";
// A prompt left up this long, answered or not, is reported as a failure and closed by
// OnPromptWatch.
constexpr std::chrono::seconds kUnansweredPromptLimit(15);

// Set in SetUp and cleared in TearDown; HelperProc ignores ticks while it is null, so a tick
// outside a test does nothing.
MainWindowWorld* g_world = nullptr;

// Every timer message of the helper goes to OnPromptWatch, whatever its timer id; all other
// messages get default handling.
ui::MessageResult HelperProc(ui::WindowHandle window, ui::MessageId message, ui::WParam wParam,
                             ui::LParam lParam) {
    if (message == ui::kMsgTimer && g_world != nullptr) {
        g_world->OnPromptWatch();
        return 0;
    }
    return ui::DefWindowProc(window, message, wParam, lParam);
}

// A skinned window keeps its CWindowWnd in its user data; the dynamic_cast gives null for objects
// that are not WindowImplBase, and OnPromptWatch treats a null result as no prompt.
SkinUI::WindowImplBase* SkinnedWindowOf(ui::WindowHandle window) {
    auto* object = reinterpret_cast<SkinUI::CWindowWnd*>(ui::GetWindowUserData(window));
    return dynamic_cast<SkinUI::WindowImplBase*>(object);
}

// Integer midpoint of the control's rectangle, e.g. left 10 and right 21 give x = 15.
ui::Point CentreOf(const SkinUI::CControlUI& control) {
    const auto& rect = control.GetPos();
    return ui::Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace

void MainWindowWorld::SetUp() {
    FreshMachine::SetUp();
    ASSERT_TRUE(kCurlReady);
    setEnv("QUIBEX_UI_BACKEND", "headless");
    // 10737418240 bytes is 10 × 1073741824, i.e. 10 GiB, so the space refusal stays quiet unless a
    // test lowers this (the refusal table sets one byte below 1 GiB).
    setEnv("QUIBEX_DISK_FREE", "10737418240");
    shellLog_ = sysroot() / "shell-open.log";
    setEnv("QUIBEX_SHELL_OPEN_LOG", shellLog_.string());
    const ui::UiStartResult started = ui::InitializeUi();
    ASSERT_TRUE(started.ok) << started.message;

    // Start must return a positive value before its upload URL is handed to the installer below.
    ASSERT_GT(collector_.Start(), 0);
    setEnv("QUIBEX_COLLECTOR_URL", collector_.UploadUrl());
    // The location lookup goes to the same collector, told apart only by the extra "&location".
    setEnv("QUIBEX_LOCATION_URL", collector_.UploadUrl() + "&location");
    auto root = sysroot() / "server";
    std::filesystem::create_directories(root);
    // The sample package is copied into the served root before the server starts, and it is
    // registered under product "355" so PackageUrl can name it.
    std::filesystem::copy_file(BuiltProgram("tools/sample-package/QuibexSetup.exe"),
                               root / "QuibexSetup.exe");
    server_ = std::make_unique<tools::PackageServer>(root);
    server_->addProduct("355", "QuibexSetup.exe");
    server_->start();

    InstallerSettings& settings = InstallerSettings::Instance();
    settings.DownloadUrl = PackageUrl();
    settings.DownloadType = 1;
    settings.DownloadScale = 0.7;
    // Defaults for every test; tests that need the connectivity check turn IsCheckNet back on
    // after SetUp, before opening the window.
    settings.IsCheckNet = false;
    settings.InsNew = false;
    settings.IsEnableAppAnalytics = true;

    SkinUI::CWindowUIManager::SetInstance(platform::kNoModule);
    static_cast<void>(CWndShadow::Initialize(platform::kNoModule));

    // g_world is set before the helper and its timer exist, so the very first tick already finds
    // the fixture.
    g_world = this;
    ui::WindowClass helperClass;
    helperClass.name = kHelperClass;
    helperClass.procedure = &HelperProc;
    static_cast<void>(ui::RegisterWindowClass(helperClass));
    // A 1×1 popup with no owner; it only carries the prompt-watch timer and is never shown.
    helper_ = ui::CreateWindowEx(0, kHelperClass, L"", ui::kStylePopup, 0, 0, 1, 1,
                                 ui::WindowHandle::None, 0, nullptr);
    ui::SetTimer(helper_, kPromptWatchTimer, kPromptWatchMs);
}

void MainWindowWorld::TearDown() {
    // The main window goes first, then the product processes and the helper; pending messages are
    // dispatched while g_world is still set, then the tracker, server and collector are stopped
    // before the machine itself is torn down.
    DestroyWindow();
    StopProducts();
    if (helper_ != ui::WindowHandle::None) {
        ui::DestroyWindow(helper_);
    }
    ui::DispatchPendingMessages();
    g_world = nullptr;
    kelto::usage::ResetTracker();
    server_->stop();
    collector_.Stop();
    FreshMachine::TearDown();
}

// StartTracker runs before the window exists; after showing it, pending messages are dispatched so
// the first layout is done before the test clicks.
void MainWindowWorld::OpenWindow() {
    StartTracker();
    window_ = std::make_unique<CMainWnd>();
    const ui::WindowHandle made = window_->Create(ui::WindowHandle::None, L"Quibex", 0x10CF0000, 0);
    ASSERT_NE(made, ui::WindowHandle::None);
    window_->CenterWindow();
    window_->ShowWindow(true, true);
    ui::DispatchPendingMessages();
}

// A refusal may already have closed the window, hence the IsWindow check before destroying; the
// object itself is always released here when one exists.
void MainWindowWorld::DestroyWindow() {
    if (!window_) {
        return;
    }
    if (ui::IsWindow(window_->GetHWND())) {
        ui::DestroyWindow(window_->GetHWND());
    }
    window_.reset();
    ui::DispatchPendingMessages();
}

ui::WindowHandle MainWindowWorld::hwnd() const {
    return window_ ? window_->GetHWND() : ui::WindowHandle::None;
}

SkinUI::CControlUI* MainWindowWorld::Control(const wchar_t* name) {
    return window_ ? window_->GetManager().FindControl(name) : nullptr;
}

// Returns -1 when there is no window or mainTabLt is not a tab layout, so tests comparing with 0
// or 3 fail rather than crash.
int MainWindowWorld::Page() {
    auto* tabs = dynamic_cast<SkinUI::CTabLayoutUI*>(Control(L"mainTabLt"));
    return tabs != nullptr ? tabs->GetCurSel() : -1;
}

std::wstring MainWindowWorld::Text(const wchar_t* name) {
    SkinUI::CControlUI* control = Control(name);
    // A missing control gives an empty string, the same as a control whose text is empty.
    return control != nullptr ? control->GetShownText() : L"";
}

bool MainWindowWorld::Visible(const wchar_t* name) {
    SkinUI::CControlUI* control = Control(name);
    return control != nullptr && control->IsVisible();
}

bool MainWindowWorld::Enabled(const wchar_t* name) {
    SkinUI::CControlUI* control = Control(name);
    return control != nullptr && control->IsEnabled();
}

int MainWindowWorld::ProgressValue() {
    auto* bar = dynamic_cast<SkinUI::CProgressUI*>(Control(L"installPrg"));
    return bar != nullptr ? bar->GetValue() : -1;
}

// These ASSERTs return only from Click, not from the calling test, which then runs on after the
// fatal failure.
void MainWindowWorld::Click(const wchar_t* name) {
    ui::DispatchPendingMessages();  // a pending layout places the control first
    SkinUI::CControlUI* control = Control(name);
    ASSERT_NE(control, nullptr) << "no control named " << platform::WideToUtf8(name);
    ASSERT_TRUE(control->IsVisible()) << platform::WideToUtf8(name) << " is not visible";
    const ui::Point centre = CentreOf(*control);
    ASSERT_TRUE(ui::headless::MoveMouse(hwnd(), centre));
    ASSERT_TRUE(ui::headless::Click(hwnd(), centre));
    ui::DispatchPendingMessages();
}

// done is checked before each pump, so a condition that already holds returns true without
// dispatching; the thread sleeps 2 ms only when no message was waiting, and false is returned only
// when the condition still fails after the deadline.
bool MainWindowWorld::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (ui::DispatchPendingMessages() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

// Answers are used first in, first out, one per prompt, whichever prompt shows next.
void MainWindowWorld::AnswerPrompt(const std::wstring& button, std::function<void()> before) {
    answers_.push_back(Answer{button, std::move(before)});
}

// Also true when no window was ever opened or it was already destroyed.
bool MainWindowWorld::WindowClosed() const {
    return !window_ || !ui::IsWindow(window_->GetHWND());
}

// On the helper's timer, inside whatever loop runs: a prompt that is up and
// has an answer waiting gets it.
void MainWindowWorld::OnPromptWatch() {
    // Only an active skinned window other than the main window counts as a prompt; any other state
    // resets the unanswered-prompt clock.
    const ui::WindowHandle active = ui::GetActiveWindow();
    SkinUI::WindowImplBase* prompt =
        active != ui::WindowHandle::None && active != hwnd() ? SkinnedWindowOf(active) : nullptr;
    if (prompt == nullptr) {
        promptSince_.reset();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The clock restarts whenever a different window becomes the prompt, so each prompt gets its
    // own 15 s.
    if (!promptSince_ || promptWindow_ != active) {
        promptSince_ = now;
        promptWindow_ = active;
    }
    if (now - *promptSince_ > kUnansweredPromptLimit) {
        // A prompt nobody answers would hold the test in its modal loop forever.
        ADD_FAILURE() << "a prompt of class "
                      << platform::WideToUtf8(ui::GetWindowClassName(active))
                      << " stayed unanswered";
        // Reset so that, if the close request leaves the prompt up, it gets a fresh limit rather
        // than a failure on every tick.
        promptSince_.reset();
        ui::headless::RequestClose(active);
        return;
    }
    // With nothing queued the prompt is left alone; only the time limit can end it.
    if (answers_.empty()) {
        return;
    }
    SkinUI::CWindowUIManager& manager = prompt->GetManager();
    SeenPrompt seen;
    seen.windowClass = ui::GetWindowClassName(active);
    if (auto* caption = manager.FindControl(L"captionLbl")) {
        seen.caption = caption->GetShownText();
    }
    if (auto* text = manager.FindControl(L"textLbl")) {
        seen.text = text->GetShownText();
    }
    // Copied, because pop_front below would leave a reference to the front entry dangling.
    const Answer answer = answers_.front();
    // The system close needs no laid-out button, so it is answered on the first tick that sees the
    // prompt; the keys go to whatever window has the focus.
    if (answer.button == L"alt+f4") {
        answers_.pop_front();
        prompts_.push_back(seen);
        if (answer.before) {
            answer.before();
        }
        ui::headless::PressKey(ui::kKeyMenu);
        ui::headless::TapKey(ui::kKeyF4);
        ui::headless::ReleaseKey(ui::kKeyMenu);
        return;
    }
    SkinUI::CControlUI* button = manager.FindControl(answer.button);
    // A missing, hidden or not yet placed button (right edge at or left of 0) leaves the answer
    // queued for the next tick.
    if (button == nullptr || !button->IsVisible() || button->GetPos().right <= 0) {
        return;  // not laid out yet
    }
    // The answer is popped and the prompt recorded before before() runs, so a callback that reads
    // prompts() already sees this prompt.
    answers_.pop_front();
    prompts_.push_back(seen);
    if (answer.before) {
        answer.before();
    }
    const ui::Point centre = CentreOf(*button);
    ui::headless::MoveMouse(active, centre);
    ui::headless::Click(active, centre);
}

// All faults are cleared first, including those added with AddServerFault; zero or a negative rate
// leaves the server at full speed.
void MainWindowWorld::Throttle(int bytesPerSecond) {
    server_->clearFaults();
    if (bytesPerSecond > 0) {
        AddServerFault("rate=" + std::to_string(bytesPerSecond));
    }
}

void MainWindowWorld::AddServerFault(const std::string& rule) {
    std::string error;
    auto parsed = tools::ParseFaultRule(rule, &error);
    // A rule that does not parse fails here and returns only from this helper; the calling test
    // continues.
    ASSERT_TRUE(parsed) << rule << ": " << error;
    server_->addFault(*parsed);
}

void MainWindowWorld::ClearServerFaults() {
    server_->clearFaults();
}

std::wstring MainWindowWorld::PackageUrl() const {
    return platform::MultiByteToWide(server_->productUrl("355"), platform::kCodePageUtf8);
}

// A log that was never written gives an empty list, since the stream fails to open and the first
// getline ends the loop.
std::vector<std::string> MainWindowWorld::ShellOpens() const {
    std::vector<std::string> lines;
    std::ifstream log(shellLog_);
    std::string line;
    while (std::getline(log, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> MainWindowWorld::Reports() const {
    return ReportLines(collector_.Records());
}

std::filesystem::path MainWindowWorld::Host(const std::wstring& windowsPath) const {
    return *platform::ToHostPath(windowsPath);
}

}  // namespace quibex::test

namespace quibex::test {

// The sample product is copied with its permissions set for the owner so it can run; any old trace
// file is removed before the start, so only a trace written by this process signals it has started
// (polled every 10 ms for up to 10 s).
void MainWindowWorld::RunProductAs(const std::wstring& windowsPath) {
    const std::filesystem::path program = Host(windowsPath);
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(BuiltProgram("tools/sample-package/Quibex.exe"), program,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::filesystem::path trace = program.parent_path() / "Quibex.trace";
    std::filesystem::remove(trace);
    products_.push_back(std::make_unique<BackgroundProcess>(std::vector<std::string>{program}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(trace) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(trace)) << "the product did not start";
}

// Each process gets SIGTERM and is waited for; the list is emptied, so a second call does nothing.
void MainWindowWorld::StopProducts() {
    for (auto& product : products_) {
        product->kill(SIGTERM);
        product->wait();
    }
    products_.clear();
}

// A silent install of the sample package into the folder with zh-CN; after its exit status is
// checked, InstallPath and UnInstallEp are written to the registry here.
void MainWindowWorld::InstallEarlier(const std::wstring& folder) {
    // Installed in Chinese: the next installer takes that language over.
    const ProcessResult result =
        RunProcess({BuiltProgram("tools/sample-package/QuibexSetup.exe"), "/S",
                    "-instdir=" + platform::WideToUtf8(folder), "-inslang=zh-CN"});
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    ASSERT_TRUE(Utils::RegWriteString(L"InstallPath", folder));
    ASSERT_TRUE(Utils::RegWriteString(L"UnInstallEp", folder + L"\\uninst.exe"));
}

}  // namespace quibex::test
