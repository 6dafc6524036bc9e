/*
 * Parses skin markup in place. The whole text is held as one wide string, and parsing writes zeros
 * over each '<' that opens a tag and over each closing attribute quote, turns each '=' into a
 * space, and decodes entities where they stand. Every name, value and content run therefore stays
 * an offset and length into that string. Elements go into a flat table linked by index through
 * parent, first child and next sibling, with entry 0 meaning none and entry 1 the root. The
 * attributes of one element sit side by side in a second table. A failure records a message and
 * the text from where parsing stopped.
 */
#include "skinui/SkinMarkup.h"

#include "archive/SkinFiles.h"
#include "platform/Text.h"

namespace SkinUI {
namespace {

// Nesting deeper than any window needs is refused instead of recursing until
// the stack runs out.
constexpr int kMaxDepth = 200;

// These are the characters allowed in element and attribute names. Any code unit above 0x7F
// counts, so non-ASCII names pass.
bool IsNameChar(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'_' || c == L':' || c > 0x7F;
}

struct Entity {
    std::wstring_view name;
    wchar_t value;
};
// Each name includes its ';', so a match consumes it; any other '&' stays as it is.
constexpr Entity kEntities[] = {
    {L"amp;", L'&'}, {L"lt;", L'<'}, {L"gt;", L'>'}, {L"quot;", L'"'}, {L"apos;", L'\''}};

}  // namespace

bool CSkinMarkup::LoadFromString(std::wstring_view text) {
    Release();
    text_ = text;
    return Parse();
}

bool CSkinMarkup::LoadFromMemory(const void* bytes, std::size_t length, MarkupEncoding encoding) {
    Release();
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (data == nullptr) {
        length = 0;
    }
    if (encoding == MarkupEncoding::Utf8) {
        if (length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
            data += 3;
            length -= 3;
        }
        text_ = platform::MultiByteToWide(
            std::string_view(reinterpret_cast<const char*>(data), length), platform::kCodePageUtf8);
    } else if (encoding == MarkupEncoding::Ansi) {
        text_ = platform::MultiByteToWide(
            std::string_view(reinterpret_cast<const char*>(data), length), platform::kCodePageAnsi);
    } else {
        // UTF-16 text with FF FE, or with no mark, is read little-endian. Text with FE FF is read
        // big-endian by swapping each pair, so bytes 00 41 give 'A'. An odd last byte is dropped.
        bool swap = false;
        if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
            data += 2;
            length -= 2;
        } else if (length >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
            data += 2;
            length -= 2;
            swap = true;
        }
        text_.clear();
        for (std::size_t i = 0; i + 1 < length; i += 2) {
            const unsigned lo = swap ? data[i + 1] : data[i];
            const unsigned hi = swap ? data[i] : data[i + 1];
            text_.push_back(static_cast<wchar_t>(lo | (hi << 8)));
        }
    }
    // On failure the text and tables are cleared, but the error message and context stay for the
    // caller.
    if (!Parse()) {
        text_.clear();
        elements_.clear();
        attributes_.clear();
        return false;
    }
    return true;
}

bool CSkinMarkup::LoadFromFile(std::wstring_view name, MarkupEncoding encoding) {
    return LoadRead(ReadMarkupFile(name), encoding);
}

bool CSkinMarkup::LoadFromResource(std::uint32_t id, std::wstring_view type,
                                   MarkupEncoding encoding) {
    return LoadRead(ReadMarkupResource(id, type), encoding);
}

bool CSkinMarkup::LoadRead(const SkinFileResult& read, MarkupEncoding encoding) {
    Release();
    // A read error takes the place of a parse error, and no parsing is done.
    if (!read.error.empty()) {
        errorMessage_ = read.error.substr(0, kMaxErrorMessage);
        errorContext_.clear();
        return false;
    }
    return LoadFromMemory(read.bytes.data(), read.bytes.size(), encoding);
}

void CSkinMarkup::Release() {
    text_.clear();
    elements_.clear();
    attributes_.clear();
}

CSkinMarkupNode CSkinMarkup::GetRoot() const {
    // Entry 1 exists only if an element was parsed; it is the first top-level element.
    return elements_.size() > 1 ? CSkinMarkupNode(this, 1) : CSkinMarkupNode();
}

std::wstring_view CSkinMarkup::TextAt(std::uint32_t start, std::uint32_t length) const {
    // A start past the end gives empty text, and substr shortens a length that runs past the end.
    if (start > text_.size()) {
        return {};
    }
    return std::wstring_view(text_).substr(start, length);
}

