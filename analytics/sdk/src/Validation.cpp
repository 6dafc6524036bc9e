/*
 * Checks the text that goes into records: property keys and event names must look like
 * identifiers, IDs must be non-empty and bounded, and string values must be bounded and strict
 * UTF-8. A table built at compile time gives each byte a set of class bits, and SequenceLength
 * decides how many bytes one well-formed character takes. Each check writes an error line and
 * returns false at the first problem.
 */
#include "analytics/sdk/Validation.h"

#include <array>
#include <string>

#include "ErrorStream.h"
#include "analytics/sdk/PropertiesNode.h"

namespace usage_analytics {

namespace {

// Classes of bytes, looked up once per byte: every key of every record is checked.
enum ByteClass : unsigned char { kOther = 0, kStart = 1, kPart = 2, kPrintable = 4 };

// The bits combine. Printable ASCII plus tab, LF and CR get kPrintable; letters, $ and _ add
// kStart and kPart; digits add only kPart. Every other byte, including the other control bytes and
// every byte from 0x7F up, has none.
constexpr std::array<unsigned char, 256> kByteClass = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0x20; c <= 0x7E; ++c) {
        table[static_cast<std::size_t>(c)] = kPrintable;
    }
    table['\t'] = kPrintable;
    table['\n'] = kPrintable;
    table['\r'] = kPrintable;
    for (int c = 'A'; c <= 'Z'; ++c) {
        table[static_cast<std::size_t>(c)] |= kStart | kPart;
        table[static_cast<std::size_t>(c - 'A' + 'a')] |= kStart | kPart;
    }
    for (int c = '0'; c <= '9'; ++c) {
        table[static_cast<std::size_t>(c)] |= kPart;
    }
    table['$'] |= kStart | kPart;
    table['_'] |= kStart | kPart;
    return table;
}();

bool IsIdentifierStart(unsigned char c) {
    return (kByteClass[c] & kStart) != 0;
}
bool IsIdentifierPart(unsigned char c) {
    return (kByteClass[c] & kPart) != 0;
}
bool IsPrintableAscii(unsigned char c) {
    return (kByteClass[c] & kPrintable) != 0;
}

bool InRange(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

// Length of the well-formed sequence starting at `i`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    const std::size_t left = text.size() - i;
    // Printable ASCII is one byte; other bytes below 0x80 and lone continuation bytes end up
    // returning 0.
    if (IsPrintableAscii(lead)) {
        return 1;
    }
    const auto continuation = [&](std::size_t k) { return InRange(at(k), 0x80, 0xBF); };
    // C0 and C1 are excluded because they could only start overlong two-byte forms. For example,
    // C3 A9 gives 2.
    if (InRange(lead, 0xC2, 0xDF)) {
        return left >= 2 && continuation(i + 1) ? 2 : 0;
    }
    if (InRange(lead, 0xE0, 0xEF)) {
        // A sequence cut off by the end of the text fails before its bytes are read.
        if (left < 3) {
            return 0;
        }
        // For example, ED A0 80 fails because A0 lies outside 80-9F for this lead.
        const unsigned char second = at(i + 1);
        bool secondOk = false;
        if (lead == 0xE0) {
            secondOk = InRange(second, 0xA0, 0xBF);  // no overlong forms
        } else if (lead == 0xED) {
            secondOk = InRange(second, 0x80, 0x9F);  // no surrogates
        } else {
            secondOk = InRange(second, 0x80, 0xBF);
        }
        return secondOk && continuation(i + 2) ? 3 : 0;
    }
    // Leads F5 to FF, like C0 and C1, fall through to 0.
    if (InRange(lead, 0xF0, 0xF4)) {
        if (left < 4) {
            return 0;
        }
        const unsigned char second = at(i + 1);
        bool secondOk = false;
        if (lead == 0xF0) {
            secondOk = InRange(second, 0x90, 0xBF);  // no overlong forms
        } else if (lead == 0xF4) {
            secondOk = InRange(second, 0x80, 0x8F);  // nothing above U+10FFFF
        } else {
            secondOk = InRange(second, 0x80, 0xBF);
        }
        return secondOk && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    return 0;
}

}  // namespace

bool CheckIdentifier(std::string_view text, std::string_view what) {
    // For example, "$lib_1" passes, "1abc" fails at its first byte and "a b" fails at the space.
    if (text.empty() || text.size() > kMaxIdentifierBytes) {
        WriteErrorLine("The " + std::string(what) + " is empty or too long, max length is 100");
        return false;
    }
    bool valid = IsIdentifierStart(static_cast<unsigned char>(text[0]));
    for (std::size_t i = 1; valid && i < text.size(); ++i) {
        valid = IsIdentifierPart(static_cast<unsigned char>(text[i]));
    }
    if (!valid) {
        WriteErrorLine("The " + std::string(what) + " need to be a valid variable name.");
        return false;
    }
    return true;
}

bool CheckId(std::string_view text, std::string_view what) {
    // Only the length is checked, from 1 to kMaxIdBytes bytes; any bytes are allowed.
    if (text.empty()) {
        WriteErrorLine("The " + std::string(what) + " is empty.");
        return false;
    }
    if (text.size() > kMaxIdBytes) {
        WriteErrorLine("The " + std::string(what) + " is too long, max length is 255.");
        return false;
    }
    return true;
}

bool IsStrictUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Printable ASCII is skipped here without the call; SequenceLength handles the rest.
        if (IsPrintableAscii(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

bool CheckStringValue(std::string_view key, std::string_view value) {
    // The limit is in bytes and is checked before the encoding; both error lines include the
    // value.
    if (value.size() > kMaxStringValueBytes) {
        WriteErrorLine("String property '" + std::string(key) +
                       "' is too long, value: " + std::string(value));
        return false;
    }
    if (!IsStrictUtf8(value)) {
        WriteErrorLine("String property '" + std::string(key) +
                       "' is not valid UTF-8 string, value: " + std::string(value));
        return false;
    }
    return true;
}

bool CheckProperties(const PropertiesNode& properties) {
    // Stops at the first failing entry; $time and $project must also carry the types
    // MakeRecordText reads them as.
    for (const auto& [key, value] : properties) {
        if (!CheckIdentifier(key, "Property Key")) {
            return false;
        }
        if (key == "$time" && value.tag() != ValueNode::kDateTime) {
            WriteErrorLine("The property '$time' should be DateTime type.");
            return false;
        }
        if (key == "$project" && value.tag() != ValueNode::kString) {
            WriteErrorLine("The property '$project' should be String type.");
            return false;
        }
    }
    return true;
}

}  // namespace usage_analytics
