#include "archive/ResourceSettings.h"

#include "platform/Paths.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

ResourceSettings& Resources() {
    static ResourceSettings settings;
    return settings;
}

void CWindowUIManager::SetInstance(std::uintptr_t instance) {
    Resources().instance = instance;
}
std::uintptr_t CWindowUIManager::GetInstance() {
    return Resources().instance;
}

std::uintptr_t CWindowUIManager::GetResourceInstance() {
    const ResourceSettings& settings = Resources();
    return settings.resourceInstance != 0 ? settings.resourceInstance : settings.instance;
}

std::wstring CWindowUIManager::GetInstancePath() {
    if (Resources().instance == 0) {
        return {};
    }
    std::wstring path = platform::ExecutablePath();
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

void CWindowUIManager::SetResourcePath(std::wstring_view path) {
    std::wstring& stored = Resources().resourcePath;
    stored = path;
    if (!stored.empty() && stored.back() != L'\\' && stored.back() != L'/') {
        stored += L'\\';
    }
}

const std::wstring& CWindowUIManager::GetResourcePath() {
    return Resources().resourcePath;
}

void CWindowUIManager::SetResourceArchive(const void* bytes, std::size_t length) {
    ResourceSettings& settings = Resources();
    if (settings.archiveName == kMemoryArchiveName) {
        return;
    }
    settings.archive.reset();
    settings.archiveName = kMemoryArchiveName;
    settings.archiveKeptOpen = true;
    settings.archive = CSkinArchive::OpenFromMemory(bytes, length);
}

void CWindowUIManager::SetResourceArchive(std::wstring_view name, bool keepOpen) {
    ResourceSettings& settings = Resources();
    if (settings.archiveName == name && settings.archiveKeptOpen == keepOpen) {
        return;
    }
    settings.archive.reset();
    settings.archiveName = name;
    settings.archiveKeptOpen = keepOpen;
    if (keepOpen) {
        settings.archive = CSkinArchive::OpenFromFile(settings.resourcePath + settings.archiveName);
    }
}

const std::wstring& CWindowUIManager::GetResourceArchiveName() {
    return Resources().archiveName;
}
bool CWindowUIManager::IsArchiveKeptOpen() {
    return Resources().archiveKeptOpen;
}
CSkinArchive* CWindowUIManager::GetArchiveHandle() {
    return Resources().archive.get();
}

void CWindowUIManager::ResetResourcesForTesting() {
    ResourceSettings& settings = Resources();
    settings.archive.reset();
    settings.archiveName.clear();
    settings.archiveKeptOpen = true;
    settings.resourcePath.clear();
}

}  // namespace SkinUI
