/*
 * Implements the registry calls over per-root stores kept in files. Reads load the whole store
 * afresh on each call and work on a copy, so each read sees what the file holds at that moment.
 * Writes go through ModifyStore, which reads, changes and rewrites the store under its lock. Every
 * path first passes through NormalizeKey, and key and value names are matched case-insensitively
 * throughout. Failures return false or nullopt with the last error set. Value data is kept as raw
 * bytes, with helpers that build and read string and DWORD data.
 */
#include "platform/Registry.h"

#include <algorithm>

#include "RegistryStore.h"
#include "TextCodec.h"
#include "platform/Errors.h"

namespace platform {

namespace {

using detail::EqualsIgnoreCase;
using detail::FoldCase;
using detail::RegistryStore;
using detail::StoredKey;
using detail::StoredValue;

// These are the longest allowed key level and value name, in characters. NormalizeKey checks key
// levels; value names are checked only in RegistrySetValue. Longer ones fail with
// kErrorInvalidParameter.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// "Software\KeltoSoft\Quibex\" -> "Software\KeltoSoft\Quibex"; nullopt (last
// error set) for empty levels or over-long names.
std::optional<std::wstring> NormalizeKey(std::wstring_view subKey) {
    // Trailing backslashes are stripped first, so "A\B\\" becomes "A\B" and a path of only
    // backslashes becomes "", the root key.
    while (!subKey.empty() && subKey.back() == L'\\') {
        subKey.remove_suffix(1);
    }
    if (subKey.empty()) {
        return std::wstring();
    }
    // Every level between backslashes must be non-empty, so a leading backslash or a doubled one
    // inside fails with kErrorBadPathname. The loop runs while start <= size so that the last
    // level, ending at size, is checked too; start then becomes size + 1, which ends the loop.
    size_t start = 0;
    while (start <= subKey.size()) {
        size_t end = subKey.find(L'\\', start);
        if (end == std::wstring_view::npos) {
            end = subKey.size();
        }
        const size_t length = end - start;
        if (length == 0) {
            SetLastError(kErrorBadPathname);
            return std::nullopt;
        }
        if (length > kMaxKeyNameLength) {
            SetLastError(kErrorInvalidParameter);
            return std::nullopt;
        }
        start = end + 1;
    }
    return std::wstring(subKey);
}

// Returns the first value whose name matches case-insensitively, as a pointer into key that stays
// valid until key.values changes.
StoredValue* FindValue(StoredKey& key, std::wstring_view name) {
    for (auto& value : key.values) {
        if (EqualsIgnoreCase(value.name, name)) {
            return &value;
        }
    }
    return nullptr;
}

// The key as stored now, for reading; nullopt with kErrorFileNotFound.
std::optional<StoredKey> ReadKey(RegistryRoot root, std::wstring_view subKey) {
    // Loads the whole store from its file on every call and returns a copy of the key, so later
    // edits to the store do not affect the caller's copy.
    auto path = NormalizeKey(subKey);
    if (!path) {
        return std::nullopt;
    }
    RegistryStore store = detail::LoadStore(root);
    if (StoredKey* key = store.find(*path)) {
        return *key;
    }
    // The root key is answered even when the store has no entry for it, for instance when the file
    // does not exist yet.
    if (path->empty()) {
        return StoredKey{};  // the root key always exists
    }
    SetLastError(kErrorFileNotFound);
    return std::nullopt;
}

}  // namespace

bool RegistryKeyExists(RegistryRoot root, std::wstring_view subKey) {
    return ReadKey(root, subKey).has_value();
}

// Normalizes before the existence check, so the store is rewritten only when the key is really
// missing. create also adds any missing parents.
bool RegistryCreateKey(RegistryRoot root, std::wstring_view subKey) {
    auto path = NormalizeKey(subKey);
    if (!path) {
        return false;
    }
    if (RegistryKeyExists(root, *path)) {
        return true;
    }
    return detail::ModifyStore(root, [&](RegistryStore& store) {
        store.create(*path);
        return true;
    });
}

// Reads the key fresh, then finds the value by case-insensitive name. A missing value fails with
// kErrorFileNotFound, just like a missing key. The stored type number is cast to RegistryType as
// it is.
std::optional<RegistryValue> RegistryGetValue(RegistryRoot root, std::wstring_view subKey,
                                              std::wstring_view valueName) {
    auto key = ReadKey(root, subKey);
    if (!key) {
        return std::nullopt;
    }
    if (StoredValue* value = FindValue(*key, valueName)) {
        return RegistryValue{static_cast<RegistryType>(value->type), value->bytes};
    }
    SetLastError(kErrorFileNotFound);
    return std::nullopt;
}

bool RegistrySetValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view valueName,
                      const RegistryValue& value) {
    auto path = NormalizeKey(subKey);
    if (!path) {
        return false;
    }
    // Only the length of the value name is checked; an empty name is accepted.
    if (valueName.size() > kMaxValueNameLength) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    return detail::ModifyStore(root, [&](RegistryStore& store) {
        // Setting a value creates the key and its missing parents. An existing value with the same
        // name in any case keeps its spelling and position and only takes the new type and bytes.
        // Otherwise the value is appended.
        StoredKey& key = store.create(*path);
        StoredValue stored{std::wstring(valueName), static_cast<uint32_t>(value.type), value.bytes};
        if (StoredValue* existing = FindValue(key, valueName)) {
            existing->type = stored.type;
            existing->bytes = std::move(stored.bytes);
        } else {
            key.values.push_back(std::move(stored));
        }
        return true;
    });
}

