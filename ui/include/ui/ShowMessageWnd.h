#pragma once
// Every question or notice of the installer goes through ShowMessageWnd: a
// CMessageBoxWnd of the given skin, centred on its owner and shown modally
// (the owner is disabled until it closes). User-interface thread only.
#include <string_view>

#include "platform/ui/Messages.h"
#include "skinui/SkinFrame.h"
#include "ui/CMessageBoxWnd.h"

// The five prompt skins of the installer's skin archive.
inline constexpr wchar_t kMessageBox1Skin[] = L"MessageBox1Wnd.xml";
inline constexpr wchar_t kMessageBox2Skin[] = L"MessageBox2Wnd.xml";
inline constexpr wchar_t kInstalledPathTipSkin[] = L"InstalledPathTipWnd.xml";
inline constexpr wchar_t kNetworkTipSkin[] = L"NetworkTipWnd.xml";
inline constexpr wchar_t kExitTipSkin[] = L"ExitTipWnd.xml";

// The construction record of an installer window: the skin archive of
// resource ZIPRES 147, the markup name, and the class name = the markup
// name up to its first ".".
SkinUI::TSkinFrameRecord MakeSkinFrameRecord(std::wstring_view markupName);

// Shows the prompt and returns its result (kMessageResult*). A text or
// caption of null leaves the skin's own; both go to "textLbl" and
// "captionLbl" when the skin has them. When the window cannot be made the
// system message box says so and the answer is kMessageResultOther, as for
// a prompt closed without a choice.
int ShowMessageWnd(platform::ui::WindowHandle owner, const SkinUI::TSkinFrameRecord& record,
                   const wchar_t* text, const wchar_t* caption);
