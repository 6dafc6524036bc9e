/*
 * Chooses the interface language and registers its texts from the "language.json" entry of the
 * skin archive. ChooseInterfaceLanguage tries the command-line option, then the earlier
 * installation's config.ini, then the desktop locale. It takes the first code that is both in
 * kLanguageCodes and present in the document, and otherwise zh-CN. LoadLanguage turns an index or
 * code into a table position and registers that language's texts with the window manager, then the
 * accessible texts. ReadInstalledLanguage does the same for an earlier installation and repaints
 * the given manager.
 */
#include "ui/Language.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"
#include "skinui/ControlUI.h"
#include "skinui/SkinArchive.h"
#include "skinui/WindowUIManager.h"
#include "ui/AccessibleTexts.h"
#include "ui/LanguageDocument.h"

namespace {

// A code's position is its index: the command line's digit picks it, and index 0 is the fallback
// of ChooseLanguage.
constexpr std::array<const wchar_t*, kLanguageCount> kLanguageCodes = {L"en-US", L"zh-CN",
                                                                       L"zh-TW"};
constexpr wchar_t kLanguageTableName[] = L"language.json";
// Capacity, in characters, handed to the profile read for the language value.
constexpr std::uint32_t kLanguageCodeCapacity = 260;
constexpr wchar_t kChinese[] = L"zh-CN";
constexpr wchar_t kEnglish[] = L"en-US";

// The skin's "language.json"; none when the archive has no usable one.
std::optional<std::string> ReadLanguageDocument() {
    const SkinUI::CSkinArchive* archive = SkinUI::CWindowUIManager::GetArchiveHandle();
    if (archive == nullptr) {
        return std::nullopt;
    }
    std::uint32_t entry = 0;
    std::uint64_t size = 0;
    if (archive->Find(kLanguageTableName, entry, size) != SkinUI::kArchiveOk) {
        return std::nullopt;
    }
    // An empty entry or one above the limit is refused before a string of that size is allocated.
    if (size == 0 || size > kMaxLanguageDocumentBytes) {
        return std::nullopt;
    }
    // The string is sized to the entry and filled in place through a byte view of its storage.
    std::string document(static_cast<std::size_t>(size), '\0');
    const std::span<std::byte> destination(reinterpret_cast<std::byte*>(document.data()),
                                           document.size());
    if (archive->Extract(entry, destination) != SkinUI::kArchiveOk) {
        return std::nullopt;
    }
    return document;
}

// "-language": a code of the table or its index ("0" to "2").
std::optional<std::wstring> CommandLineLanguage(std::wstring_view option) {
    for (int i = 0; i < kLanguageCount; ++i) {
        // A case-insensitive match returns the table's own spelling, so "ZH-cn" becomes "zh-CN".
        if (platform::EqualsIgnoreCase(option, LanguageCode(i))) {
            return std::wstring(LanguageCode(i));
        }
    }
    // Only a single digit inside the table's range counts: "1" gives zh-CN, while "3" or "12" give
    // nothing.
    if (option.size() == 1 && option[0] >= L'0' && option[0] < L'0' + kLanguageCount) {
        return std::wstring(LanguageCode(option[0] - L'0'));
    }
    return std::nullopt;
}

// "Language" of the earlier installation's "config.ini" (default en-US);
// none when the folder has no such file.
std::optional<std::wstring> InstalledLanguageCode(std::wstring_view folder) {
    std::wstring path(folder);
    path += L"\\config.ini";
    if (folder.empty() || !platform::FileExists(path)) {
        return std::nullopt;
    }
    // A file without the key still yields en-US, the default passed here.
    return platform::GetProfileString(L"Install", L"Language", kEnglish, path,
                                      kLanguageCodeCapacity);
}

std::optional<std::wstring> DesktopLanguage() {
    const std::optional<std::string> locale = platform::DesktopLocaleName();
    if (!locale) {
        return std::nullopt;
    }
    // Any locale starting with "zh", "zh-TW" included, maps to zh-CN; every other maps to en-US.
    return locale->starts_with("zh") ? kChinese : kEnglish;
}

}  // namespace

// Returns null outside the table, and callers use that as the validity test for an index.
const wchar_t* LanguageCode(int index) {
    if (index < 0 || index >= kLanguageCount) {
        return nullptr;
    }
    return kLanguageCodes[static_cast<std::size_t>(index)];
}

// An exact, case-sensitive match of the code wins over the index. Otherwise the index stands if
// valid, else 0. For example, (5, "fr") gives 0, and (2, "zh-CN") gives 1.
int ChooseLanguage(int index, std::wstring_view code) {
    if (!code.empty()) {
        for (int i = 0; i < kLanguageCount; ++i) {
            if (code == kLanguageCodes[static_cast<std::size_t>(i)]) {
                return i;
            }
        }
    }
    // An index from the command line may be anything; the table has three.
    return LanguageCode(index) != nullptr ? index : 0;
}

// With no document nothing is registered and 0 is returned. When the texts cannot be parsed, the
// chosen index is still returned with nothing registered.
int LoadLanguage(int index, std::wstring_view code) {
    const std::optional<std::string> document = ReadLanguageDocument();
    if (!document) {
        return 0;
    }
    const int chosen = ChooseLanguage(index, code);
    // Never null, since ChooseLanguage only returns valid indexes.
    const std::wstring wideCode = LanguageCode(chosen);
    const auto texts = ReadLanguageTexts(*document, platform::WideToUtf8(wideCode));
    if (!texts) {
        return chosen;
    }
    for (const LanguageText& text : *texts) {
        SkinUI::CWindowUIManager::AddMultiLanguageString(text.first, text.second);
    }
    SkinUI::Access::SetAccessibleTexts(RegisteredAccessibleTexts());
    return chosen;
}

int ReadInstalledLanguage(std::wstring_view folder, SkinUI::CWindowUIManager* manager) {
    // A missing config.ini gives an empty code, so the index 0 decides and en-US is loaded.
    const int index = LoadLanguage(0, InstalledLanguageCode(folder).value_or(L""));
    // Repainting needs a root, so a manager without one is skipped.
    if (manager != nullptr && manager->GetRoot() != nullptr) {
        manager->NeedUpdate();
        manager->GetRoot()->NeedUpdate();
        manager->GetRoot()->Invalidate();
    }
    return index;
}

bool LanguageTableHas(std::wstring_view code) {
    const std::optional<std::string> document = ReadLanguageDocument();
    return document && DocumentHasLanguage(*document, platform::WideToUtf8(code));
}

std::wstring ChooseInterfaceLanguage(std::wstring_view commandLine,
                                     std::wstring_view earlierFolder) {
    // Without a document every candidate would fail, so zh-CN is returned at once.
    const std::optional<std::string> document = ReadLanguageDocument();
    if (!document) {
        return kChinese;
    }
    const std::optional<std::wstring> candidates[] = {
        CommandLineLanguage(commandLine),
        InstalledLanguageCode(earlierFolder),
        DesktopLanguage(),
    };
    for (const std::optional<std::wstring>& code : candidates) {
        // The code must match the table exactly, case included, and also have a string in the
        // document.
        const bool inTable = code && std::find(kLanguageCodes.begin(), kLanguageCodes.end(),
                                               *code) != kLanguageCodes.end();
        if (inTable && DocumentHasLanguage(*document, platform::WideToUtf8(*code))) {
            return *code;
        }
    }
    return kChinese;
}
