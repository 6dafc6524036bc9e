#pragma once
// A profile (INI) file as lines of text, with the lookups and edits of the
// Windows profile functions. Lines other than the one changed keep their
// exact bytes, so comments, hand-made spacing and bytes the code page cannot
// read survive a write.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

class ProfileDocument {
public:
    enum class Encoding { Ansi, Utf8WithMark, Utf16Le, Utf16Be };

    static ProfileDocument Parse(std::string_view bytes);
    std::string Serialize() const;

    // The value of the first matching key in the first matching section,
    // trimmed and without enclosing quotes; nullopt when either is missing.
    std::optional<std::wstring> Value(std::wstring_view section, std::wstring_view key) const;
    std::vector<std::wstring> SectionNames() const;
    std::vector<std::wstring> KeyNames(std::wstring_view section) const;

    void SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    void DeleteKey(std::wstring_view section, std::wstring_view key);
    void DeleteSection(std::wstring_view section);

private:
    struct SectionRange {
        size_t header;  // index of the "[name]" line
        size_t end;     // one past its last line
    };
    std::optional<SectionRange> FindSection(std::wstring_view section) const;
    std::optional<size_t> FindKey(const SectionRange& range, std::wstring_view key) const;

    struct Line {
        std::wstring text;
        std::optional<std::string> bytes;  // as read from a narrow file; none once changed
    };
    static Line Changed(std::wstring text) { return Line{std::move(text), std::nullopt}; }

    std::vector<Line> lines_;
    Encoding encoding_ = Encoding::Ansi;
};

}  // namespace platform::detail
