#include "analytics/sdk/ObjectNode.h"

#include <algorithm>

#include "analytics/sdk/JsonText.h"

namespace usage_analytics::utils {

namespace {
bool KeyBefore(const ObjectNode::Entry& entry, std::string_view key) {
    return std::string_view(entry.first) < key;
}
}  // namespace

std::vector<ObjectNode::Entry>::iterator ObjectNode::LowerBound(std::string_view key) {
    return std::lower_bound(entries_.begin(), entries_.end(), key, KeyBefore);
}

std::vector<ObjectNode::Entry>::const_iterator ObjectNode::LowerBound(std::string_view key) const {
    return std::lower_bound(entries_.begin(), entries_.end(), key, KeyBefore);
}

void ObjectNode::SetObject(const std::string& key, const ObjectNode& value) {
    SetValue(key, ValueNode::Object(value));
}

void ObjectNode::SetValue(std::string_view key, ValueNode value) {
    auto it = LowerBound(key);
    if (it != entries_.end() && it->first == key) {
        it->second = std::move(value);
        return;
    }
    entries_.emplace(it, std::string(key), std::move(value));
}

const ValueNode* ObjectNode::Find(std::string_view key) const {
    auto it = LowerBound(key);
    if (it != entries_.end() && it->first == key) {
        return &it->second;
    }
    return nullptr;
}

bool ObjectNode::Remove(std::string_view key) {
    auto it = LowerBound(key);
    if (it != entries_.end() && it->first == key) {
        entries_.erase(it);
        return true;
    }
    return false;
}

void ObjectNode::MergeFrom(const ObjectNode& other) {
    if (&other == this || other.entries_.empty()) {
        return;
    }
    if (entries_.empty()) {
        entries_ = other.entries_;
        return;
    }
    // Both sides are sorted: one pass, the other side winning on equal keys.
    std::vector<Entry> merged;
    merged.reserve(entries_.size() + other.entries_.size());
    auto mine = entries_.begin();
    auto theirs = other.entries_.begin();
    while (mine != entries_.end() && theirs != other.entries_.end()) {
        if (mine->first < theirs->first) {
            merged.push_back(std::move(*mine++));
        } else if (theirs->first < mine->first) {
            merged.push_back(*theirs++);
        } else {
            merged.push_back(*theirs++);
            ++mine;
        }
    }
    std::move(mine, entries_.end(), std::back_inserter(merged));
    std::copy(theirs, other.entries_.end(), std::back_inserter(merged));
    entries_ = std::move(merged);
}

void ObjectNode::AppendJson(std::string& out) const {
    out += '{';
    bool first = true;
    for (const Entry& entry : entries_) {
        if (!first) {
            out += ',';
        }
        first = false;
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
