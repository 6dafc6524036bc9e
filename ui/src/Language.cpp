#include "ui/Language.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "skinui/ControlUI.h"
#include "skinui/SkinArchive.h"
#include "skinui/WindowUIManager.h"
#include "ui/AccessibleTexts.h"
#include "ui/LanguageDocument.h"

namespace {

constexpr std::array<const wchar_t*, kLanguageCount> kLanguageCodes = {L"en-US", L"zh-CN",
                                                                       L"zh-TW"};
constexpr wchar_t kLanguageTableName[] = L"language.json";
constexpr std::uint32_t kLanguageCodeCapacity = 260;

}  // namespace

const wchar_t* LanguageCode(int index) {
    if (index < 0 || index >= kLanguageCount) {
        return nullptr;
    }
    return kLanguageCodes[static_cast<std::size_t>(index)];
}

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

int LoadLanguage(int index, std::wstring_view code) {
    const SkinUI::CSkinArchive* archive = SkinUI::CWindowUIManager::GetArchiveHandle();
    if (archive == nullptr) {
        return 0;
    }
    std::uint32_t entry = 0;
    std::uint64_t size = 0;
    if (archive->Find(kLanguageTableName, entry, size) != SkinUI::kArchiveOk) {
        return 0;
    }
    if (size == 0 || size > kMaxLanguageDocumentBytes) {
        return 0;
    }
    std::string document(static_cast<std::size_t>(size), '\0');
    const std::span<std::byte> destination(reinterpret_cast<std::byte*>(document.data()),
                                           document.size());
    if (archive->Extract(entry, destination) != SkinUI::kArchiveOk) {
        return 0;
    }

    const int chosen = ChooseLanguage(index, code);
    const std::wstring wideCode = LanguageCode(chosen);
    const auto texts = ReadLanguageTexts(document, std::string(wideCode.begin(), wideCode.end()));
    if (!texts) {
        return chosen;
    }
    for (const LanguageText& text : *texts) {
        SkinUI::CWindowUIManager::AddMultiLanguageString(text.first, text.second);
    }
    SkinUI::Access::SetAccessibleTexts(AccessibleTextsFor(wideCode));
    return chosen;
}

int ReadInstalledLanguage(std::wstring_view folder, SkinUI::CWindowUIManager* manager) {
    std::wstring path(folder);
    path += L"\\config.ini";
    std::wstring code;
    if (platform::FileExists(path)) {
        code = platform::GetProfileString(L"Install", L"Language", L"en-US", path,
                                          kLanguageCodeCapacity);
    }
    const int index = LoadLanguage(0, code);
    if (manager != nullptr && manager->GetRoot() != nullptr) {
        manager->NeedUpdate();
        manager->GetRoot()->NeedUpdate();
        manager->GetRoot()->Invalidate();
    }
    return index;
}