bool CSkinMarkup::Fail(std::wstring_view message, std::size_t pos) {
    errorMessage_ = message.substr(0, kMaxErrorMessage);
    errorContext_.clear();
    // The context is the text from the failing position, up to a written zero, the end of the
    // text, or kMaxErrorContext characters.
    for (std::size_t i = pos;
         i < text_.size() && text_[i] != 0 && errorContext_.size() < kMaxErrorContext; ++i) {
        errorContext_.push_back(text_[i]);
    }
    return false;
}

void CSkinMarkup::SkipWhitespace(std::size_t& pos) const {
    // Every code unit up to the space counts as white space, tabs and line breaks included; a
    // written zero ends the run.
    while (pos < text_.size() && text_[pos] != 0 && text_[pos] <= L' ') {
        ++pos;
    }
}

bool CSkinMarkup::Parse() {
    elements_.assign(1, Element{});  // entry 0 stands for "none"
    attributes_.clear();
    errorMessage_.clear();
    errorContext_.clear();
    std::size_t pos = 0;
    // The top level runs under parent 0, so elements there link to each other as siblings but to
    // no parent entry.
    return ParseLevel(pos, 0, 0);
}

std::optional<std::uint32_t> CSkinMarkup::DecodeUntil(std::size_t& pos, wchar_t end,
                                                      bool endMayBeText) {
    // Decodes the run in place, writing from where it began. For example, "a&lt;b" becomes "a<b"
    // at the start with length 3, pos moves six units on, and the three freed units are zeroed.
    std::size_t write = pos;
    std::uint32_t length = 0;
    const std::wstring_view all(text_);
    while (pos < text_.size() && text_[pos] != 0 && text_[pos] != end) {
        wchar_t c = text_[pos];
        std::size_t step = 1;
        if (c == L'&') {
            for (const Entity& entity : kEntities) {
                if (all.substr(pos + 1, entity.name.size()) == entity.name) {
                    c = entity.value;
                    step = 1 + entity.name.size();
                    break;
                }
            }
        }
        text_[write++] = c;
        ++length;
        pos += step;
    }
    // Running out of text, or into a written zero, before reaching end is a failure only for
    // attribute values; element content may run to the end of the text.
    if (pos >= text_.size() || text_[pos] == 0) {
        if (!endMayBeText) {
            return std::nullopt;
        }
    }
    // Fill what entities freed, so the text after the decoded run stays as
    // it was for whoever reads on.
    for (std::size_t i = write; i < pos; ++i) {
        text_[i] = 0;
    }
    return length;
}

bool CSkinMarkup::ParseAttributes(std::size_t& pos, Element& element) {
    // Children are parsed only after an element's attributes, so its attributes stay contiguous
    // from firstAttribute.
    element.firstAttribute = static_cast<std::uint32_t>(attributes_.size());
    while (pos < text_.size() && text_[pos] != 0 && text_[pos] != L'>' && text_[pos] != L'/') {
        Attribute attribute;
        attribute.name = static_cast<std::uint32_t>(pos);
        while (pos < text_.size() && IsNameChar(text_[pos])) {
            ++pos;
        }
        attribute.nameLength = static_cast<std::uint32_t>(pos - attribute.name);
        SkipWhitespace(pos);
        if (pos >= text_.size() || text_[pos] != L'=') {
            return Fail(L"Error while parsing attributes", pos);
        }
        // Only double-quoted values are accepted, and white space may sit on either side of the
        // '='.
        text_[pos++] = L' ';
        SkipWhitespace(pos);
        if (pos >= text_.size() || text_[pos] != L'"') {
            return Fail(L"Expected attribute value", pos);
        }
        ++pos;
        attribute.value = static_cast<std::uint32_t>(pos);
        const auto length = DecodeUntil(pos, L'"', false);
        if (!length) {
            return Fail(L"Error while parsing attribute string", pos);
        }
        attribute.valueLength = *length;
        text_[pos++] = 0;
        attributes_.push_back(attribute);
        ++element.attributeCount;
        SkipWhitespace(pos);
    }
    return true;
}

