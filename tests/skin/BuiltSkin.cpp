/*
 * Loads the skin archive from the "ZIPRES" resource once, on the first call to Get, parses each
 * listed window description and reads the language table into a nested map; every query then
 * answers from that cached state. A description missing from the archive is stored as a failed
 * parse result with an error, so markup returns a result for every listed name and throws only for
 * unlisted ones. shownText replaces %{id} tokens from the language table, and pictureReferences
 * walks each successfully parsed tree with ForEachElement to collect picture paths.
 */
#include "BuiltSkin.h"

#include <json/json.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <stdexcept>

#include "PictureInfo.h"
#include "platform/Modules.h"

namespace skintest {

namespace {

constexpr uint32_t kSkinResourceId = 147;

// The size check keeps compare from starting before the text; an empty tail always matches.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Expands a frame pattern such as "...\%.3d.png" for frames 0..count-1.
std::vector<std::string> ExpandFrames(const std::string& pattern, int count) {
    // Only the first "%.3d" of each name is replaced; a pattern without it yields count copies of
    // itself, and a count of 0 or less yields no names.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const size_t at = pattern.find("%.3d");
        if (at == std::string::npos) {
            names.push_back(pattern);
            continue;
        }
        char number[16];
        // Example: pattern "a\%.3d.png" with count 2 gives "a\000.png" and "a\001.png"; at + 4
        // skips the four characters of the token.
        std::snprintf(number, sizeof number, "%.3d", i);
        names.push_back(pattern.substr(0, at) + number + pattern.substr(at + 4));
    }
    return names;
}

}  // namespace

const BuiltSkin& BuiltSkin::Get() {
    // A function-local static is built on the first call only, so the archive and descriptions are
    // read once and every caller shares one object.
    static const BuiltSkin skin;
    return skin;
}

BuiltSkin::BuiltSkin() {
    // The archive must be read first, since each description and the language table are looked up
    // in it.
    archive_ = ReadArchive(platform::FindResource(L"ZIPRES", kSkinResourceId));
    for (const std::string& window : kWindowDescriptions) {
        const ArchiveFile* file = archive_.find(window);
        MarkupParseResult parsed;
        if (file == nullptr) {
            parsed.error = window + " is not in the archive";
        } else {
            parsed = ParseMarkup(file->data);
        }
        markup_.emplace(window, std::move(parsed));
    }
    // No language.json, text that fails to parse, or a root that is not an array all leave
    // languages_ empty.
    if (const ArchiveFile* table = archive_.find("language.json")) {
        Json::Value root;
        std::string errors;
        const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        const std::string& text = table->data;
        if (reader->parse(text.data(), text.data() + text.size(), &root, &errors) &&
            root.isArray()) {
            for (const Json::Value& entry : root) {
                // Each string member other than "id" becomes a code-to-text entry under the
                // entry's id; non-string members are skipped, and a repeated id and code keeps the
                // later text.
                for (const std::string& member : entry.getMemberNames()) {
                    if (member != "id" && entry[member].isString()) {
                        languages_[entry["id"].asInt()][member] = entry[member].asString();
                    }
                }
            }
        }
    }
}

std::string BuiltSkin::shownText(const std::string& text, const std::string& code) const {
    // At most nine digits, so std::stoi below never leaves the int range.
    static const std::regex kToken(R"(%\{([0-9]{1,9})\})");
    std::string shown;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), kToken), end; it != end; ++it) {
        // Copies the literal text between the previous token (or the start) and this one.
        shown.append(last, (*it)[0].first);
        const std::string* replacement = nullptr;
        if (const auto entry = languages_.find(std::stoi((*it)[1].str()));
            entry != languages_.end()) {
            if (const auto found = entry->second.find(code); found != entry->second.end()) {
                replacement = &found->second;
            }
        }
        // Example: with {5: {"zh-CN": "OK"}}, "%{5}!" becomes "OK!" for "zh-CN" but stays "%{5}!"
        // for "en", because an unknown id or code keeps the token as written.
        shown += replacement != nullptr ? *replacement : (*it)[0].str();
        last = (*it)[0].second;
    }
    // Appends what follows the last token; with no tokens this is the whole text.
    shown.append(last, text.cend());
    return shown;
}

const MarkupParseResult& BuiltSkin::markup(const std::string& window) const {
    const auto found = markup_.find(window);
    if (found == markup_.end()) {
        // Only names in kWindowDescriptions were stored by the constructor, so any other name
        // throws.
        throw std::out_of_range(window + " is not a window description of the skin");
    }
    return found->second;
}

std::vector<PictureReference> BuiltSkin::pictureReferences() const {
    std::vector<PictureReference> references;
    for (const auto& [window, parsed] : markup_) {
        // Descriptions that failed to parse contribute no references.
        if (!parsed.ok) {
            continue;
        }
        ForEachElement(parsed.root, [&](const MarkupElement& element) {
            for (const auto& [name, value] : element.attributes) {
                if (name == "sequencebkimage") {
                    // A missing sequencecount counts as 0 and adds no frames; the else below keeps
                    // this attribute, which also ends in "image", from being added a second time.
                    const int count = std::stoi(element.attribute("sequencecount").value_or("0"));
                    for (const std::string& frame : ExpandFrames(value, count)) {
                        references.push_back({window, name, frame});
                    }
                } else if (EndsWith(name, "image") && !value.empty()) {
                    references.push_back({window, name, PictureFileOf(value)});
                }
            }
        });
    }
    return references;
}

const MarkupElement* FindNamed(const MarkupElement& root, const std::string& name) {
    // An absent attribute is an empty optional and never equals name; the search is pre-order and
    // the first match wins.
    if (root.attribute("name") == name) {
        return &root;
    }
    for (const MarkupElement& child : root.children) {
        if (const MarkupElement* found = FindNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

std::vector<const MarkupElement*> PathTo(const MarkupElement& root, const MarkupElement* target) {
    // Returns an empty vector when target is not under root; each ancestor is inserted at the
    // front as the recursion unwinds.
    if (&root == target) {
        return {&root};
    }
    for (const MarkupElement& child : root.children) {
        std::vector<const MarkupElement*> below = PathTo(child, target);
        if (!below.empty()) {
            below.insert(below.begin(), &root);
            return below;
        }
    }
    return {};
}

void ForEachElement(const MarkupElement& root,
                    const std::function<void(const MarkupElement&)>& visit) {
    // Visits in pre-order: an element before its children, children in document order.
    visit(root);
    for (const MarkupElement& child : root.children) {
        ForEachElement(child, visit);
    }
}

}  // namespace skintest
