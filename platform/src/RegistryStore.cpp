/*
 * Reads and writes a registry root's text store and keeps its keys in a map by case-folded path.
 * ParseStore turns file text into a RegistryStore, building keys with create so parents always
 * exist. For any text it cannot fully read, it returns an empty store marked corrupt.
 * SerializeStore writes the map back in the same format. LoadStore serves reads, and ModifyStore
 * runs each change as lock, read, change, write, moving a corrupt file aside before the new store
 * replaces it.
 */
#include "RegistryStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "HostFiles.h"
#include "Machine.h"
#include "TextCodec.h"
#include "platform/DebugOutput.h"
#include "platform/Errors.h"
#include "platform/Url.h"

namespace platform::detail {

namespace {

constexpr const char* kHeader = "QUIBEX REGISTRY 1";
constexpr const char* kTrailer = "END";
constexpr const char* kHexDigits = "0123456789abcdef";

// These are the bytes that would break the line format: control bytes would split or hide lines,
// '%' starts an escape, brackets mark key lines and '=' ends a value name. Bytes from 0x80 up pass
// through, so non-ASCII names stay readable UTF-8.
bool NeedsEscape(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '%' || c == '[' || c == ']' || c == '=';
}

// Escapes byte by byte after converting the name to WTF-8, using lowercase hex, so "a=b" is
// written "a%3db".
std::string EscapeName(const std::wstring& name) {
    std::string out;
    for (unsigned char c : WideToWtf8(name)) {
        if (NeedsEscape(c)) {
            out.push_back('%');
            out.push_back(kHexDigits[c >> 4]);
            out.push_back(kHexDigits[c & 0xF]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Rejects a raw byte that should have been escaped and a '%' without two hex digits after it.
std::optional<std::wstring> UnescapeName(std::string_view text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            if (NeedsEscape(static_cast<unsigned char>(text[i]))) {
                return std::nullopt;
            }
            bytes.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int hi = HexDigitValue(text[i + 1]);
        const int lo = HexDigitValue(text[i + 2]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return Wtf8ToWide(bytes);
}

// An odd length or any non-hex character fails the whole value. Empty text gives empty data.
std::optional<std::vector<uint8_t>> ParseHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigitValue(text[i]);
        const int lo = HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

// Allows at most ten digits, so the value fits in 64 bits while it is parsed, and numbers above
// 0xFFFFFFFF such as 4294967296 are rejected. No sign, spaces or empty text are accepted.
std::optional<uint32_t> ParseType(std::string_view text) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// Names the store file for each root. A value outside the enum falls back to the current-user
// file.
const char* RootFileName(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::ClassesRoot:
            return "HKCR";
        case RegistryRoot::CurrentUser:
            return "HKCU";
        case RegistryRoot::LocalMachine:
            return "HKLM";
        case RegistryRoot::Users:
            return "HKU";
    }
    return "HKCU";
}

// Gives the parent of a key path: "A\B" gives "A", and a top-level "A" gives "", the root.
std::wstring ParentPath(const std::wstring& path) {
    const auto slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Keeps a damaged store under a name of its own; an earlier damaged copy is
// never replaced, even when two turn up within the same second.
void MoveAside(const std::string& path) {
    // Tries path.corrupt-<seconds>, then -1, -2 and so on up to -999, moving on only while the
    // rename fails with EEXIST. Any other failure, or all 1000 names taken, leaves the file where
    // it is.
    const std::string base = path + ".corrupt-" + std::to_string(std::time(nullptr));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string aside = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        if (RenameWithoutReplacing(path, aside)) {
            OutputDebugTextNarrow("registry store " + path + " could not be read; kept as " +
                                  aside + "\n");
            return;
        }
        if (errno != EEXIST) {
            return;
        }
    }
}

}  // namespace

// Looks the path up by its folded form, so any spelling finds the key. The pointer stays valid
// until that entry is erased, since map nodes do not move.
StoredKey* RegistryStore::find(const std::wstring& path) {
    auto found = keys.find(FoldCase(path));
    return found == keys.end() ? nullptr : &found->second;
}

// Creates parents first by recursion up to the root "", so every stored key has all its ancestors.
// An existing key keeps its original spelling; a new one records path as given.
StoredKey& RegistryStore::create(const std::wstring& path) {
    if (StoredKey* existing = find(path)) {
        return *existing;
    }
    if (!path.empty()) {
        create(ParentPath(path));
    }
    StoredKey& key = keys[FoldCase(path)];
    key.path = path;
    return key;
}

// Writes keys in folded-path order, each value as escaped name, decimal type and lowercase hex
// bytes, and ends with the trailer line that ParseStore requires. The root "" is written as "[]".
std::string SerializeStore(const RegistryStore& store) {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [folded, key] : store.keys) {
        out += "[" + EscapeName(key.path) + "]\n";
        for (const auto& value : key.values) {
            out += EscapeName(value.name) + "=" + std::to_string(value.type) + ":";
            for (uint8_t b : value.bytes) {
                out.push_back(kHexDigits[b >> 4]);
                out.push_back(kHexDigits[b & 0xF]);
            }
            out += "\n";
        }
    }
    out += std::string(kTrailer) + "\n";
    return out;
}

// Parsing is all or nothing: any malformed line returns the empty store marked corrupt, never a
// partial one.
RegistryStore ParseStore(const std::string& text) {
    RegistryStore store;
    RegistryStore damaged;
    damaged.corrupt = true;
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    // Text that does not end in '\n' is treated as cut off. Empty text has no lines and fails the
    // header check.
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        if (end == std::string_view::npos) {
            return damaged;  // a store always ends with a complete line
        }
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        rest.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines.front() != kHeader || lines.back() != kTrailer) {
        return damaged;
    }
    StoredKey* current = nullptr;
    // Only the lines between header and trailer are parsed, and blank lines among them are
    // skipped.
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 2) {
                return damaged;
            }
            auto path = UnescapeName(line.substr(1, line.size() - 2));
            if (!path) {
                return damaged;
            }
            current = &store.create(*path);
            continue;
        }
        // A value line needs a key line before it, plus an '=' and a later ':'. The type is the
        // text between them and the data is everything after the colon, so "Name=1:4100" gives
        // name "Name", type 1 and bytes 41 00.
        const auto eq = line.find('=');
        const auto colon = eq == std::string_view::npos ? eq : line.find(':', eq);
        if (current == nullptr || colon == std::string_view::npos) {
            return damaged;
        }
        auto name = UnescapeName(line.substr(0, eq));
        auto type = ParseType(line.substr(eq + 1, colon - eq - 1));
        auto bytes = ParseHex(line.substr(colon + 1));
        if (!name || !type || !bytes) {
            return damaged;
        }
        StoredValue value{*name, *type, std::move(*bytes)};
        // A repeated value name in a key replaces the earlier data, so the last line wins. A
        // repeated key header reopens the same key through create.
        bool replaced = false;
        for (auto& existing : current->values) {
            if (EqualsIgnoreCase(existing.name, value.name)) {
                existing = value;
                replaced = true;
            }
        }
        if (!replaced) {
            current->values.push_back(std::move(value));
        }
    }
    return store;
}

