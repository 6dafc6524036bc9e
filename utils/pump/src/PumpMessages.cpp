#include "utils/pump/PumpMessages.h"
#include "platform/Time.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace Utils {

namespace {
constexpr uint32_t kPumpMilliseconds = 100;
}

bool PumpMessages(platform::ui::WindowHandle window) {
    using platform::ui::WindowHandle;
    const uint32_t start = platform::MultimediaTime();
    bool quit = false;
    int quitCode = 0;
    while (true) {
        if (window != WindowHandle::None && !platform::ui::IsWindow(window)) {
            break;
        }
        platform::ui::Message message;
        const int got = platform::ui::GetMessage(message);
        if (got == 0) {
            quit = true;
            quitCode = static_cast<int>(message.wParam);
            break;
        }
        if (got < 0) {
            break;
        }
        platform::ui::TranslateMessage(message);
        platform::ui::DispatchMessage(message);
        if (platform::MultimediaTime() - start > kPumpMilliseconds) {
            return true;
        }
    }
    if (quit) {
        platform::ui::PostQuitMessage(quitCode);
    }
    return false;
}

}  // namespace Utils
