#pragma once
// The interface language: the fixed table of the three languages and the
// loader that registers the texts of one of them from the skin's
// "language.json" as the framework's language strings, which replace %{id}
// tokens when controls draw. User-interface thread only (the strings and the
// skin archive belong to it).
#include <string>
#include <string_view>

namespace SkinUI {
class CWindowUIManager;
}

inline constexpr int kLanguageCount = 3;

// "en-US", "zh-CN", "zh-TW" for indexes 0 to 2; null outside the table.
const wchar_t* LanguageCode(int index);

// The language chosen by `code` when it is not empty (the first table entry
// with that code, else `index`), otherwise by `index`; an index outside the
// table gives 0.
int ChooseLanguage(int index, std::wstring_view code);

// Registers the texts of one language from the open skin archive and returns
// the index used. 0 without touching the texts when the archive has no
// table, the table is empty or larger than 4 MiB, or cannot be extracted;
// the chosen index without registering anything when it is not JSON.
int LoadLanguage(int index, std::wstring_view code);

// The language of an earlier installation: "Language" of section "Install"
// of "<folder>\config.ini" (default "en-US"; no code when the file is
// missing), loaded with LoadLanguage(0, code); then the window behind
// `manager` (may be null) is laid out and painted again so that %{id}
// tokens show the new texts.
int ReadInstalledLanguage(std::wstring_view folder, SkinUI::CWindowUIManager* manager);

// True when the open skin archive's language table has texts in `code`.
bool LanguageTableHas(std::wstring_view code);

// The interface language, the first of: `commandLine` ("-language": a code
// of the table, ignoring case, or a table index); the language of the
// earlier installation in `earlierFolder` (may be empty); the desktop's
// locale (LC_ALL, then LC_MESSAGES, then LANG: "zh..." gives zh-CN,
// anything else en-US); zh-CN. A language the skin's table has no texts
// for is passed over, so no window shows empty texts.
std::wstring ChooseInterfaceLanguage(std::wstring_view commandLine,
                                     std::wstring_view earlierFolder);
