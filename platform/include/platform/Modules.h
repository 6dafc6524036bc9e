#pragma once
// Modules and resources. The library-hardening calls succeed as no-ops where
// Linux has no equivalent. Resources are compiled into the executable and
// found by type and numeric id.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr uint32_t kLoadLibrarySearchSystem32 = 0x800;

bool SetDefaultDllDirectories(uint32_t flags);
bool SetDllDirectory(const wchar_t* pathOrNull);
// Loads a system library by Windows path; kNoModule when it is missing. The
// load is only recorded: nothing from the emulated system folder ever runs.
using Module = std::uintptr_t;
inline constexpr Module kNoModule = 0;
Module LoadLibraryByPath(std::wstring_view windowsPath);
// Loads each of `names` from one folder the way LoadLibraryByPath would,
// reading the folder once; kNoModule for each that is missing.
std::vector<Module> LoadLibrariesFromFolder(std::wstring_view windowsFolder,
                                            std::span<const wchar_t* const> names);

// A resource of this executable, or an empty span when none has that type and id.
std::span<const std::byte> FindResource(std::wstring_view type, uint32_t id);

// Registers a resource; generated sources call it from a static object:
//   static platform::ResourceRegistration reg(L"ZIPRES", 147, bytes, size);
struct ResourceRegistration {
    ResourceRegistration(const wchar_t* type, uint32_t id, const void* data, size_t size);
};

}  // namespace platform
