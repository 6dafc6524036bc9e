#pragma once
// Every question or notice of the installer goes through ShowMessageWnd: a
// CMessageBoxWnd of the given skin, centred on its owner and shown modally
// (the owner is disabled until it closes). User-interface thread only.
#include <string_view>

#include "platform/ui/Messages.h"
#include "skinui/SkinFrame.h"
#include "ui/CMessageBoxWnd.h"
#include "ui/InstallerSkin.h"

// Shows the prompt and returns its result (kMessageResult*). A text or
// caption of null leaves the skin's own; both go to "textLbl" and
// "captionLbl" when the skin has them. When the window cannot be made the
// system message box says so and the answer is kMessageResultOther, as for
// a prompt closed without a choice.
int ShowMessageWnd(platform::ui::WindowHandle owner, const SkinUI::TSkinFrameRecord& record,
                   const wchar_t* text, const wchar_t* caption);
