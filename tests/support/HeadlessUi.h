#pragma once
// A world of headless windows for one test: the headless backend started,
// a window class whose procedure records every message it gets, and helpers
// to pump the calling thread's queue.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Headless.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Ui.h"
#include "platform/ui/Window.h"

namespace quibex::test {

struct Seen {
    platform::ui::WindowHandle window;
    platform::ui::MessageId message;
    platform::ui::WParam wParam;
    platform::ui::LParam lParam;
};

class HeadlessUi : public ::testing::Test {
public:
    using Handler = std::function<bool(platform::ui::WindowHandle, platform::ui::MessageId,
                                       platform::ui::WParam, platform::ui::LParam,
                                       platform::ui::MessageResult&)>;
    static std::vector<Seen>& Log();
    // Runs before the default processing; true means handled with `result`.
    static Handler& OnMessage();

protected:
    void SetUp() override;
    void TearDown() override;

    // A class named `name` whose procedure records and then calls `handler`
    // (when set) or the default processing.
    static void RegisterRecordingClass(
        const std::wstring& name, std::uint32_t classStyle = 0,
        platform::ui::CursorShape cursor = platform::ui::CursorShape::Arrow);
    static platform::ui::WindowHandle MakeWindow(
        const std::wstring& className, platform::ui::Rect rect,
        std::uint32_t style = platform::ui::kStylePopup | platform::ui::kStyleVisible,
        platform::ui::WindowHandle parent = platform::ui::WindowHandle::None,
        std::uint32_t exStyle = 0, void* createParam = nullptr);

    // Messages of `window` in the range, in the order seen.
    static std::vector<platform::ui::MessageId> MessagesOf(
        platform::ui::WindowHandle window, platform::ui::MessageId first = 0,
        platform::ui::MessageId last = 0xFFFFFFFF);
    static bool SawMessage(platform::ui::WindowHandle window, platform::ui::MessageId message);
    static const Seen* FirstOf(platform::ui::WindowHandle window, platform::ui::MessageId message);
    static int Pump() { return platform::ui::DispatchPendingMessages(); }
    // Runs the message loop until `done` holds, at most `limit` of real time.
    // Windows made by MakeWindow; destroyed after each test.
    static std::vector<platform::ui::WindowHandle>& Made();
    static bool RunUntil(const std::function<bool()>& done, int limitMs = 10000);
};

}  // namespace quibex::test
