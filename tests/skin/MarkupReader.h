#pragma once
// A strict reader for the skin's window descriptions, for tests. It accepts
// well-formed XML written the way the skin framework reads it: attribute
// values in double quotes, the five predefined entities and character
// references, comments and the XML declaration; it refuses everything else
// with a message that names the line.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace skintest {

struct MarkupElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // document order, decoded
    std::vector<MarkupElement> children;
    int line = 0;

    // The decoded value of an attribute, or none when the element lacks it.
    [[nodiscard]] std::optional<std::string> attribute(const std::string& key) const;
};

struct MarkupParseResult {
    bool ok = false;
    std::string error;  // "line N: what was wrong" when not ok
    MarkupElement root;
};

[[nodiscard]] MarkupParseResult ParseMarkup(const std::string& text);

}  // namespace skintest
