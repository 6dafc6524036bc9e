/*
 * Reads the language JSON with jsoncpp. The root's elements, array items or object member values,
 * are entries carrying an integer "id" and one member per language code. ReadLanguageTexts turns
 * every acceptable entry into an id and wide text. DocumentHasLanguage only asks whether any entry
 * gives the code a string. Parse failure reads as none or false.
 */
#include "ui/LanguageDocument.h"

#include <json/json.h>

#include <memory>

#include "platform/Text.h"

namespace {

// The text of one entry, or none when the entry must be skipped.
std::optional<LanguageText> EntryText(const Json::Value& entry, const std::string& code) {
    if (!entry.isObject()) {
        return std::nullopt;
    }
    const Json::Value& id = entry["id"];
    if (!id.isInt()) {
        return std::nullopt;
    }
    const Json::Value& text = entry[code];
    // An absent member still registers the id, with empty text.
    if (text.isNull()) {
        return LanguageText{id.asInt(), std::wstring()};
    }
    if (!text.isString()) {
        return std::nullopt;
    }
    // Straight from UTF-8: a detour through the ANSI code page would lose
    // what that code page lacks.
    const char* begin = nullptr;
    const char* end = nullptr;
    // Raw bytes between begin and end, so embedded zero bytes are kept.
    text.getString(&begin, &end);
    return LanguageText{id.asInt(), platform::Utf8ToWide(std::string_view(begin, end - begin))};
}

std::optional<Json::Value> ParseDocument(std::string_view document) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(document.data(), document.data() + document.size(), &root, &errors)) {
        return std::nullopt;
    }
    return root;
}

}  // namespace

std::optional<std::vector<LanguageText>> ReadLanguageTexts(std::string_view document,
                                                           std::string_view code) {
    const std::optional<Json::Value> root = ParseDocument(document);
    if (!root) {
        return std::nullopt;
    }
    std::vector<LanguageText> texts;
    // A scalar root is no parse failure: it yields an empty list, not none.
    if (!root->isArray() && !root->isObject()) {
        return texts;
    }
    const std::string member(code);
    for (const Json::Value& entry : *root) {
        if (auto text = EntryText(entry, member)) {
            texts.push_back(std::move(*text));
        }
    }
    return texts;
}

bool DocumentHasLanguage(std::string_view document, std::string_view code) {
    const std::optional<Json::Value> root = ParseDocument(document);
    if (!root || (!root->isArray() && !root->isObject())) {
        return false;
    }
    const std::string member(code);
    for (const Json::Value& entry : *root) {
        // Unlike ReadLanguageTexts, an absent or null member does not count here; only a string
        // does.
        if (entry.isObject() && entry[member].isString()) {
            return true;
        }
    }
    return false;
}
