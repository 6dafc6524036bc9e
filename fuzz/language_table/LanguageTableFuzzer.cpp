// The language table: any document reads without an exception (malformed
// entries are skipped), the texts read are the texts a JSON writer wrote
// back, texts written for ids read back as written, and the table speaks
// exactly the languages some entry has a text in. The first byte
// chooses: even, the rest is a "language.json"; odd, the rest gives entries
// (id, then the three texts, split by \x01) to write.

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "ui/Language.h"
#include "ui/LanguageDocument.h"

using namespace quibex::fuzz;

namespace {

constexpr const char* kTarget = "language_table";
const char* const kCodes[] = {"en-US", "zh-CN", "zh-TW"};

std::string Write(const Json::Value& root) {
    Json::StreamWriterBuilder builder;
    builder["emitUTF8"] = true;
    builder["indentation"] = "";
    return Json::writeString(builder, root);
}

void CheckDocument(std::string_view document) {
    Json::Value root;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    const bool json =
        reader->parse(document.data(), document.data() + document.size(), &root, &errors);
    const std::string rewritten = json ? Write(root) : std::string();
    for (const char* code : kCodes) {
        const auto texts = ReadLanguageTexts(document, code);
        QUIBEX_FUZZ_CHECK(kTarget, texts.has_value() == json,
                          "the table and the JSON reader disagree about the document");
        if (!texts) {
            QUIBEX_FUZZ_CHECK(kTarget, !DocumentHasLanguage(document, code),
                              "a document that is no JSON speaks a language");
            continue;
        }
        const bool container = root.isArray() || root.isObject();
        QUIBEX_FUZZ_CHECK(kTarget, texts->size() <= (container ? root.size() : 0U),
                          "more texts than entries");
        bool speaks = false;
        if (container) {
            for (const Json::Value& entry : root) {
                speaks = speaks || (entry.isObject() && entry[code].isString());
            }
        }
        QUIBEX_FUZZ_CHECK(kTarget, DocumentHasLanguage(document, code) == speaks,
                          "the table is said to speak a language it has no text in, or not to");
        const auto again = ReadLanguageTexts(rewritten, code);
        QUIBEX_FUZZ_CHECK(kTarget, again && *again == *texts,
                          "the texts change when the document is written again");
    }
}

void CheckWritten(FuzzInput& input) {
    Json::Value root(Json::arrayValue);
    std::vector<std::vector<LanguageText>> expected(3);
    while (!input.empty()) {
        const int id = static_cast<int>(input.Range(0, 0xFFFF)) - 100;
        Json::Value entry(Json::objectValue);
        entry["id"] = id;
        for (int language = 0; language < 3; ++language) {
            // Only valid UTF-8 reaches a table written by a JSON writer.
            const std::wstring text = WideFromUtf8(input.Until('\x01'));
            entry[kCodes[language]] = Utf8FromWide(text);
            expected[static_cast<std::size_t>(language)].emplace_back(id, text);
        }
        root.append(entry);
    }
    const std::string document = Write(root);
    for (int language = 0; language < 3; ++language) {
        const auto texts = ReadLanguageTexts(document, kCodes[language]);
        QUIBEX_FUZZ_CHECK(kTarget, texts.has_value(), "a written table does not read");
        QUIBEX_FUZZ_CHECK(kTarget, *texts == expected[static_cast<std::size_t>(language)],
                          "texts read back different from what was written");
        QUIBEX_FUZZ_CHECK(kTarget,
                          DocumentHasLanguage(document, kCodes[language]) ==
                              !expected[static_cast<std::size_t>(language)].empty(),
                          "a written table does not speak the language it was written in");
        QUIBEX_FUZZ_CHECK(
            kTarget,
            ChooseLanguage(language, L"") == language &&
                ChooseLanguage(7, std::wstring(kCodes[language], kCodes[language] + 5)) == language,
            "a language of the table is not chosen");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    if (input.Byte() % 2 == 0) {
        CheckDocument(input.Rest());
    } else {
        CheckWritten(input);
    }
    return 0;
}
