/*
 * Converts between the text forms reg.exe uses and the stored registry values. It splits key paths
 * into a root and a subkey, maps type names to numeric codes and back, and renders value bytes for
 * a query line or builds them from /d data. Strings are stored as little-endian UTF-16 with a
 * two-byte terminator, and DWORD and QWORD values as little-endian bytes; all other data is
 * treated as raw bytes written in hex. Utf16Text and AppendUtf16 read and write that string
 * layout. ParseNumber is shared by number parsing and hex-byte parsing.
 */
#include "RegFormat.h"

#include <cwchar>

#include "platform/Text.h"

namespace quibex::reg {

namespace {

using platform::RegistryRoot;
using platform::RegistryType;

// Type codes that the tables below refer to by name; the other codes appear there as bare numbers.
constexpr uint32_t kMultiString = 7;
constexpr uint32_t kQword = 11;

// Folds ASCII letters only, so root and type names match without regard to case while other
// characters pass through unchanged.
std::wstring Upper(std::wstring text) {
    for (auto& c : text) {
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        }
    }
    return text;
}

// Reads UTF-16LE units from `pos` up to and past the next zero unit, leaving `pos` at the start of
// the following string. A trailing odd byte is ignored, and a missing terminator stops at the end
// of the buffer. For bytes 41 00 42 00 00 00 43 00 read from pos 0, it returns "AB" and leaves pos
// at 6.
std::wstring Utf16Text(const std::vector<uint8_t>& bytes, size_t& pos) {
    std::wstring text;
    for (; pos + 1 < bytes.size(); pos += 2) {
        const auto unit = static_cast<wchar_t>(bytes[pos] | (bytes[pos + 1] << 8));
        if (unit == 0) {
            pos += 2;
            break;
        }
        text.push_back(unit);
    }
    return text;
}

// Writes each wchar_t as one little-endian unit made of its low 16 bits, then a zero unit as the
// terminator, so an empty text still takes two bytes.
void AppendUtf16(std::vector<uint8_t>& bytes, const std::wstring& text) {
    for (wchar_t c : text) {
        const auto unit = static_cast<uint32_t>(c) & 0xFFFF;
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
}

// Accepts decimal, or hex after a 0x/0X prefix, and rejects any other character and any value
// above `limit`. A bare "0x" is only two characters long, so it is read as decimal and fails at
// 'x'.
std::optional<uint64_t> ParseNumber(const std::wstring& data, uint64_t limit) {
    if (data.empty()) {
        return std::nullopt;
    }
    int base = 10;
    size_t pos = 0;
    if (data.size() > 2 && data[0] == L'0' && (data[1] == L'x' || data[1] == L'X')) {
        base = 16;
        pos = 2;
    }
    uint64_t value = 0;
    for (; pos < data.size(); ++pos) {
        const wchar_t c = data[pos];
        int digit;
        if (c >= L'0' && c <= L'9') {
            digit = c - L'0';
        } else if (base == 16 && c >= L'a' && c <= L'f') {
            digit = c - L'a' + 10;
        } else if (base == 16 && c >= L'A' && c <= L'F') {
            digit = c - L'A' + 10;
        } else {
            return std::nullopt;
        }
        // Checks for overflow before multiplying: value*base+digit stays within limit exactly when
        // value <= (limit-digit)/base under integer division. With limit 0xFF and base 16, value
        // 15 with digit 15 passes (15 <= 240/16) and gives 255, while value 16 fails for any
        // digit.
        if (value > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) {
            return std::nullopt;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return value;
}

}  // namespace

std::wstring FromUtf8(const std::string& text) {
    return platform::MultiByteToWide(text, platform::kCodePageUtf8);
}

std::string ToUtf8(const std::wstring& text) {
    return platform::WideToUtf8(text);
}

// Splits at the first backslash. The part before it is the root alias, uppercased and compared
// with both the short and the long names. The rest is the subkey with trailing backslashes
// removed. The result always carries the long root name, so "hkcu\Software\X\\" gives
// HKEY_CURRENT_USER and "Software\X". Text without a backslash gives an empty subkey.
std::optional<KeyName> ParseKeyName(const std::wstring& text) {
    struct RootAlias {
        const wchar_t* shortName;
        const wchar_t* longName;
        RegistryRoot root;
    };
    const RootAlias kRoots[] = {
        {L"HKCR", L"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
        {L"HKCU", L"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
        {L"HKLM", L"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
        {L"HKU", L"HKEY_USERS", RegistryRoot::Users},
    };
    const auto slash = text.find(L'\\');
    const std::wstring rootPart = Upper(text.substr(0, slash));
    std::wstring subKey = slash == std::wstring::npos ? std::wstring() : text.substr(slash + 1);
    while (!subKey.empty() && subKey.back() == L'\\') {
        subKey.pop_back();
    }
    for (const auto& alias : kRoots) {
        if (rootPart == alias.shortName || rootPart == alias.longName) {
            return KeyName{alias.root, alias.longName, subKey};
        }
    }
    return std::nullopt;
}

// The match ignores case. REG_DWORD_BIG_ENDIAN is not in this table even though TypeName prints
// it, so that type can be shown but not chosen with /t.
std::optional<RegistryType> ParseTypeName(const std::wstring& name) {
    struct TypeAlias {
        const wchar_t* name;
        uint32_t type;
    };
    const TypeAlias kTypes[] = {
        {L"REG_NONE", 0},       {L"REG_SZ", 1},    {L"REG_EXPAND_SZ", 2},
        {L"REG_BINARY", 3},     {L"REG_DWORD", 4}, {L"REG_MULTI_SZ", kMultiString},
        {L"REG_QWORD", kQword},
    };
    const std::wstring upper = Upper(name);
    for (const auto& alias : kTypes) {
        if (upper == alias.name) {
            return static_cast<RegistryType>(alias.type);
        }
    }
    return std::nullopt;
}

// Known codes print their REG_ name; any other code falls back to "0x" joined with std::to_wstring
// of the code.
std::wstring TypeName(RegistryType type) {
    switch (static_cast<uint32_t>(type)) {
        case 0:
            return L"REG_NONE";
        case 1:
            return L"REG_SZ";
        case 2:
            return L"REG_EXPAND_SZ";
        case 3:
            return L"REG_BINARY";
        case 4:
            return L"REG_DWORD";
        case 5:
            return L"REG_DWORD_BIG_ENDIAN";
        case kMultiString:
            return L"REG_MULTI_SZ";
        case kQword:
            return L"REG_QWORD";
        default:
            return L"0x" + std::to_wstring(static_cast<uint32_t>(type));
    }
}

// Strings are shown up to their first terminator, and a multi-string as its parts joined by a
// literal backslash-zero. DWORD and QWORD values are shown as lowercase hex only when their byte
// count is exactly 4 or 8. Every other case, including a number of the wrong size, is shown as
// uppercase hex bytes.
std::wstring DataText(const platform::RegistryValue& value) {
    const auto& bytes = value.bytes;
    const uint32_t type = static_cast<uint32_t>(value.type);
    if (type == 1 || type == 2) {
        size_t pos = 0;
        return Utf16Text(bytes, pos);
    }
    if (type == kMultiString) {
        std::wstring joined;
        size_t pos = 0;
        while (pos + 1 < bytes.size()) {
            std::wstring part = Utf16Text(bytes, pos);
            // An empty part is read as the closing double terminator, so an empty string inside
            // the list also ends the output at that point.
            if (part.empty()) {
                break;
            }
            joined += (joined.empty() ? L"" : L"\\0") + part;
        }
        return joined;
    }
    // The bytes are little-endian, so they are folded in from the last byte down: 78 56 34 12
    // becomes 0x12345678.
    if ((type == 4 && bytes.size() == 4) || (type == kQword && bytes.size() == 8)) {
        uint64_t number = 0;
        for (size_t i = bytes.size(); i-- > 0;) {
            number = (number << 8) | bytes[i];
        }
        // 24 wide characters hold "0x", up to 16 hex digits and the terminator.
        wchar_t text[24];
        std::swprintf(text, 24, L"0x%llx", static_cast<unsigned long long>(number));
        return text;
    }
    std::wstring hex;
    for (uint8_t b : bytes) {
        // Room for two hex digits and the terminator.
        wchar_t pair[3];
        std::swprintf(pair, 3, L"%02X", b);
        hex += pair;
    }
    return hex;
}

// Builds the stored bytes from /t and /d. Strings go through AppendUtf16, and numbers are stored
// little-endian in 4 or 8 bytes. A multi-string is split at `separator` and closed by an extra
// zero unit. Every other type, REG_NONE included, takes /d as pairs of hex digits.
std::optional<platform::RegistryValue> ValueFromData(RegistryType type, const std::wstring& data,
                                                     const std::wstring& separator) {
    platform::RegistryValue value;
    value.type = type;
    const uint32_t code = static_cast<uint32_t>(type);
    if (code == 1 || code == 2) {
        AppendUtf16(value.bytes, data);
    } else if (code == 4 || code == kQword) {
        // Empty data stores zero. The limit keeps a DWORD within 32 bits, while ~0 lets a QWORD
        // use the full 64 bits: "0xFFFFFFFFFFFFFFFF" is accepted and one more digit fails.
        auto number = ParseNumber(data.empty() ? L"0" : data, code == 4 ? 0xFFFFFFFFull : ~0ull);
        if (!number) {
            return std::nullopt;
        }
        for (size_t i = 0; i < (code == 4 ? 4u : 8u); ++i) {
            value.bytes.push_back(static_cast<uint8_t>((*number >> (8 * i)) & 0xFF));
        }
    } else if (code == kMultiString) {
        // Each segment up to the separator becomes one terminated string, and then a final zero
        // unit closes the list. With separator "\0", the data "a\0b" gives 61 00 00 00 62 00 00 00
        // 00 00. Empty data yields only the closing zero unit.
        size_t start = 0;
        while (start < data.size()) {
            size_t end = data.find(separator, start);
            if (end == std::wstring::npos) {
                end = data.size();
            }
            AppendUtf16(value.bytes, data.substr(start, end - start));
            start = end + separator.size();
        }
        value.bytes.push_back(0);
        value.bytes.push_back(0);
    } else {
        // Hex data needs an even length. Each pair is parsed with a 0x prefix and a limit of 0xFF,
        // so "0A1b" gives bytes 0A 1B, "0G" fails, and empty data gives no bytes.
        if (data.size() % 2 != 0) {
            return std::nullopt;
        }
        for (size_t i = 0; i < data.size(); i += 2) {
            auto byte = ParseNumber(L"0x" + data.substr(i, 2), 0xFF);
            if (!byte) {
                return std::nullopt;
            }
            value.bytes.push_back(static_cast<uint8_t>(*byte));
        }
    }
    return value;
}

}  // namespace quibex::reg
