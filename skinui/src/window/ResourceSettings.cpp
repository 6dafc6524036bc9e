// The manager's process-wide resource operations: forwards to the process's
// skin resources.
#include "archive/ResourceSettings.h"

#include "skinui/WindowUIManager.h"
#include "window/SkinResources.h"

namespace SkinUI {

// The resource source every manager reads, taken from the object SkinResources::Process() returns.
const ResourceSettings& Resources() {
    return SkinResources::Process().Source();
}

// Each manager operation here forwards to that same object. A setting made through one manager is
// therefore what the others read.
void CWindowUIManager::SetInstance(std::uintptr_t instance) {
    SkinResources::Process().SetInstance(instance);
}
std::uintptr_t CWindowUIManager::GetInstance() {
    return SkinResources::Process().Instance();
}
std::uintptr_t CWindowUIManager::GetResourceInstance() {
    return SkinResources::Process().ResourceInstance();
}
std::wstring CWindowUIManager::GetInstancePath() {
    return SkinResources::Process().InstancePath();
}
void CWindowUIManager::SetResourcePath(std::wstring_view path) {
    SkinResources::Process().SetResourcePath(path);
}
const std::wstring& CWindowUIManager::GetResourcePath() {
    return SkinResources::Process().ResourcePath();
}
// Uses an archive given as bytes in memory, rather than a named one.
void CWindowUIManager::SetResourceArchive(const void* bytes, std::size_t length) {
    SkinResources::Process().SetArchive(bytes, length);
}
// Uses a named archive; `keepOpen` is passed along, and IsArchiveKeptOpen reads it back.
void CWindowUIManager::SetResourceArchive(std::wstring_view name, bool keepOpen) {
    SkinResources::Process().SetArchive(name, keepOpen);
}
const std::wstring& CWindowUIManager::GetResourceArchiveName() {
    return SkinResources::Process().ArchiveName();
}
bool CWindowUIManager::IsArchiveKeptOpen() {
    return SkinResources::Process().IsArchiveKeptOpen();
}
CSkinArchive* CWindowUIManager::GetArchiveHandle() {
    return SkinResources::Process().Archive();
}
// Lets tests drop the resource source between cases.
void CWindowUIManager::ResetResourcesForTesting() {
    SkinResources::Process().ForgetSource();
}

// Language strings are stored by id in the same object, so every manager shares them.
void CWindowUIManager::AddMultiLanguageString(int id, std::wstring_view text) {
    SkinResources::Process().AddLanguageString(id, text);
}
const std::wstring* CWindowUIManager::GetMultiLanguageString(int id) {
    return SkinResources::Process().LanguageString(id);
}
void CWindowUIManager::RemoveAllMultiLanguageStrings() {
    SkinResources::Process().RemoveAllLanguageStrings();
}

}  // namespace SkinUI
