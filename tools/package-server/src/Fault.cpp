/*
 * Turns a text rule such as "path=/x*&times=2&rate=1000" into a FaultRule and decides which
 * requests a rule applies to. Pairs are split on '&' or ','. The keys path, method, range and
 * times select requests, and every other key goes through ApplyFaultKey into the rule's Fault.
 * ApplyFaultKey is also applied to request query parameters, so both sources accept the same keys
 * and values. Errors come back as text in *error with a failed result.
 */
#include "package_server/Fault.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

namespace quibex::tools {

namespace {

// Succeeds only if the whole non-empty text is a decimal integer that fits. "12x", "" and "+5"
// fail, while "-5" parses and is left for callers to reject.
bool ParseNumber(std::string_view text, int64_t* value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Empty pieces are dropped, so "a=1&&b=2," yields two pairs. start moves past each separator; for
// "a=1,b=2" it goes 0, 4, then 8, which ends the loop.
std::vector<std::string_view> SplitPairs(std::string_view text) {
    std::vector<std::string_view> pairs;
    size_t start = 0;
    while (start <= text.size()) {
        size_t stop = text.find_first_of("&,", start);
        if (stop == std::string_view::npos) {
            stop = text.size();
        }
        if (stop > start) {
            pairs.push_back(text.substr(start, stop - start));
        }
        start = stop + 1;
    }
    return pairs;
}

}  // namespace

bool FaultRule::matches(std::string_view requestMethod, std::string_view requestPath,
                        std::string_view requestRange) const {
    // A rule whose count has reached zero never matches again.
    if (times == 0) {
        return false;
    }
    // Range is a prefix test: a rule range of "bytes=0-" matches "bytes=0-99", and any rule range
    // fails a request with no Range header.
    if (!range.empty() && requestRange.substr(0, range.size()) != range) {
        return false;
    }
    if (!method.empty() && method != requestMethod) {
        return false;
    }
    if (path.empty()) {
        return true;
    }
    // A trailing '*' makes the path a prefix: "/abc*" matches "/abc" and "/abc/x.pkg", and "*"
    // alone matches every path.
    if (path.back() == '*') {
        return requestPath.substr(0, path.size() - 1) ==
               std::string_view(path).substr(0, path.size() - 1);
    }
    return requestPath == path;
}

// On failure the fault is left unchanged. All numbers must be zero or more, and status must also
// lie between 100 and 999.
bool ApplyFaultKey(Fault& fault, std::string_view key, std::string_view value, std::string* error) {
    if (key == "digest") {
        if (value == "wrong") {
            fault.digest = DigestFault::Wrong;
        } else if (value == "upper") {
            fault.digest = DigestFault::Upper;
        } else if (value == "missing") {
            fault.digest = DigestFault::Missing;
        } else {
            *error = "digest must be wrong, upper or missing";
            return false;
        }
        return true;
    }
    if (key == "redirect") {
        if (value.empty()) {
            *error = "redirect needs an address";
            return false;
        }
        fault.redirect = value;
        return true;
    }
    if (key == "range_reply") {
        if (value == "whole") {
            fault.rangeReply = RangeFault::Whole;
        } else if (value == "shifted") {
            fault.rangeReply = RangeFault::Shifted;
        } else {
            *error = "range_reply must be whole or shifted";
            return false;
        }
        return true;
    }
    // The key is checked against this list before its value is parsed, so an unknown key is
    // reported by name whatever its value.
    static constexpr std::string_view kNumberKeys[] = {
        "status", "close_after", "stall_after", "stall_seconds",
        "rate",   "short",       "long",        "head_length"};
    if (std::find(std::begin(kNumberKeys), std::end(kNumberKeys), key) == std::end(kNumberKeys)) {
        *error = "unknown fault key \"" + std::string(key) + "\"";
        return false;
    }
    int64_t number = 0;
    if (!ParseNumber(value, &number) || number < 0) {
        *error =
            std::string(key) + " needs a number of 0 or more, not \"" + std::string(value) + "\"";
        return false;
    }
    if (key == "status") {
        if (number < 100 || number > 999) {
            *error = "status must be an HTTP status code";
            return false;
        }
        fault.status = static_cast<int>(number);
    } else if (key == "close_after") {
        fault.closeAfter = number;
    } else if (key == "stall_after") {
        fault.stallAfter = number;
    } else if (key == "stall_seconds") {
        fault.stallSeconds = static_cast<int>(number);
    } else if (key == "rate") {
        fault.rate = number;
    } else if (key == "short") {
        fault.shortBy = number;
    } else if (key == "long") {
        fault.longBy = number;
    } else {
        fault.headLength = number;
    }
    return true;
}

// Pairs are applied in order, so a repeated key keeps its last value. Empty text gives a default
// rule. The first bad pair ends parsing with its reason.
std::optional<FaultRule> ParseFaultRule(std::string_view text, std::string* error) {
    FaultRule rule;
    for (std::string_view pair : SplitPairs(text)) {
        size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            *error = "\"" + std::string(pair) + "\" is not key=value";
            return std::nullopt;
        }
        std::string_view key = pair.substr(0, equals);
        std::string_view value = pair.substr(equals + 1);
        if (key == "path") {
            rule.path = value;
        } else if (key == "method") {
            if (value != "GET" && value != "HEAD") {
                *error = "method must be GET or HEAD";
                return std::nullopt;
            }
            rule.method = value;
        } else if (key == "range") {
            rule.range = value;
        } else if (key == "times") {
            int64_t times = 0;
            if (!ParseNumber(value, &times) || times < 0) {
                *error = "times needs a number of 0 or more";
                return std::nullopt;
            }
            rule.times = static_cast<int>(times);
        } else if (!ApplyFaultKey(rule.fault, key, value, error)) {
            return std::nullopt;
        }
    }
    return rule;
}

}  // namespace quibex::tools
