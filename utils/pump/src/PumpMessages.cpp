#include "utils/pump/PumpMessages.h"

#include "platform/Threads.h"
#include "platform/Time.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace Utils {

namespace {
constexpr uint32_t kPumpMilliseconds = 100;
// How long one look for a message rests when none is there.
constexpr uint32_t kIdleMilliseconds = 2;
}  // namespace

bool PumpMessages(platform::ui::WindowHandle window) {
    using platform::ui::WindowHandle;
    const uint32_t start = platform::MultimediaTime();
    while (true) {
        if (window != WindowHandle::None && !platform::ui::IsWindow(window)) {
            return false;
        }
        platform::ui::Message message;
        if (platform::ui::PeekMessage(message, WindowHandle::None, 0, 0,
                                      platform::ui::kPeekRemove)) {
            if (message.message == platform::ui::kMsgQuit) {
                // The caller's own loop ends too.
                platform::ui::PostQuitMessage(static_cast<int>(message.wParam));
                return false;
            }
            platform::ui::TranslateMessage(message);
            platform::ui::DispatchMessage(message);
        } else {
            // An idle window must not hold the caller past its time.
            platform::Sleep(kIdleMilliseconds);
        }
        if (platform::MultimediaTime() - start > kPumpMilliseconds) {
            return true;
        }
    }
}

}  // namespace Utils
