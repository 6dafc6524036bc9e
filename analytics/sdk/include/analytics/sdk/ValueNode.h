#pragma once
// One property value of an analytics record: a tag and the payload of that
// tag. Values are immutable once made; copies are cheap for every kind but
// strings and lists.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace usage_analytics {

namespace utils {
class ObjectNode;
}

struct DateTimeValue {
    int64_t seconds = 0;       // since 1970-01-01 UTC
    int32_t milliseconds = 0;  // 0..999
};

class ValueNode {
public:
    // The tags are part of the record format: keep their numbers.
    enum Tag : int {
        kNumber = 0,
        kInteger = 1,
        kString = 2,
        kList = 3,
        kDateTime = 4,
        kBoolean = 5,
        kObject = 6,
        kUnset = 7,
    };

    ValueNode();  // unset

    static ValueNode Number(double value);
    static ValueNode Integer(int64_t value);
    static ValueNode String(std::string value);
    static ValueNode List(std::vector<std::string> values);
    // Milliseconds outside 0..999 are carried into the seconds.
    static ValueNode DateTime(int64_t seconds, int32_t milliseconds);
    static ValueNode Boolean(bool value);
    static ValueNode Object(const utils::ObjectNode& value);

    Tag tag() const { return tag_; }

    // Each accessor returns the payload of its own tag, or a zero value.
    double number() const;
    int64_t integer() const;
    const std::string& text() const;
    const std::vector<std::string>& list() const;
    DateTimeValue dateTime() const;
    bool boolean() const;
    const utils::ObjectNode* object() const;

    // Appends the compact JSON form.
    void AppendJson(std::string& out) const;

private:
    explicit ValueNode(Tag tag) : tag_(tag) {}

    // Plain members rather than a variant: moving a value is then a few
    // pointer moves, which matters when objects are built per event.
    Tag tag_ = kUnset;
    union Scalar {
        double number;
        int64_t integer;
        bool boolean;
        DateTimeValue dateTime;
    } scalar_{0.0};
    std::string text_;
    std::vector<std::string> list_;
    std::shared_ptr<const utils::ObjectNode> object_;
};

}  // namespace usage_analytics