bool RegistryDeleteValue(RegistryRoot root, std::wstring_view subKey, std::wstring_view valueName) {
    auto path = NormalizeKey(subKey);
    if (!path) {
        return false;
    }
    // Returning false from the change leaves the file unwritten and keeps kErrorFileNotFound as
    // the last error.
    return detail::ModifyStore(root, [&](RegistryStore& store) {
        StoredKey* key = store.find(*path);
        if (key == nullptr) {
            SetLastError(kErrorFileNotFound);
            return false;
        }
        auto& values = key->values;
        auto found = std::find_if(values.begin(), values.end(), [&](const StoredValue& v) {
            return EqualsIgnoreCase(v.name, valueName);
        });
        if (found == values.end()) {
            SetLastError(kErrorFileNotFound);
            return false;
        }
        values.erase(found);
        return true;
    });
}

bool RegistryDeleteKey(RegistryRoot root, std::wstring_view subKey) {
    auto path = NormalizeKey(subKey);
    if (!path) {
        return false;
    }
    // The root key, "" after normalizing (also for a path of only backslashes), cannot be deleted.
    if (path->empty()) {
        SetLastError(kErrorAccessDenied);  // a root cannot be deleted
        return false;
    }
    return detail::ModifyStore(root, [&](RegistryStore& store) {
        // Keys are stored by folded path in an ordered map. So after the key itself, all its
        // descendants (folded paths starting with path plus backslash) sit together from
        // lower_bound on. Deleting "a" removes "a\b" and "a\b\c" but not "ab".
        const std::wstring folded = FoldCase(*path);
        if (store.keys.erase(folded) == 0) {
            SetLastError(kErrorFileNotFound);
            return false;
        }
        const std::wstring prefix = folded + L"\\";
        for (auto it = store.keys.lower_bound(prefix);
             it != store.keys.end() && it->first.starts_with(prefix);) {
            it = store.keys.erase(it);
        }
        return true;
    });
}

std::optional<std::vector<std::wstring>> RegistryValueNames(RegistryRoot root,
                                                            std::wstring_view subKey) {
    // Names come in the order the values were first set, spelled as when first set.
    auto key = ReadKey(root, subKey);
    if (!key) {
        return std::nullopt;
    }
    std::vector<std::wstring> names;
    for (const auto& value : key->values) {
        names.push_back(value.name);
    }
    return names;
}

std::optional<std::vector<std::wstring>> RegistrySubKeys(RegistryRoot root,
                                                         std::wstring_view subKey) {
    auto path = NormalizeKey(subKey);
    if (!path) {
        return std::nullopt;
    }
    RegistryStore store = detail::LoadStore(root);
    // A missing root entry is not an error, as in ReadKey.
    if (store.find(*path) == nullptr && !path->empty()) {
        SetLastError(kErrorFileNotFound);
        return std::nullopt;
    }
    // Children are found by scanning every key: a folded path that starts with the parent's folded
    // path plus backslash and has no further backslash after it is a direct child. For the root
    // the prefix is empty, the root's own "" entry is skipped and every top-level key qualifies.
    // Names keep the spelling they were created with and come in folded-path order.
    const std::wstring prefix = path->empty() ? std::wstring() : FoldCase(*path) + L"\\";
    std::vector<std::wstring> children;
    for (const auto& [folded, key] : store.keys) {
        if (folded.empty() || !folded.starts_with(prefix)) {
            continue;
        }
        const std::wstring rest = key.path.substr(prefix.size());
        if (rest.find(L'\\') == std::wstring::npos) {
            children.push_back(rest);
        }
    }
    return children;
}

// Encodes the text as little-endian 16-bit units, two bytes per character. "A" gives 41 00, or 41
// 00 00 00 with the terminating zero.
RegistryValue RegistryStringValue(std::wstring_view text, bool withTerminatingZero) {
    RegistryValue value;
    value.type = RegistryType::String;
    for (wchar_t c : text) {
        const auto unit = static_cast<uint32_t>(c) & 0xFFFF;
        value.bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        value.bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    if (withTerminatingZero) {
        value.bytes.push_back(0);
        value.bytes.push_back(0);
    }
    return value;
}

// The number is written little-endian, so 0x12345678 becomes 78 56 34 12.
RegistryValue RegistryDwordValue(uint32_t number) {
    RegistryValue value;
    value.type = RegistryType::Dword;
    for (int i = 0; i < 4; ++i) {
        value.bytes.push_back(static_cast<uint8_t>((number >> (8 * i)) & 0xFF));
    }
    return value;
}

// Only the two string types decode. The text stops at the first zero unit or before an odd
// trailing byte, so data reads the same with or without a terminator.
std::optional<std::wstring> RegistryValueText(const RegistryValue& value) {
    if (value.type != RegistryType::String && value.type != RegistryType::ExpandString) {
        return std::nullopt;
    }
    std::wstring text;
    for (size_t i = 0; i + 1 < value.bytes.size(); i += 2) {
        const auto unit = static_cast<wchar_t>(value.bytes[i] | (value.bytes[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

}  // namespace platform
