/*
 * Holds a profile file as a list of lines. Each line has its decoded wide text and, if it was read
 * from a narrow file and not edited since, the exact bytes it was read from. Parse picks the
 * encoding from a leading mark, and Serialize writes it back the same way, reusing kept bytes and
 * encoding only changed lines. Lookups go through FindSection, which yields the run of lines from
 * a header to the next header, and FindKey, which scans that run. The edits splice lines_ in
 * place, so any SectionRange or index is stale after an edit.
 */
#include "ProfileDocument.h"

#include "TextCodec.h"
#include "platform/Text.h"

namespace platform::detail {

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// "[ Install ] ; note" -> "Install"; nullopt for lines that are no header.
std::optional<std::wstring_view> SectionName(std::wstring_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != L'[') {
        return std::nullopt;
    }
    line.remove_prefix(1);
    const auto close = line.find(L']');
    if (close != std::wstring_view::npos) {
        line = line.substr(0, close);
    }
    return Trim(line);
}

// Both views point into the line text they were parsed from and are valid only while that text
// lives.
struct KeyLine {
    std::wstring_view key;
    std::wstring_view value;
};

// A line starting with ';' is a comment and one starting with '[' is a header, and neither is a
// key. A line without '=' is a key with an empty value, so "Flag" gives key "Flag" and value "".
// The split is at the first '=', so " a = b=c " gives "a" and "b=c".
std::optional<KeyLine> ParseKeyLine(std::wstring_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == L';' || line.front() == L'[') {
        return std::nullopt;
    }
    const auto eq = line.find(L'=');
    if (eq == std::wstring_view::npos) {
        return KeyLine{line, {}};
    }
    return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

// Decodes one narrow line in the ANSI code page. When that page is UTF-8, the lossy UTF-8 decoder
// is used instead.
std::wstring DecodeAnsiLine(std::string_view bytes) {
    if (AnsiCodePage() == kCodePageUtf8) {
        return Utf8ToWideLossy(bytes);
    }
    std::wstring wide = MultiByteToWide(bytes, kCodePageAnsi);
    // An empty result from a non-empty line counts as a failed conversion. An empty line simply
    // returns an empty string here.
    if (!wide.empty() || bytes.empty()) {
        return wide;
    }
    // A line the code page cannot read: keep its ASCII, mark the rest.
    for (unsigned char c : bytes) {
        wide.push_back(c < 0x80 ? static_cast<wchar_t>(c) : static_cast<wchar_t>(0xFFFD));
    }
    return wide;
}

// Pairs bytes into 16-bit units in the given order, one wchar_t per unit, and drops an odd
// trailing byte. Big-endian 0x00 0x41 and little-endian 0x41 0x00 both give unit 0x0041.
std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::wstring text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(static_cast<wchar_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    return text;
}

// Splits at '\n' and strips one '\r' before it. So "a\r\nb\r\n" gives {"a","b"} with no empty last
// line, while "a\n\nb" keeps the empty middle line.
std::vector<std::wstring> SplitLines(std::wstring_view text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) {
            end = text.size();
        }
        std::wstring_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

// UTF-16 text is decoded whole after its two-byte mark, and every line is stored as changed, so
// Serialize re-encodes them all. Narrow text is split on raw bytes first and each line keeps those
// bytes, so an unedited line is written back byte for byte even when decoding lost something.
// Without any mark the file is read as ANSI.
ProfileDocument ProfileDocument::Parse(std::string_view bytes) {
    ProfileDocument doc;
    const bool utf16le = bytes.starts_with("\xFF\xFE");
    if (utf16le || bytes.starts_with("\xFE\xFF")) {
        doc.encoding_ = utf16le ? Encoding::Utf16Le : Encoding::Utf16Be;
        for (auto& line : SplitLines(DecodeUtf16(bytes.substr(2), !utf16le))) {
            doc.lines_.push_back(Changed(std::move(line)));
        }
        return doc;
    }
    // The UTF-8 mark is removed before splitting so it does not end up in the first line's kept
    // bytes. Serialize writes it back from encoding_.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        doc.encoding_ = Encoding::Utf8WithMark;
        bytes.remove_prefix(3);
    }
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(start, end - start);
        // The '\r' is dropped from the kept bytes too, because Serialize appends "\r\n" to every
        // line.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::wstring text =
            doc.encoding_ == Encoding::Utf8WithMark ? Utf8ToWideLossy(line) : DecodeAnsiLine(line);
        doc.lines_.push_back(Line{std::move(text), std::string(line)});
        start = end + 1;
    }
    return doc;
}

