/*
 * Test helpers that run skinned windows on the headless UI backend. `RecordingFrame` is a skin
 * frame that loads markup from the skin folder, logs each notification both as a "type sender"
 * string and as the full message, and exposes optional hooks for notify and close.
 * `SkinWindowFixture` selects the headless backend before UI start-up. `Open` creates a visible
 * popup and pumps messages until its "windowinit" notification arrives. The static pump helpers
 * send each queued message through `PreTranslateMessage` first, the same order the installer's
 * loops use. `Pixels` forces a paint before it captures the window.
 */
#include "SkinWindow.h"

#include <chrono>
#include <thread>

#include "platform/ui/Headless.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Ui.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"

namespace quibex::test {

namespace ui = platform::ui;

// Builds a frame record that uses the folder skin source with the given markup and class names.
RecordingFrame::RecordingFrame(std::wstring markupName, std::wstring className)
    : CSkinFrame(SkinUI::TSkinFrameRecord{SkinUI::kSkinSourceFolder, 0, L"", std::move(markupName),
                                          std::move(className)}) {}

RecordingFrame::RecordingFrame(SkinUI::TSkinFrameRecord record) : CSkinFrame(std::move(record)) {}

RecordingFrame::~RecordingFrame() {
    // The window is destroyed only if it still exists, since it may already have been closed
    // during the test.
    if (ui::IsWindow(GetHWND())) {
        ui::DestroyWindow(GetHWND());
    }
}

std::unique_ptr<SkinUI::CControlUI> RecordingFrame::CreateCustomControl(std::wstring_view name) {
    return SkinUI::CreateSequenceControl(name);
}

void RecordingFrame::OnNotify(SkinUI::TNotifyMsg& msg) {
    // A notification with no sender is logged as "type -".
    const std::wstring sender = msg.pSender != nullptr ? msg.pSender->GetName() : L"-";
    notes.push_back(msg.sType + L" " + sender);
    records.push_back(msg);
    // The recording and the test's hook both run before the base class handles the message. This
    // lets a hook see the message first.
    if (onNotify) {
        onNotify(msg);
    }
    CSkinFrame::OnNotify(msg);
}

bool RecordingFrame::SawType(const std::wstring& type) const {
    for (const SkinUI::TNotifyMsg& seen : records) {
        if (seen.sType == type) {
            return true;
        }
    }
    return false;
}

int RecordingFrame::Count(const std::wstring& note) const {
    int count = 0;
    for (const std::wstring& seen : notes) {
        count += seen == note ? 1 : 0;
    }
    return count;
}

bool RecordingFrame::Saw(const std::wstring& note) const {
    for (const std::wstring& seen : notes) {
        if (seen == note) {
            return true;
        }
    }
    return false;
}

ui::MessageResult RecordingFrame::OnClose(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam,
                                          bool& handled) {
    // The hook runs before the base class handles the close.
    if (onClose) {
        onClose();
    }
    return CSkinFrame::OnClose(uMsg, wParam, lParam, handled);
}

void RecordingFrame::OnWindowDestroyed() {
    CSkinFrame::OnWindowDestroyed();
    // The flag is set only after the base class has finished its own teardown.
    destroyed = true;
}

void SkinWindowFixture::SetUp() {
    SkinFixture::SetUp();
    // The backend choice is set in the environment before `InitializeUi`. The assertion then
    // confirms the headless backend is the one actually running.
    setenv("QUIBEX_UI_BACKEND", "headless", 1);
    const ui::UiStartResult started = ui::InitializeUi();
    ASSERT_TRUE(started.ok) << started.message;
    ASSERT_STREQ(ui::ActiveBackendName(), "headless");
}

void SkinWindowFixture::TearDown() {
    // The mouse is moved off screen and the resulting messages are pumped while `manager` and the
    // windows still exist.
    ui::headless::MouseLeavesScreen();
    Pump();
    SkinFixture::TearDown();
}

std::unique_ptr<RecordingFrame> SkinWindowFixture::Open(const std::wstring& markupName,
                                                        ui::WindowHandle owner,
                                                        const std::wstring& className) {
    auto frame = std::make_unique<RecordingFrame>(markupName, className);
    const ui::WindowHandle window =
        frame->Create(owner, L"test", ui::kStylePopup | ui::kStyleVisible, 0, 100, 100, 300, 200);
    EXPECT_NE(window, ui::WindowHandle::None) << "the frame made no window";
    // The frame is returned even without a window, so the caller still owns it and can destroy it.
    if (window == ui::WindowHandle::None) {
        return frame;
    }
    ui::SetFocus(window);
    RecordingFrame* raw = frame.get();
    // "windowinit" is the point at which the first layout has been built and painted.
    EXPECT_TRUE(PumpUntil([raw] { return raw->SawType(L"windowinit"); }))
        << "the window never painted its first layout";
    return frame;
}

int SkinWindowFixture::Pump() {
    // Like the installer's message loops: the managers see each message
    // before it is translated.
    int count = 0;
    ui::Message msg;
    // The 10,000-message cap ends a call even if handlers keep posting new messages.
    while (count < 10000 && ui::PeekMessage(msg, {}, 0, 0, ui::kPeekRemove)) {
        if (msg.message == ui::kMsgQuit) {
            // The quit message is posted again and pumping stops, so an outer loop still sees the
            // quit.
            ui::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!SkinUI::CWindowUIManager::PreTranslateMessage(msg)) {
            ui::TranslateMessage(msg);
            ui::DispatchMessage(msg);
        }
        ++count;
    }
    return count;
}

bool SkinWindowFixture::PumpUntil(const std::function<bool()>& done, int limitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        Pump();
        if (done()) {
            return true;
        }
        // The 1 ms sleep keeps the wait from spinning the CPU between pumps. A last check after
        // the deadline catches a condition that became true during the final pump.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

void SkinWindowFixture::PumpFor(int ms) {
    // The condition never becomes true, so this always pumps for the full time.
    PumpUntil([] { return false; }, ms);
}

ui::Surface SkinWindowFixture::Pixels(ui::WindowHandle window) {
    // Pending paints are forced and pumped before capture, so the pixels reflect the current
    // layout.
    ui::UpdateWindow(window);
    Pump();
    ui::Surface surface;
    EXPECT_TRUE(ui::headless::CaptureWindow(window, surface));
    return surface;
}

ui::Point SkinWindowFixture::CentreOf(SkinUI::CControlUI* control) {
    const ui::Rect& r = control->GetPos();
    // Integer midpoint: for {10,20,31,41} the centre is {20,30}.
    return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace quibex::test
