/*
 * Both parsers share one helper that runs a jsoncpp CharReader over the whole text and returns a
 * null value on failure. They differ only in their builder settings: strict mode for ParseJson,
 * the library defaults for ParseLenientJson.
 */
#include "Json.h"

#include <memory>

namespace quibex::test {

namespace {

Json::Value Parse(const Json::CharReaderBuilder& builder, const std::string& text,
                  std::string* error) {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
        // A failed parse discards any partial value, so callers see only a null value.
        value = Json::Value();
    }
    if (error != nullptr) {
        *error = errors;
    }
    return value;
}

}  // namespace

Json::Value ParseJson(const std::string& text, std::string* error) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    return Parse(builder, text, error);
}

Json::Value ParseLenientJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    return Parse(builder, text, nullptr);
}

}  // namespace quibex::test
