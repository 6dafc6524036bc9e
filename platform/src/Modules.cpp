#include "platform/Modules.h"

#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "HostFiles.h"
#include "TextCodec.h"
#include "platform/Errors.h"

namespace platform {

namespace {

// Libraries loaded by path, kept for the life of the process (the installer
// never frees them). A load is recorded, never carried out: the emulated
// system folder is a folder any package can write to, and loading a host
// shared object from it would run its code inside the installer.
struct LoadedModules {
    std::mutex mutex;
    std::map<std::string, Module> byPath;
    Module next = 0x10000;
};

LoadedModules& Modules() {
    static auto* modules = new LoadedModules();
    return *modules;
}

struct ResourceKey {
    std::wstring type;  // folded
    uint32_t id;
    bool operator<(const ResourceKey& other) const {
        return std::tie(type, id) < std::tie(other.type, other.id);
    }
};

struct ResourceTable {
    std::mutex mutex;
    std::map<ResourceKey, std::span<const std::byte>> entries;
};

// Built on first use, so registrations from static objects of any
// translation unit find it ready.
ResourceTable& Resources() {
    static auto* table = new ResourceTable();
    return *table;
}

}  // namespace

bool SetDefaultDllDirectories(uint32_t) {
    return true;
}

bool SetDllDirectory(const wchar_t*) {
    return true;
}

namespace {

Module RecordModule(const std::string& hostPath) {
    auto& modules = Modules();
    std::lock_guard lock(modules.mutex);
    auto found = modules.byPath.find(hostPath);
    if (found != modules.byPath.end()) {
        return found->second;
    }
    const Module module = modules.next;
    modules.next += 0x10000;
    modules.byPath.emplace(hostPath, module);
    return module;
}

bool IsRegularFile(const std::string& hostPath) {
    struct stat info {};
    return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

Module LoadLibraryByPath(std::wstring_view windowsPath) {
    auto host = detail::MapPath(windowsPath);
    if (!host || !IsRegularFile(*host)) {
        SetLastError(kErrorModNotFound);
        return kNoModule;
    }
    return RecordModule(*host);
}

std::vector<Module> LoadLibrariesFromFolder(std::wstring_view windowsFolder,
                                            std::span<const wchar_t* const> names) {
    std::vector<Module> loaded(names.size(), kNoModule);
    const auto folder = detail::MapPath(windowsFolder);
    if (!folder) {
        return loaded;
    }
    // The folder is read once, whatever the number of names.
    std::map<std::wstring, std::string> entries;
    if (DIR* dir = opendir(folder->c_str())) {
        while (const dirent* entry = readdir(dir)) {
            entries.emplace(detail::FoldCase(detail::Wtf8ToWide(entry->d_name)), entry->d_name);
        }
        closedir(dir);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const auto found = entries.find(detail::FoldCase(names[i]));
        if (found != entries.end() && IsRegularFile(*folder + "/" + found->second)) {
            loaded[i] = RecordModule(*folder + "/" + found->second);
        }
    }
    return loaded;
}

std::span<const std::byte> FindResource(std::wstring_view type, uint32_t id) {
    auto& table = Resources();
    std::lock_guard lock(table.mutex);
    auto found = table.entries.find(ResourceKey{detail::FoldCase(type), id});
    if (found == table.entries.end()) {
        SetLastError(kErrorResourceTypeNotFound);
        return {};
    }
    return found->second;
}

ResourceRegistration::ResourceRegistration(const wchar_t* type, uint32_t id, const void* data,
                                           size_t size) {
    auto& table = Resources();
    std::lock_guard lock(table.mutex);
    table.entries[ResourceKey{detail::FoldCase(type == nullptr ? L"" : type), id}] =
        std::span<const std::byte>(static_cast<const std::byte*>(data), size);
}

}  // namespace platform
