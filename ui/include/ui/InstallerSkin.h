#pragma once
// The installer's skin: every window of the installer reads its markup and
// pictures from the 7z archive carried as resource ZIPRES 147 of the
// program, and takes the same window styles once its skin is loaded.
#include <cstdint>
#include <string_view>

#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "skinui/SkinFrame.h"

inline constexpr int kInstallerSkinResourceId = 147;
// The program's icon, beside the skin.
inline constexpr int kInstallerIconResourceId = 145;

// The skins of the archive: the wizard and the five prompts.
inline constexpr wchar_t kMainWndSkin[] = L"MainWnd.xml";
inline constexpr wchar_t kMessageBox1Skin[] = L"MessageBox1Wnd.xml";
inline constexpr wchar_t kMessageBox2Skin[] = L"MessageBox2Wnd.xml";
inline constexpr wchar_t kInstalledPathTipSkin[] = L"InstalledPathTipWnd.xml";
inline constexpr wchar_t kNetworkTipSkin[] = L"NetworkTipWnd.xml";
inline constexpr wchar_t kExitTipSkin[] = L"ExitTipWnd.xml";

// The construction record of an installer window: the skin archive of
// resource ZIPRES 147, the markup name, and the class name = the markup
// name up to its first ".".
SkinUI::TSkinFrameRecord MakeSkinFrameRecord(std::wstring_view markupName);

// The skin draws the whole window: no caption or maximise box, children
// and siblings clipped from the window's painting.
inline constexpr std::uint32_t kInstallerStylesCleared =
    platform::ui::kStyleCaption | platform::ui::kStyleMaximizeBox;
inline constexpr std::uint32_t kInstallerStylesSet =
    platform::ui::kStyleClipSiblings | platform::ui::kStyleClipChildren;
// The window's styles after the rule above, and never topmost: a prompt
// or the wizard must not cover the user's other programs.
void ApplyInstallerWindowStyles(platform::ui::WindowHandle window);