// Creates the registry folder on every call and ignores the result, so an existing folder is fine.
std::string StorePath(RegistryRoot root) {
    const std::string folder = SystemRoot() + "/registry";
    mkdir(folder.c_str(), 0755);
    return folder + "/" + RootFileName(root) + ".reg";
}

// A file that cannot be read for any reason gives an empty store here, with no corrupt mark.
RegistryStore LoadStore(RegistryRoot root) {
    auto text = ReadHostFile(StorePath(root));
    if (!text) {
        return RegistryStore{};
    }
    return ParseStore(*text);
}

bool ModifyStore(RegistryRoot root, const std::function<bool(RegistryStore&)>& change) {
    const std::string path = StorePath(root);
    FileLock lock(path + ".lock");
    if (!lock.locked()) {
        return false;
    }
    // Under the lock no other writer is busy: temporaries are a killed one's.
    RemoveStaleTemporaries(path);
    RegistryStore store;
    // A missing file or folder starts an empty store; any other read failure stops before the
    // change runs.
    if (auto text = ReadHostFile(path)) {
        store = ParseStore(*text);
    } else if (LastError() != kErrorFileNotFound && LastError() != kErrorPathNotFound) {
        return false;  // a store that is there but cannot be read is not replaced
    }
    // This is read before change runs. A corrupt store is empty, so change never sees any of the
    // old data.
    const bool wasCorrupt = store.corrupt;
    if (!change(store)) {
        return false;
    }
    // The damaged file is moved aside only when there is a new store to write, so a failed change
    // leaves it in place.
    if (wasCorrupt) {
        MoveAside(path);
    }
    return WriteHostFileAtomically(path, SerializeStore(store));
}

}  // namespace platform::detail
