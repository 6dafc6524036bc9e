#pragma once
// What every window of the process shares: the skin source (module, resource
// folder, the open skin archive), the language strings and the shared default
// attribute lists. One object per process, reached through Process();
// unsynchronised, it belongs to the user-interface thread. Tests may make
// their own.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "archive/ResourceSettings.h"

namespace SkinUI {

class CSkinArchive;

class SkinResources {
public:
    static SkinResources& Process();

    void SetInstance(std::uintptr_t instance) { source_.instance = instance; }
    std::uintptr_t Instance() const { return source_.instance; }
    // The module the resources come from: the instance unless another was set.
    std::uintptr_t ResourceInstance() const;
    // The executable's folder with its separator; empty before an instance is set.
    std::wstring InstancePath() const;
    // Stored with a trailing separator.
    void SetResourcePath(std::wstring_view path);
    const std::wstring& ResourcePath() const { return source_.resourcePath; }
    // A memory archive is opened once: later calls keep the first.
    void SetArchive(const void* bytes, std::size_t length);
    // A named archive under the resource path, opened now when kept open.
    void SetArchive(std::wstring_view name, bool keepOpen);
    const std::wstring& ArchiveName() const { return source_.archiveName; }
    bool IsArchiveKeptOpen() const { return source_.archiveKeptOpen; }
    CSkinArchive* Archive() const { return source_.archive.get(); }
    // Forgets the archive and the resource path.
    void ForgetSource();
    const ResourceSettings& Source() const { return source_; }

    // A new text for an id replaces the older one.
    void AddLanguageString(int id, std::wstring_view text);
    const std::wstring* LanguageString(int id) const;
    void RemoveAllLanguageStrings() { languageStrings_.clear(); }

    // Default attribute lists every window sees, per element name.
    void AddSharedDefaultList(std::wstring_view control, std::wstring_view list);
    const std::wstring* SharedDefaultList(std::wstring_view control) const;

private:
    ResourceSettings source_;
    std::map<int, std::wstring> languageStrings_;
    std::map<std::wstring, std::wstring, std::less<>> sharedDefaultLists_;
};

}  // namespace SkinUI
