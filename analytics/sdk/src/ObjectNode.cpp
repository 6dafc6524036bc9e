/*
 * Keeps a keyed collection of ValueNode entries: entries_ holds key/value pairs in the order they
 * were first added, and order_ holds indices into entries_ sorted by key. Lookups are binary
 * searches over order_, while inserted values never move. SetValue, Find and Remove all start from
 * LowerBound and FoundAt. Remove must renumber order_ after erasing from entries_.
 */
#include "analytics/sdk/ObjectNode.h"

#include <algorithm>

#include "analytics/sdk/JsonText.h"

namespace usage_analytics::utils {

namespace {
// Capacity reserved in both vectors on the first insert, so small objects grow without early
// reallocations.
constexpr std::size_t kFirstReserve = 16;
}

// Gives the position in order_ of the first key not less than key, by comparing the keys its
// indices point to; it equals order_.size() when every key is smaller.
std::size_t ObjectNode::LowerBound(std::string_view key) const {
    const auto it = std::lower_bound(order_.begin(), order_.end(), key,
                                     [this](uint32_t index, std::string_view wanted) {
                                         return std::string_view(entries_[index].first) < wanted;
                                     });
    return static_cast<std::size_t>(it - order_.begin());
}

bool ObjectNode::FoundAt(std::size_t position, std::string_view key) const {
    return position < order_.size() && entries_[order_[position]].first == key;
}

void ObjectNode::SetObject(const std::string& key, const ObjectNode& value) {
    SetValue(key, ValueNode::Object(value));
}

void ObjectNode::SetValue(std::string_view key, ValueNode value) {
    const std::size_t position = LowerBound(key);
    if (FoundAt(position, key)) {
        entries_[order_[position]].second = std::move(value);
        return;
    }
    if (entries_.empty()) {
        entries_.reserve(kFirstReserve);
        order_.reserve(kFirstReserve);
    }
    // The new index is entries_.size() before the append, so order_ stays sorted by key while
    // entries_ keeps first-insertion order; a replaced key keeps its original slot.
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(position),
                  static_cast<uint32_t>(entries_.size()));
    entries_.emplace_back(std::string(key), std::move(value));
}

const ValueNode* ObjectNode::Find(std::string_view key) const {
    const std::size_t position = LowerBound(key);
    return FoundAt(position, key) ? &entries_[order_[position]].second : nullptr;
}

bool ObjectNode::Remove(std::string_view key) {
    const std::size_t position = LowerBound(key);
    if (!FoundAt(position, key)) {
        return false;
    }
    const uint32_t removed = order_[position];
    // Erasing shifts every later entry down one slot, so the indices above the removed one are
    // decremented. Example: keys a, c, b stored as entries 0, 1, 2 give order_ [0, 2, 1]; removing
    // c erases entry 1 and position 2, leaving [0, 2], then [0, 1].
    entries_.erase(entries_.begin() + removed);
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(position));
    for (uint32_t& index : order_) {
        if (index > removed) {
            --index;
        }
    }
    return true;
}

void ObjectNode::MergeFrom(const ObjectNode& other) {
    if (&other == this) {
        return;
    }
    // An empty target copies both vectors at once instead of inserting key by key. Otherwise each
    // key of other goes through SetValue, so other's value wins on equal keys.
    if (entries_.empty()) {
        entries_ = other.entries_;
        order_ = other.order_;
        return;
    }
    for (const Entry& entry : other) {
        SetValue(entry.first, entry.second);
    }
}

void ObjectNode::AppendJson(std::string& out) const {
    out += '{';
    bool first = true;
    for (const Entry& entry : *this) {
        if (!first) {
            out += ',';
        }
        first = false;
        // Keys are written between quotes exactly as stored; each value formats itself.
        out += '"';
        out += entry.first;
        out += "\":";
        entry.second.AppendJson(out);
    }
    out += '}';
}

std::string ObjectNode::ToJson() const {
    std::string out;
    AppendJson(out);
    return out;
}

}  // namespace usage_analytics::utils
