/*
 * Read-only navigation over a parsed markup document: a node is an owner pointer plus an element
 * index, and each accessor reads the owner's element and attribute arrays and turns stored offsets
 * into text views through TextAt. A default node has no owner and answers every query with an
 * empty or zero result. Links between elements are indexes where 0 means no link, and a node's
 * attributes are a contiguous run starting at its element's firstAttribute.
 */
#include <algorithm>
#include <cstring>

#include "skinui/SkinMarkup.h"

namespace SkinUI {

// Reads the link field chosen by the member pointer; a stored 0 yields a null node, so a chain
// such as GetChild().GetSibling() stops cleanly at the end of a list.
template <typename Link>
CSkinMarkupNode CSkinMarkupNode::Follow(Link link) const {
    if (owner_ == nullptr) {
        return {};
    }
    const std::uint32_t index = owner_->elements_[position_].*link;
    return index == 0 ? CSkinMarkupNode() : CSkinMarkupNode(owner_, index);
}

CSkinMarkupNode CSkinMarkupNode::GetParent() const {
    return Follow(&CSkinMarkup::Element::parent);
}

CSkinMarkupNode CSkinMarkupNode::GetSibling() const {
    return Follow(&CSkinMarkup::Element::next);
}

CSkinMarkupNode CSkinMarkupNode::GetChild() const {
    return Follow(&CSkinMarkup::Element::child);
}

bool CSkinMarkupNode::HasChildren() const {
    return owner_ != nullptr && owner_->elements_[position_].child != 0;
}

std::wstring_view CSkinMarkupNode::GetName() const {
    if (owner_ == nullptr) {
        return {};
    }
    const auto& element = owner_->elements_[position_];
    return owner_->TextAt(element.start, element.nameLength);
}

std::wstring_view CSkinMarkupNode::GetValue() const {
    if (owner_ == nullptr) {
        return {};
    }
    const auto& element = owner_->elements_[position_];
    return owner_->TextAt(element.data, element.dataLength);
}

bool CSkinMarkupNode::HasAttributes() const {
    return GetAttributeCount() > 0;
}

int CSkinMarkupNode::GetAttributeCount() const {
    if (owner_ == nullptr) {
        return 0;
    }
    // The stored count is capped at kMaxAttributesSeen, so attributes past the cap cannot be
    // reached by index or by name.
    return static_cast<int>(std::min<std::size_t>(owner_->elements_[position_].attributeCount,
                                                  CSkinMarkup::kMaxAttributesSeen));
}

template <typename Offset>
std::wstring_view CSkinMarkupNode::AttributeText(int index, Offset start, Offset length) const {
    if (index < 0 || index >= GetAttributeCount()) {
        return {};
    }
    // The index was already checked against the capped count, and that check also fails for a null
    // owner, so owner_ is known to be set here.
    const auto& a = owner_->attributes_[owner_->elements_[position_].firstAttribute +
                                        static_cast<unsigned>(index)];
    return owner_->TextAt(a.*start, a.*length);
}

std::wstring_view CSkinMarkupNode::GetAttributeName(int index) const {
    return AttributeText(index, &CSkinMarkup::Attribute::name, &CSkinMarkup::Attribute::nameLength);
}

std::wstring_view CSkinMarkupNode::GetAttributeValue(int index) const {
    return AttributeText(index, &CSkinMarkup::Attribute::value,
                         &CSkinMarkup::Attribute::valueLength);
}

// Linear search in stored order with an exact, case-sensitive comparison; when a name appears
// twice the first one wins.
std::optional<std::wstring_view> CSkinMarkupNode::GetAttributeValue(std::wstring_view name) const {
    const int count = GetAttributeCount();
    for (int i = 0; i < count; ++i) {
        if (GetAttributeName(i) == name) {
            return GetAttributeValue(i);
        }
    }
    return std::nullopt;
}

bool CSkinMarkupNode::GetAttributeValue(std::wstring_view name, wchar_t* destination,
                                        std::size_t capacity) const {
    const auto value = GetAttributeValue(name);
    if (!value || destination == nullptr || capacity == 0) {
        return false;
    }
    // Copies at most capacity - 1 characters and always terminates: a 10-character value into
    // capacity 4 gives 3 characters plus 0, and still returns true.
    const std::size_t copied = std::min(value->size(), capacity - 1);
    std::copy_n(value->data(), copied, destination);
    destination[copied] = 0;
    return true;
}

}  // namespace SkinUI
