#pragma once
// The registry of the emulated machine, stored in text files under the system
// root. Values keep their type and their exact bytes: a string written
// without a terminating zero reads back without one. Every change replaces
// the store atomically. Key paths use "\" ("Software\KeltoSoft\Quibex") and
// match without regard to case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

enum class RegistryType : uint32_t {
    None = 0,
    String = 1,        // REG_SZ: UTF-16LE bytes, normally with a terminating zero
    ExpandString = 2,  // REG_EXPAND_SZ
    Binary = 3,        // REG_BINARY
    Dword = 4,         // REG_DWORD: four bytes, little-endian
};

struct RegistryValue {
    RegistryType type = RegistryType::None;
    std::vector<uint8_t> bytes;
};

// Each returns false (or nullopt) when the key or value does not exist or the
// store cannot be read or written; the last error says which.
bool RegistryKeyExists(RegistryRoot root, std::wstring_view subKey);
bool RegistryCreateKey(RegistryRoot root, std::wstring_view subKey);
std::optional<RegistryValue> RegistryGetValue(RegistryRoot root, std::wstring_view subKey,
                                              std::wstring_view valueName);
// Creates the key when missing.
bool RegistrySetValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view valueName,
                      const RegistryValue& value);
bool RegistryDeleteValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view valueName);
// Deletes the key with its values and sub-keys.
bool RegistryDeleteKey(RegistryRoot root, std::wstring_view subKey);
std::optional<std::vector<std::wstring>> RegistryValueNames(RegistryRoot root,
                                                            std::wstring_view subKey);
std::optional<std::vector<std::wstring>> RegistrySubKeys(RegistryRoot root,
                                                         std::wstring_view subKey);

// Helpers for the common value types.
RegistryValue RegistryStringValue(std::wstring_view text, bool withTerminatingZero = true);
RegistryValue RegistryDwordValue(uint32_t value);
// The text of a REG_SZ/REG_EXPAND_SZ value, up to its first zero when it has one.
std::optional<std::wstring> RegistryValueText(const RegistryValue& value);

}  // namespace platform
