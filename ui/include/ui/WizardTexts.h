#pragma once
// The texts the windows set themselves, by their id in the skin's language
// table, with the built-in Chinese text where the table gives none. The
// flow's own texts (prompts, progress) have their ids beside them in
// install/flow. User-interface thread only (the language strings belong to it).

#include "flow/LanguageTexts.h"

// The window's title (text 142); the progress page adds the percentage.
inline constexpr wchar_t kWizardTitle[] = L"Quibex 安装程序";

inline constexpr int kBackTextId = 101;
inline constexpr int kInstallFolderTextId = 107;
inline constexpr int kCheckingNetworkTextId = 139;
inline constexpr int kFolderBrowserTitleTextId = 140;
inline constexpr int kNoFolderChooserTextId = 141;
inline constexpr int kWizardTitleTextId = 142;  // also the accessible application name
inline constexpr int kMessageWindowTitleTextId = 143;
inline constexpr int kPromptFailedTextId = 144;
inline constexpr int kCloseTextId = 145;
inline constexpr int kMinimizeTextId = 146;
inline constexpr int kAcceptAgreementTextId = 147;

// The registered language string `id`, else `builtIn`.
std::wstring WizardText(int id, const wchar_t* builtIn);

// The registered language strings, for the installation flow.
quibex::LanguageTextLookup RegisteredLanguageTexts();