// Every line, the last included, ends with "\r\n" on output. A file without a final line break
// gains one, and '\n'-only line ends become "\r\n".
std::string ProfileDocument::Serialize() const {
    if (encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be) {
        std::wstring text;
        for (const auto& line : lines_) {
            text += line.text;
            text += L"\r\n";
        }
        const bool big = encoding_ == Encoding::Utf16Be;
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        for (wchar_t c : text) {
            // Each character goes out as one 16-bit unit, high byte first for big-endian, after
            // the mark that matches encoding_.
            const auto unit = static_cast<uint32_t>(c) & 0xFFFF;
            const char hi = static_cast<char>(unit >> 8);
            const char lo = static_cast<char>(unit & 0xFF);
            out.push_back(big ? hi : lo);
            out.push_back(big ? lo : hi);
        }
        return out;
    }
    const bool utf8 = encoding_ == Encoding::Utf8WithMark;
    std::string out = utf8 ? "\xEF\xBB\xBF" : "";
    for (const auto& line : lines_) {
        // Kept bytes are reused as read. Only lines without them go through the encoder for the
        // file's encoding.
        if (line.bytes) {
            out += *line.bytes;
        } else {
            out += utf8 ? WideToUtf8Lossy(line.text) : WideToMultiByte(line.text, kCodePageAnsi);
        }
        out += "\r\n";
    }
    return out;
}

// Takes the first header whose trimmed name matches case-insensitively. The range runs to the next
// header line or to the end of the document, so blank lines and comments before the next header
// belong to it. A second section with the same name is never reached.
std::optional<ProfileDocument::SectionRange> ProfileDocument::FindSection(
    std::wstring_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = SectionName(lines_[i].text);
        if (!name || !EqualsIgnoreCase(*name, Trim(section))) {
            continue;
        }
        size_t end = i + 1;
        while (end < lines_.size() && !SectionName(lines_[end].text)) {
            ++end;
        }
        return SectionRange{i, end};
    }
    return std::nullopt;
}

// Scans only the lines after the header within the range and returns the first key line whose
// trimmed name matches case-insensitively. A bare word without '=' is compared as a whole.
std::optional<size_t> ProfileDocument::FindKey(const SectionRange& range,
                                               std::wstring_view key) const {
    for (size_t i = range.header + 1; i < range.end; ++i) {
        auto line = ParseKeyLine(lines_[i].text);
        if (line && EqualsIgnoreCase(line->key, Trim(key))) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::wstring> ProfileDocument::Value(std::wstring_view section,
                                                   std::wstring_view key) const {
    auto range = FindSection(section);
    if (!range) {
        return std::nullopt;
    }
    auto index = FindKey(*range, key);
    if (!index) {
        return std::nullopt;
    }
    // The dereference relies on FindKey having just accepted this line as a key line.
    std::wstring_view value = ParseKeyLine(lines_[*index].text)->value;
    // Removes one pair of matching enclosing quotes: "a b" in double quotes gives a b, while 'a"
    // and a single quote character stay as written.
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::wstring(value);
}

// Lists every header in file order as trimmed names, duplicates included.
std::vector<std::wstring> ProfileDocument::SectionNames() const {
    std::vector<std::wstring> names;
    for (const auto& line : lines_) {
        if (auto name = SectionName(line.text)) {
            names.emplace_back(*name);
        }
    }
    return names;
}

// Returns key names of the first matching section only, in file order with repeats. An unknown
// section gives an empty list.
std::vector<std::wstring> ProfileDocument::KeyNames(std::wstring_view section) const {
    std::vector<std::wstring> names;
    auto range = FindSection(section);
    if (!range) {
        return names;
    }
    for (size_t i = range->header + 1; i < range->end; ++i) {
        if (auto line = ParseKeyLine(lines_[i].text)) {
            names.emplace_back(line->key);
        }
    }
    return names;
}

// There are three cases. A missing section appends a header and the key at the end of the
// document. An existing key has its line replaced in place. Otherwise a new key line is inserted
// into the section. The value is written as given, neither trimmed nor quoted.
void ProfileDocument::SetValue(std::wstring_view section, std::wstring_view key,
                               std::wstring_view value) {
    const std::wstring_view name = Trim(key);
    auto range = FindSection(section);
    if (!range) {
        // The appended header uses the trimmed section name and follows the last line directly,
        // with no blank line before it.
        lines_.push_back(Changed(L"[" + std::wstring(Trim(section)) + L"]"));
        lines_.push_back(Changed(std::wstring(name) + L"=" + std::wstring(value)));
        return;
    }
    if (auto index = FindKey(*range, key)) {
        // Keep the key as the file spells it.
        const std::wstring existing(ParseKeyLine(lines_[*index].text)->key);
        lines_[*index] = Changed(existing + L"=" + std::wstring(value));
        return;
    }
    size_t insertAt = range->end;
    while (insertAt > range->header + 1 && Trim(lines_[insertAt - 1].text).empty()) {
        --insertAt;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  Changed(std::wstring(name) + L"=" + std::wstring(value)));
}

// Removes only the first matching key line. A later duplicate in the section then becomes the one
// Value finds.
void ProfileDocument::DeleteKey(std::wstring_view section, std::wstring_view key) {
    auto range = FindSection(section);
    if (!range) {
        return;
    }
    if (auto index = FindKey(*range, key)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*index));
    }
}

// Erases the header and every line up to the next header, comments and blank lines included. Only
// the first section with that name is removed.
void ProfileDocument::DeleteSection(std::wstring_view section) {
    auto range = FindSection(section);
    if (!range) {
        return;
    }
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
}

}  // namespace platform::detail
