/*
 * Builds tagged values (number, integer, string, string list, date-time, boolean or object) and
 * writes each one as JSON text. Each factory makes a node with its tag and fills only the member
 * that tag uses. Each accessor checks the tag and returns zero, false, an empty value or null when
 * the tag differs, so reading the wrong kind never reads an unused member. AppendJson switches on
 * the tag and appends to the caller's buffer, passing numbers, strings and date-times to helper
 * functions and nested objects to ObjectNode.
 */
#include "analytics/sdk/ValueNode.h"

#include "analytics/sdk/JsonText.h"
#include "analytics/sdk/ObjectNode.h"

namespace usage_analytics {

namespace {
constexpr int32_t kMillisecondsPerSecond = 1000;
}

ValueNode::ValueNode() = default;

ValueNode ValueNode::Number(double value) {
    ValueNode node(kNumber);
    node.scalar_.number = value;
    return node;
}

ValueNode ValueNode::Integer(int64_t value) {
    ValueNode node(kInteger);
    node.scalar_.integer = value;
    return node;
}

ValueNode ValueNode::String(std::string value) {
    ValueNode node(kString);
    node.text_ = std::move(value);
    return node;
}

ValueNode ValueNode::List(std::vector<std::string> values) {
    ValueNode node(kList);
    node.list_ = std::move(values);
    return node;
}

ValueNode ValueNode::DateTime(int64_t seconds, int32_t milliseconds) {
    // Keep the millisecond part in 0..999 so the text form stays well formed.
    seconds += milliseconds / kMillisecondsPerSecond;
    milliseconds %= kMillisecondsPerSecond;
    // Example: DateTime(10, -1500) first makes seconds 9, then -1500 % 1000 gives -500 because C++
    // keeps the dividend's sign, so this branch gives 500 ms and 8 seconds, which is 8.5 s as
    // expected.
    if (milliseconds < 0) {
        milliseconds += kMillisecondsPerSecond;
        seconds -= 1;
    }
    ValueNode node(kDateTime);
    node.scalar_.dateTime = DateTimeValue{seconds, milliseconds};
    return node;
}

ValueNode ValueNode::Boolean(bool value) {
    ValueNode node(kBoolean);
    node.scalar_.boolean = value;
    return node;
}

ValueNode ValueNode::Object(const utils::ObjectNode& value) {
    // A plain copy of the entries, whatever the derived type of `value`.
    auto copy = std::make_shared<utils::ObjectNode>();
    copy->MergeFrom(value);
    ValueNode node(kObject);
    node.object_ = std::move(copy);
    return node;
}

double ValueNode::number() const {
    return tag_ == kNumber ? scalar_.number : 0.0;
}

int64_t ValueNode::integer() const {
    return tag_ == kInteger ? scalar_.integer : 0;
}

const std::string& ValueNode::text() const {
    // A function-local static keeps the empty string alive, so the returned reference stays valid
    // even when the tag is not kString.
    static const std::string kEmpty;
    return tag_ == kString ? text_ : kEmpty;
}

const std::vector<std::string>& ValueNode::list() const {
    static const std::vector<std::string> kEmpty;
    return tag_ == kList ? list_ : kEmpty;
}

DateTimeValue ValueNode::dateTime() const {
    return tag_ == kDateTime ? scalar_.dateTime : DateTimeValue{};
}

bool ValueNode::boolean() const {
    return tag_ == kBoolean ? scalar_.boolean : false;
}

// Null for every tag except kObject; AppendJson dereferences it only in the kObject case.
const utils::ObjectNode* ValueNode::object() const {
    return tag_ == kObject ? object_.get() : nullptr;
}

void ValueNode::AppendJson(std::string& out) const {
    switch (tag()) {
        case kNumber:
            AppendJsonNumber(out, number());
            return;
        case kInteger:
            AppendJsonInteger(out, integer());
            return;
        case kString:
            AppendJsonString(out, text());
            return;
        case kList: {
            // Items are written as JSON strings with commas only between them, so {"a","b"} gives
            // ["a","b"] and an empty list gives [].
            out += '[';
            bool first = true;
            for (const std::string& item : list()) {
                if (!first) {
                    out += ',';
                }
                first = false;
                AppendJsonString(out, item);
            }
            out += ']';
            return;
        }
        case kDateTime: {
            const DateTimeValue moment = dateTime();
            // A date-time is written as a quoted local-time text, not as a number.
            AppendJsonString(out, FormatLocalDateTime(moment.seconds, moment.milliseconds));
            return;
        }
        case kBoolean:
            // Written as the unquoted JSON literals.
            out += boolean() ? "true" : "false";
            return;
        case kObject:
            object()->AppendJson(out);
            return;
        case kUnset:
            // A finished record never holds an unset value; keep the text valid anyway.
            out += "null";
            return;
    }
}

}  // namespace usage_analytics
