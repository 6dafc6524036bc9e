#pragma once
// The window description parser: the subset of XML the skins are written
// in, parsed into an element table over one copy of the text. Nodes are
// light views into a markup and are valid while it lives. Parsers work on a
// byte buffer and need no window.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SkinUI {

enum class MarkupEncoding : int { Utf8 = 0, Unicode = 1, Ansi = 2 };

class CSkinMarkup;
struct SkinFileResult;

class CSkinMarkupNode {
public:
    CSkinMarkupNode() = default;
    CSkinMarkupNode(const CSkinMarkup* owner, std::uint32_t position)
        : owner_(owner), position_(position) {}

    bool IsValid() const { return owner_ != nullptr; }
    CSkinMarkupNode GetParent() const;
    CSkinMarkupNode GetSibling() const;
    CSkinMarkupNode GetChild() const;
    bool HasChildren() const;
    std::wstring_view GetName() const;
    std::wstring_view GetValue() const;

    bool HasAttributes() const;
    int GetAttributeCount() const;
    std::wstring_view GetAttributeName(int index) const;
    std::wstring_view GetAttributeValue(int index) const;
    // The value of the attribute with exactly this name.
    std::optional<std::wstring_view> GetAttributeValue(std::wstring_view name) const;
    // Copies at most capacity − 1 characters and a terminator.
    bool GetAttributeValue(std::wstring_view name, wchar_t* destination,
                           std::size_t capacity) const;

private:
    // The element that this element's `link` (parent, next, child) names;
    // invalid when it names none.
    template <typename Link>
    CSkinMarkupNode Follow(Link link) const;
    // A text of attribute `index` of this element, its name or its value as
    // `start` and `length` pick; empty outside the element's attributes.
    template <typename Offset>
    std::wstring_view AttributeText(int index, Offset start, Offset length) const;

    const CSkinMarkup* owner_ = nullptr;
    std::uint32_t position_ = 0;
};

class CSkinMarkup {
public:
    static constexpr std::size_t kMaxAttributesSeen = 64;
    static constexpr std::size_t kMaxErrorMessage = 99;
    static constexpr std::size_t kMaxErrorContext = 49;

    CSkinMarkup() = default;
    explicit CSkinMarkup(std::wstring_view text) { LoadFromString(text); }

    bool LoadFromString(std::wstring_view text);
    bool LoadFromMemory(const void* bytes, std::size_t length,
                        MarkupEncoding encoding = MarkupEncoding::Utf8);
    bool LoadFromFile(std::wstring_view name, MarkupEncoding encoding = MarkupEncoding::Utf8);
    // The executable's resource of that type and numeric id.
    bool LoadFromResource(std::uint32_t id, std::wstring_view type,
                          MarkupEncoding encoding = MarkupEncoding::Utf8);
    void Release();
    bool IsValid() const { return elements_.size() > 1; }
    void SetPreserveWhitespace(bool preserve) { preserveWhitespace_ = preserve; }

    CSkinMarkupNode GetRoot() const;
    const std::wstring& GetLastErrorMessage() const { return errorMessage_; }
    const std::wstring& GetLastErrorLocation() const { return errorContext_; }

private:
    friend class CSkinMarkupNode;
    struct Element {
        std::uint32_t start = 0;
        std::uint32_t nameLength = 0;
        std::uint32_t child = 0;
        std::uint32_t next = 0;
        std::uint32_t parent = 0;
        std::uint32_t data = 0;
        std::uint32_t dataLength = 0;
        std::uint32_t firstAttribute = 0;
        std::uint32_t attributeCount = 0;
    };
    struct Attribute {
        std::uint32_t name = 0;
        std::uint32_t nameLength = 0;
        std::uint32_t value = 0;
        std::uint32_t valueLength = 0;
    };

    // Parses what a file or resource read gave, or keeps its error.
    bool LoadRead(const SkinFileResult& read, MarkupEncoding encoding);
    bool Parse();
    bool ParseLevel(std::size_t& pos, std::uint32_t parent, int depth);
    bool ParseAttributes(std::size_t& pos, Element& element);
    // The phases of ParseLevel: a comment or instruction skipped, and the end
    // tag that must name the element it closes.
    void SkipCommentOrInstruction(std::size_t& pos) const;
    enum class StartTag { Failed, SelfClosed, Open };
    // Name, attributes and, for an open tag, the text after it; the element is
    // recorded whatever the outcome, so a failure still names it.
    StartTag ParseStartTag(std::size_t& pos, Element& element);
    bool ParseEndTag(std::size_t& pos, std::uint32_t index);
    bool AtEnd(std::size_t pos) const { return pos >= text_.size() || text_[pos] == 0; }
    // Decodes entities in place from `pos` up to `end` (exclusive char);
    // returns the decoded length, or nullopt when the text ends first.
    std::optional<std::uint32_t> DecodeUntil(std::size_t& pos, wchar_t end, bool endMayBeText);
    void SkipWhitespace(std::size_t& pos) const;
    bool Fail(std::wstring_view message, std::size_t pos);
    std::wstring_view TextAt(std::uint32_t start, std::uint32_t length) const;

    std::wstring text_;
    std::vector<Element> elements_;
    std::vector<Attribute> attributes_;
    bool preserveWhitespace_ = true;
    std::wstring errorMessage_;
    std::wstring errorContext_;
};

}  // namespace SkinUI
