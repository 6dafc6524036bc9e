#pragma once
// One registry root kept in a text file under the system root
// (registry/HKCU.reg, ...). The file holds every key of the root with its
// values, each value with its type and its exact bytes in hexadecimal:
//
//   QUIBEX REGISTRY 1
//   [Software\KeltoSoft\Quibex]
//   InstallPath=1:43003a005c00...
//   END
//
// Names are UTF-8 with "%", "[", "]", "=" and control bytes written as %XX.
// The closing END line tells a complete store from a damaged one. A store
// that cannot be parsed reads as empty; the next change moves it aside
// (HKCU.reg.corrupt-<time>) instead of overwriting it, so nothing is lost.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace platform::detail {

struct StoredValue {
    std::wstring name;
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
};

struct StoredKey {
    std::wstring path;                // as first written, e.g. "Software\KeltoSoft"
    std::vector<StoredValue> values;  // in the order they were first set
};

struct RegistryStore {
    std::map<std::wstring, StoredKey> keys;  // by folded path; the root key is ""
    bool corrupt = false;

    StoredKey* find(const std::wstring& path);
    // Creates the key and every missing parent.
    StoredKey& create(const std::wstring& path);
};

std::string SerializeStore(const RegistryStore& store);
RegistryStore ParseStore(const std::string& text);

// Host path of the root's store file (its folder is created).
std::string StorePath(RegistryRoot root);
// The store as it is on disk now; missing means empty.
RegistryStore LoadStore(RegistryRoot root);
// Read-modify-write under the root's lock. `change` returns false to leave
// the store unwritten (nothing changed or the change failed); its last error
// then stays. Returns false when the store cannot be locked or written.
bool ModifyStore(RegistryRoot root, const std::function<bool(RegistryStore&)>& change);

}  // namespace platform::detail
