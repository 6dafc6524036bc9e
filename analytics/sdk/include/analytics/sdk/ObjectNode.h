#pragma once
// An ordered map from key to value; iteration and the JSON form follow the
// ascending byte order of the keys, which the collector's record format
// expects. Not thread-safe: one owner at a time.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/sdk/ValueNode.h"

namespace usage_analytics::utils {

class ObjectNode {
public:
    using Entry = std::pair<std::string, ValueNode>;

    // Walks the entries in ascending byte order of their keys.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        const_iterator() = default;
        reference operator*() const { return owner_->entries_[owner_->order_[position_]]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            ++position_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++position_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return position_ == other.position_; }
        bool operator!=(const const_iterator& other) const { return position_ != other.position_; }

    private:
        friend class ObjectNode;
        const_iterator(const ObjectNode* owner, std::size_t position)
            : owner_(owner), position_(position) {}
        const ObjectNode* owner_ = nullptr;
        std::size_t position_ = 0;
    };

    ObjectNode() = default;
    virtual ~ObjectNode() = default;
    ObjectNode(const ObjectNode&) = default;
    ObjectNode& operator=(const ObjectNode&) = default;
    ObjectNode(ObjectNode&&) = default;
    ObjectNode& operator=(ObjectNode&&) = default;

    // Stores a nested object under `key`.
    virtual void SetObject(const std::string& key, const ObjectNode& value);

    // Stores `value` under `key`, replacing a value that is there.
    void SetValue(std::string_view key, ValueNode value);
    const ValueNode* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // Removes the key; false when it was not there.
    bool Remove(std::string_view key);
    void Clear() {
        entries_.clear();
        order_.clear();
    }
    // Every entry of `other`, replacing equal keys.
    void MergeFrom(const ObjectNode& other);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, order_.size()); }

    // The compact JSON form: keys in byte order, written as they are.
    void AppendJson(std::string& out) const;
    std::string ToJson() const;

private:
    // Position in order_ of the first key not below `key`.
    std::size_t LowerBound(std::string_view key) const;
    bool FoundAt(std::size_t position, std::string_view key) const;

    // Entries stay where they were added; order_ holds their indices sorted
    // by key, so adding a key moves a few integers, not whole values.
    std::vector<Entry> entries_;
    std::vector<uint32_t> order_;
};

}  // namespace usage_analytics::utils