bool CSkinMarkup::ParseLevel(std::size_t& pos, std::uint32_t parent, int depth) {
    if (depth > kMaxDepth) {
        return Fail(L"Elements nested too deeply", pos);
    }
    SkipWhitespace(pos);
    std::uint32_t previous = 0;
    for (;;) {
        // At the top level or directly inside the root, running out of text counts as success. So
        // "<Window><Button/>" parses without a closing tag for Window, while deeper elements must
        // be closed.
        if (AtEnd(pos) && parent <= 1) {
            return true;
        }
        SkipWhitespace(pos);
        if (AtEnd(pos) || text_[pos] != L'<') {
            if (AtEnd(pos) && parent <= 1) {
                return true;
            }
            return Fail(L"Expected start tag", pos);
        }
        // A closing tag ends this level; the caller matches it against its own element.
        if (pos + 1 < text_.size() && text_[pos + 1] == L'/') {
            return true;
        }
        text_[pos++] = 0;
        SkipWhitespace(pos);
        if (!AtEnd(pos) && (text_[pos] == L'!' || text_[pos] == L'?')) {
            SkipCommentOrInstruction(pos);
            continue;
        }
        // ParseStartTag pushes the element exactly once on every path, failure included. So this
        // index names that element, and the links set just before it stay right.
        const auto index = static_cast<std::uint32_t>(elements_.size());
        Element element;
        element.start = static_cast<std::uint32_t>(pos);
        element.parent = parent;
        if (previous != 0) {
            elements_[previous].next = index;
        } else if (parent != 0) {
            elements_[parent].child = index;
        }
        previous = index;
        const StartTag tag = ParseStartTag(pos, element);
        if (tag == StartTag::Failed) {
            return false;
        }
        if (tag == StartTag::SelfClosed) {
            continue;
        }
        if (AtEnd(pos)) {
            if (parent <= 1) {
                return true;
            }
            return Fail(L"Expected end-tag start", pos);
        }
        // Content that is not an immediate end tag is parsed as a child level first.
        if (!(pos + 1 < text_.size() && text_[pos + 1] == L'/')) {
            if (!ParseLevel(pos, index, depth + 1)) {
                return false;
            }
            if (AtEnd(pos) && parent <= 1) {
                return true;
            }
        }
        if (!ParseEndTag(pos, index)) {
            return false;
        }
    }
}

CSkinMarkup::StartTag CSkinMarkup::ParseStartTag(std::size_t& pos, Element& element) {
    while (!AtEnd(pos) && IsNameChar(text_[pos])) {
        ++pos;
    }
    element.nameLength = static_cast<std::uint32_t>(pos - element.start);
    if (AtEnd(pos)) {
        elements_.push_back(element);
        Fail(L"Error parsing element name", pos);
        return StartTag::Failed;
    }
    // Any single character after the name is stepped over as the separator before the attributes.
    if (text_[pos] != L'>' && text_[pos] != L'/') {
        ++pos;
        SkipWhitespace(pos);
        if (!ParseAttributes(pos, element)) {
            elements_.push_back(element);
            return StartTag::Failed;
        }
    }
    SkipWhitespace(pos);
    if (!AtEnd(pos) && text_[pos] == L'/' && pos + 1 < text_.size() && text_[pos + 1] == L'>') {
        pos += 2;
        elements_.push_back(element);
        SkipWhitespace(pos);
        return StartTag::SelfClosed;
    }
    if (AtEnd(pos) || text_[pos] != L'>') {
        elements_.push_back(element);
        Fail(L"Expected start-tag closing", pos);
        return StartTag::Failed;
    }
    ++pos;
    element.data = static_cast<std::uint32_t>(pos);
    // Because end is allowed to be the end of the text here, DecodeUntil always returns a length.
    element.dataLength = *DecodeUntil(pos, L'<', true);
    elements_.push_back(element);
    return StartTag::Open;
}

void CSkinMarkup::SkipCommentOrInstruction(std::size_t& pos) const {
    // A comment ends at the first "->", an instruction at "?>"; an
    // unterminated one ends with the text.
    const wchar_t closer = text_[pos] == L'!' ? L'-' : L'?';
    while (!AtEnd(pos) &&
           !(text_[pos] == closer && pos + 1 < text_.size() && text_[pos + 1] == L'>')) {
        ++pos;
    }
    if (!AtEnd(pos)) {
        pos += 2;
    }
    SkipWhitespace(pos);
}

bool CSkinMarkup::ParseEndTag(std::size_t& pos, std::uint32_t index) {
    if (!(pos + 1 < text_.size() && text_[pos] == L'<' && text_[pos + 1] == L'/')) {
        return Fail(L"Unmatched closing tag", pos);
    }
    text_[pos] = 0;
    pos += 2;
    SkipWhitespace(pos);
    const Element& self = elements_[index];
    // The closing name must match the start tag exactly, case included. White space may come
    // before its '>', as in "</Button >".
    if (std::wstring_view(text_).substr(pos, self.nameLength) !=
        std::wstring_view(text_).substr(self.start, self.nameLength)) {
        return Fail(L"Unmatched closing tag", pos);
    }
    pos += self.nameLength;
    SkipWhitespace(pos);
    if (AtEnd(pos) || text_[pos] != L'>') {
        return Fail(L"Unmatched closing tag", pos);
    }
    ++pos;
    SkipWhitespace(pos);
    return true;
}

}  // namespace SkinUI
