#pragma once
// Hooks that see a window's messages before the manager routes them to
// controls: message filters (before routing) and pre-message filters (before
// translation, in the message loop), and accelerator translators.
#include "platform/ui/Messages.h"

namespace SkinUI {

class IMessageFilterUI {
public:
    // Setting `handled` claims the message; the result is then its answer.
    virtual platform::ui::MessageResult FilterMessage(platform::ui::MessageId uMsg,
                                                      platform::ui::WParam wParam,
                                                      platform::ui::LParam lParam,
                                                      bool& handled) = 0;
    virtual ~IMessageFilterUI() = default;
};

class ITranslateAccelerator {
public:
    // True when the message was translated and must not be dispatched.
    virtual bool TranslateAccelerator(const platform::ui::Message& msg) = 0;
    virtual ~ITranslateAccelerator() = default;
};

}  // namespace SkinUI
