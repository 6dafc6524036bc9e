#pragma once
// The process-wide skin source shared by every window.
#include <cstdint>
#include <memory>
#include <string>

#include "skinui/SkinArchive.h"

namespace SkinUI {

struct ResourceSettings {
    std::uintptr_t instance = 0;
    std::uintptr_t resourceInstance = 0;
    std::wstring resourcePath;
    std::wstring archiveName;
    bool archiveKeptOpen = true;
    std::unique_ptr<CSkinArchive> archive;
};

const ResourceSettings& Resources();

inline constexpr wchar_t kMemoryArchiveName[] = L"membuffer";

}  // namespace SkinUI
