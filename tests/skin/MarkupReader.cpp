/*
 * Parses a window description into a MarkupElement tree with a single-pass recursive-descent
 * Reader that moves one cursor through the text and keeps only the first error it meets.
 * ParseMarkup builds a fresh Reader per call; run skips an optional UTF-8 byte-order mark and the
 * prolog, reads exactly one root element, and allows only whitespace, comments or processing
 * instructions after it. Each read method returns false after setError records a message and
 * position, callers stop and pass false up, and fail turns that position into a line number. Text
 * between tags is checked but not stored.
 */
#include "MarkupReader.h"

#include <cstdint>
#include <set>

namespace skintest {

std::optional<std::string> MarkupElement::attribute(const std::string& key) const {
    // Linear scan in document order; the reader refuses repeated names, so at most one entry
    // matches.
    for (const auto& [attributeName, value] : attributes) {
        if (attributeName == key) {
            return value;
        }
    }
    return std::nullopt;
}

namespace {

bool IsNameStart(char c) {
    // ASCII letters only, so a name starting with any byte of 0x80 or above is refused whether
    // char is signed or not.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Example: 0x4E2D is below 0x10000, so it takes three bytes, E4 B8 AD.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Recursive-descent reader over the whole text; the first fault stops it.
class Reader {
public:
    // Holds a reference, so the text must outlive the Reader; ParseMarkup keeps it alive for the
    // whole run.
    explicit Reader(const std::string& text) : text_(text) {}

    MarkupParseResult run() {
        MarkupParseResult result;
        // Skips a UTF-8 byte-order mark so the declaration or root can start right after it.
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            pos_ = 3;
        }
        skipMisc();
        if (failed()) {
            return fail(result);
        }
        // Empty text fails here with "an element was expected".
        if (!readElement(result.root)) {
            return fail(result);
        }
        skipMisc();
        // Only comments, declarations and whitespace may follow the root; a second root or
        // trailing text stops before the end.
        if (!failed() && pos_ != text_.size()) {
            setError("content after the root element");
        }
        if (failed()) {
            return fail(result);
        }
        result.ok = true;
        return result;
    }

private:
    MarkupParseResult& fail(MarkupParseResult& result) {
        result.ok = false;
        // Uses the position saved by the first setError, so the line names the first fault, not
        // where reading stopped.
        result.error = "line " + std::to_string(lineAt(errorPos_)) + ": " + error_;
        return result;
    }

    [[nodiscard]] bool failed() const { return !error_.empty(); }
    // Keeps only the first message and position; it always returns false so callers can write
    // return setError(...).
    bool setError(const std::string& what) {
        if (error_.empty()) {
            error_ = what;
            errorPos_ = pos_;
        }
        return false;
    }
    [[nodiscard]] int lineAt(size_t pos) const {
        // Counts newlines before pos, so lines are numbered from 1.
        int line = 1;
        for (size_t i = 0; i < pos && i < text_.size(); ++i) {
            line += text_[i] == '\n' ? 1 : 0;
        }
        return line;
    }
    [[nodiscard]] bool at(const char* s) const {
        // At the end of the text the compared substring is empty, so this is false there.
        return text_.compare(pos_, std::char_traits<char>::length(s), s) == 0;
    }
    void skipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\n')) {
            ++pos_;
        }
    }
    bool skipPast(const char* end, const char* what) {
        const size_t found = text_.find(end, pos_);
        if (found == std::string::npos) {
            return setError(std::string("unterminated ") + what);
        }
        // On success the cursor moves just past the terminator; on failure it stays where the
        // construct began.
        pos_ = found + std::char_traits<char>::length(end);
        return true;
    }

    // Whitespace, comments and the declaration between elements.
    void skipMisc() {
        // Loops because comments, declarations and whitespace may follow one another in any order.
        for (;;) {
            skipSpace();
            if (at("<!--")) {
                if (!skipComment()) {
                    return;
                }
            } else if (at("<?")) {
                if (!skipPast("?>", "processing instruction")) {
                    return;
                }
            } else {
                return;
            }
        }
    }
    bool skipComment() {
        pos_ += 4;
        // The first "--" after "<!--" must begin "-->", since a comment may not contain "--"; in
        // "<!-- a -- b -->" the check fails at the first "--".
        const size_t end = text_.find("--", pos_);
        if (end == std::string::npos) {
            return setError("unterminated comment");
        }
        if (text_.compare(end, 3, "-->") != 0) {
            // Moves to the offending "--" so the error names its line.
            pos_ = end;
            return setError("\"--\" inside a comment");
        }
        pos_ = end + 3;
        return true;
    }

