/*
 * Implements the process-wide skin state: a single function-local static, created on first use,
 * holds the source settings and two lookup maps. The named SetArchive opens its file under the
 * stored resource path, so a kept-open archive needs that path set first. The memory overload
 * keeps its first archive, while a named archive may still replace it.
 */
#include "window/SkinResources.h"

#include "platform/Paths.h"
#include "skinui/SkinArchive.h"

namespace SkinUI {

SkinResources& SkinResources::Process() {
    static SkinResources resources;
    return resources;
}

std::uintptr_t SkinResources::ResourceInstance() const {
    // A resource instance of 0 falls back to the executable's instance.
    return source_.resourceInstance != 0 ? source_.resourceInstance : source_.instance;
}

std::wstring SkinResources::InstancePath() const {
    if (source_.instance == 0) {
        return {};
    }
    std::wstring path = platform::ExecutablePath();
    // Only a backslash is searched for: C:\app\run.exe gives C:\app\, and a path without one gives
    // an empty string.
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

void SkinResources::SetResourcePath(std::wstring_view path) {
    std::wstring& stored = source_.resourcePath;
    stored = path;
    // "skins" becomes "skins\", "skins/" stays as it is, and an empty path stays empty.
    if (!stored.empty() && stored.back() != L'\\' && stored.back() != L'/') {
        stored += L'\\';
    }
}

void SkinResources::SetArchive(const void* bytes, std::size_t length) {
    if (source_.archiveName == kMemoryArchiveName) {
        return;
    }
    // The old archive is closed before the new one is opened.
    source_.archive.reset();
    source_.archiveName = kMemoryArchiveName;
    // A memory archive counts as kept open.
    source_.archiveKeptOpen = true;
    source_.archive = CSkinArchive::OpenFromMemory(bytes, length);
}

void SkinResources::SetArchive(std::wstring_view name, bool keepOpen) {
    // Same name and same mode means no reopen. Changing only the mode reopens or closes the
    // archive.
    if (source_.archiveName == name && source_.archiveKeptOpen == keepOpen) {
        return;
    }
    source_.archive.reset();
    source_.archiveName = name;
    source_.archiveKeptOpen = keepOpen;
    // When the archive is not kept open, only the name is stored and Archive() returns null.
    if (keepOpen) {
        source_.archive = CSkinArchive::OpenFromFile(source_.resourcePath + source_.archiveName);
    }
}

void SkinResources::ForgetSource() {
    source_.archive.reset();
    source_.archiveName.clear();
    // The mode returns to kept open, its default.
    source_.archiveKeptOpen = true;
    source_.resourcePath.clear();
}

void SkinResources::AddLanguageString(int id, std::wstring_view text) {
    languageStrings_.insert_or_assign(id, std::wstring(text));
}

const std::wstring* SkinResources::LanguageString(int id) const {
    const auto it = languageStrings_.find(id);
    return it == languageStrings_.end() ? nullptr : &it->second;
}

void SkinResources::AddSharedDefaultList(std::wstring_view control, std::wstring_view list) {
    sharedDefaultLists_.insert_or_assign(std::wstring(control), std::wstring(list));
}

const std::wstring* SkinResources::SharedDefaultList(std::wstring_view control) const {
    // The transparent comparator lets a view be looked up without building a string.
    const auto it = sharedDefaultLists_.find(control);
    return it == sharedDefaultLists_.end() ? nullptr : &it->second;
}

}  // namespace SkinUI
