#include "analytics/sdk/ValueNode.h"

#include "analytics/sdk/JsonText.h"
#include "analytics/sdk/ObjectNode.h"

namespace usage_analytics {

namespace {
constexpr int32_t kMillisecondsPerSecond = 1000;
}

ValueNode::ValueNode() : value_(Unset{}) {}

ValueNode ValueNode::Number(double value) {
    return ValueNode(Payload(std::in_place_index<kNumber>, value));
}

ValueNode ValueNode::Integer(int64_t value) {
    return ValueNode(Payload(std::in_place_index<kInteger>, value));
}

ValueNode ValueNode::String(std::string value) {
    return ValueNode(Payload(std::in_place_index<kString>, std::move(value)));
}

ValueNode ValueNode::List(std::vector<std::string> values) {
    return ValueNode(Payload(std::in_place_index<kList>, std::move(values)));
}

ValueNode ValueNode::DateTime(int64_t seconds, int32_t milliseconds) {
    // Keep the millisecond part in 0..999 so the text form stays well formed.
    seconds += milliseconds / kMillisecondsPerSecond;
    milliseconds %= kMillisecondsPerSecond;
    if (milliseconds < 0) {
        milliseconds += kMillisecondsPerSecond;
        seconds -= 1;
    }
    return ValueNode(Payload(std::in_place_index<kDateTime>, DateTimeValue{seconds, milliseconds}));
}

ValueNode ValueNode::Boolean(bool value) {
    return ValueNode(Payload(std::in_place_index<kBoolean>, value));
}

ValueNode ValueNode::Object(const utils::ObjectNode& value) {
    // A plain copy of the entries, whatever the derived type of `value`.
    auto copy = std::make_shared<utils::ObjectNode>();
    copy->MergeFrom(value);
    return ValueNode(
        Payload(std::in_place_index<kObject>, std::shared_ptr<const utils::ObjectNode>(copy)));
}

double ValueNode::number() const {
    const auto* v = std::get_if<kNumber>(&value_);
    return v ? *v : 0.0;
}

int64_t ValueNode::integer() const {
    const auto* v = std::get_if<kInteger>(&value_);
    return v ? *v : 0;
}

const std::string& ValueNode::text() const {
    static const std::string kEmpty;
    const auto* v = std::get_if<kString>(&value_);
    return v ? *v : kEmpty;
}

const std::vector<std::string>& ValueNode::list() const {
    static const std::vector<std::string> kEmpty;
    const auto* v = std::get_if<kList>(&value_);
    return v ? *v : kEmpty;
}

DateTimeValue ValueNode::dateTime() const {
    const auto* v = std::get_if<kDateTime>(&value_);
    return v ? *v : DateTimeValue{};
}

bool ValueNode::boolean() const {
    const auto* v = std::get_if<kBoolean>(&value_);
    return v ? *v : false;
}

const utils::ObjectNode* ValueNode::object() const {
    const auto* v = std::get_if<kObject>(&value_);
    return v ? v->get() : nullptr;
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
            AppendJsonString(out, FormatLocalDateTime(moment.seconds, moment.milliseconds));
            return;
        }
        case kBoolean:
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
