#pragma once
// Key names and value texts as reg.exe writes and reads them.

#include <optional>
#include <string>

#include "platform/Registry.h"

namespace quibex::reg {

struct KeyName {
    platform::RegistryRoot root;
    std::wstring rootName;  // "HKEY_CURRENT_USER"
    std::wstring subKey;    // "Software\KeltoSoft\Quibex", no trailing "\"
    std::wstring full() const { return subKey.empty() ? rootName : rootName + L"\\" + subKey; }
};

// "HKCU\Software\X" or "HKEY_CURRENT_USER\Software\X"; nullopt otherwise.
std::optional<KeyName> ParseKeyName(const std::wstring& text);

// "REG_SZ" -> 1 ...; nullopt for names reg.exe does not know.
std::optional<platform::RegistryType> ParseTypeName(const std::wstring& name);
std::wstring TypeName(platform::RegistryType type);
// The data column of a query line.
std::wstring DataText(const platform::RegistryValue& value);
// The value /d gives for /t; nullopt when the data does not fit the type.
std::optional<platform::RegistryValue> ValueFromData(platform::RegistryType type,
                                                     const std::wstring& data,
                                                     const std::wstring& separator);

std::wstring FromUtf8(const std::string& text);
std::string ToUtf8(const std::wstring& text);

}  // namespace quibex::reg
