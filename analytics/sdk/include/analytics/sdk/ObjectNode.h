#pragma once
// An ordered map from key to value; iteration and the JSON form follow the
// ascending byte order of the keys, which the collector's record format
// expects. Not thread-safe: one owner at a time.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/sdk/ValueNode.h"

namespace usage_analytics::utils {

class ObjectNode {
public:
    using Entry = std::pair<std::string, ValueNode>;
    using const_iterator = std::vector<Entry>::const_iterator;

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
    void Clear() { entries_.clear(); }
    // Every entry of `other`, replacing equal keys.
    void MergeFrom(const ObjectNode& other);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // The compact JSON form: keys in byte order, written as they are.
    void AppendJson(std::string& out) const;
    std::string ToJson() const;

private:
    std::vector<Entry>::iterator LowerBound(std::string_view key);
    std::vector<Entry>::const_iterator LowerBound(std::string_view key) const;

    std::vector<Entry> entries_;  // ascending byte order of the keys
};

}  // namespace usage_analytics::utils