    bool readName(std::string& name) {
        if (pos_ >= text_.size() || !IsNameStart(text_[pos_])) {
            return setError("a name was expected");
        }
        const size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_])) {
            ++pos_;
        }
        name = text_.substr(start, pos_ - start);
        return true;
    }

    // Decodes one reference starting at '&' into out.
    bool readReference(std::string& out) {
        // The ';' must lie within ten characters of '&', so a name of at most nine characters; in
        // "a & b" no ';' follows, so it is reported as a bare "&".
        const size_t semi = text_.find(';', pos_);
        if (semi == std::string::npos || semi - pos_ > 10) {
            return setError("a bare \"&\"");
        }
        const std::string ref = text_.substr(pos_ + 1, semi - pos_ - 1);
        static const std::pair<const char*, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [entity, c] : kNamed) {
            if (ref == entity) {
                out += c;
                pos_ = semi + 1;
                return true;
            }
        }
        // "#x" selects hex and "#" decimal; an uppercase "#X" fails the decimal digit check and is
        // reported as an unknown entity. The nine-character limit keeps stoul from overflowing.
        if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string digits = ref.substr(hex ? 2 : 1);
            if (!digits.empty() &&
                digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") ==
                    std::string::npos) {
                AppendUtf8(out, static_cast<uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10)));
                pos_ = semi + 1;
                return true;
            }
        }
        return setError("unknown entity \"&" + ref + ";\"");
    }

    bool readAttributes(MarkupElement& element) {
        // Collects names read so far to detect an attribute given twice.
        std::set<std::string> seen;
        for (;;) {
            // Position before the whitespace: if nothing was skipped and the tag does not end
            // here, two attributes touch, as in a="1"b="2".
            const size_t before = pos_;
            skipSpace();
            if (pos_ >= text_.size()) {
                return setError("unterminated start tag <" + element.name + ">");
            }
            // Leaves the cursor on '>' or "/>" for readElement to consume.
            if (text_[pos_] == '>' || at("/>")) {
                return true;
            }
            if (pos_ == before) {
                return setError("attributes must be separated by whitespace");
            }
            std::string name;
            if (!readName(name)) {
                return false;
            }
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '=') {
                return setError("\"=\" expected after attribute " + name);
            }
            ++pos_;
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '"') {
                return setError("the value of " + name + " must be in double quotes");
            }
            ++pos_;
            std::string value;
            while (pos_ < text_.size() && text_[pos_] != '"') {
                // A raw '<' is refused in values; '&' starts a decoded reference; any other byte,
                // newlines included, is kept as is.
                if (text_[pos_] == '<') {
                    return setError("\"<\" inside the value of " + name);
                }
                if (text_[pos_] == '&') {
                    if (!readReference(value)) {
                        return false;
                    }
                    continue;
                }
                value += text_[pos_++];
            }
            if (pos_ >= text_.size()) {
                return setError("unterminated value of " + name);
            }
            ++pos_;
            // Checked after the value is read, so the error position lies past the repeated
            // attribute's value.
            if (!seen.insert(name).second) {
                return setError("attribute " + name + " given twice");
            }
            element.attributes.emplace_back(name, value);
        }
    }

    bool readContent(MarkupElement& element) {
        for (;;) {
            if (pos_ >= text_.size()) {
                return setError("element <" + element.name + "> is not closed");
            }
            // The end tag must repeat the element's name; whitespace is allowed before its '>', as
            // in "</Button >".
            if (at("</")) {
                pos_ += 2;
                std::string name;
                if (!readName(name)) {
                    return false;
                }
                if (name != element.name) {
                    return setError("</" + name + "> closes <" + element.name + ">");
                }
                skipSpace();
                if (pos_ >= text_.size() || text_[pos_] != '>') {
                    return setError("\">\" expected after </" + name);
                }
                ++pos_;
                return true;
            }
            if (at("<!--")) {
                if (!skipComment()) {
                    return false;
                }
            } else if (at("<?")) {
                if (!skipPast("?>", "processing instruction")) {
                    return false;
                }
            } else if (text_[pos_] == '<') {
                element.children.emplace_back();
                if (!readElement(element.children.back())) {
                    return false;
                }
            } else if (text_[pos_] == '&') {
                // References in text are validated, then discarded with the text.
                std::string ignored;
                if (!readReference(ignored)) {
                    return false;
                }
            } else {
                // Any other character is text and is skipped.
                ++pos_;
            }
        }
    }

    bool readElement(MarkupElement& element) {
        if (pos_ >= text_.size() || text_[pos_] != '<') {
            return setError("an element was expected");
        }
        // Records the line of the '<' that starts the element.
        element.line = lineAt(pos_);
        ++pos_;
        if (!readName(element.name) || !readAttributes(element)) {
            return false;
        }
        if (at("/>")) {
            pos_ += 2;
            return true;
        }
        // readAttributes succeeded only on '>' or "/>", and "/>" was handled above, so this is
        // '>'.
        ++pos_;  // '>'
        return readContent(element);
    }

    const std::string& text_;
    size_t pos_ = 0;
    std::string error_;
    size_t errorPos_ = 0;
};

}  // namespace

MarkupParseResult ParseMarkup(const std::string& text) {
    return Reader(text).run();
}

}  // namespace skintest
