// Profile (INI) files: a parsed file written out parses to the same text,
// and a value set under any section and key reads back as it was written,
// before and after the file is written out and read again.

#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "FuzzMachine.h"
#include "ProfileDocument.h"

using namespace quibex::fuzz;
using platform::detail::ProfileDocument;

namespace {

constexpr const char* kTarget = "profile_document";

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

std::wstring Trimmed(std::wstring text) {
    while (!text.empty() && IsBlank(text.back())) {
        text.pop_back();
    }
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    return text.substr(start);
}

// `text` without the characters a profile line cannot hold in that place.
std::wstring Without(std::wstring_view text, std::wstring_view refused) {
    std::wstring kept;
    for (wchar_t c : text) {
        if (c != 0 && c != L'\r' && c != L'\n' && refused.find(c) == std::wstring_view::npos) {
            kept += c;
        }
    }
    return Trimmed(kept);
}

std::wstring Unquoted(const std::wstring& value) {
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzMachine::Instance();
    FuzzInput input(data, size);
    std::wstring section = Without(WideFromUtf8(input.Until('\x01')), L"[]");
    std::wstring key = Without(WideFromUtf8(input.Until('\x01')), L"=[;");
    std::wstring value = Without(WideFromUtf8(input.Until('\x01')), L"");
    std::string_view file = input.Rest();

    ProfileDocument document = ProfileDocument::Parse(file);
    const std::string written = document.Serialize();
    ProfileDocument reread = ProfileDocument::Parse(written);
    QUIBEX_FUZZ_CHECK(kTarget, reread.Serialize() == written, "writing a file is not stable");
    QUIBEX_FUZZ_CHECK(kTarget, reread.SectionNames() == document.SectionNames(),
                      "sections changed when the file was written");

    if (section.empty() || key.empty() || key.front() == L';') {
        return 0;
    }
    document.SetValue(section, key, value);
    const std::wstring expected = Unquoted(value);
    QUIBEX_FUZZ_CHECK(kTarget, document.Value(section, key) == expected,
                      "a value set does not read back");
    ProfileDocument stored = ProfileDocument::Parse(document.Serialize());
    QUIBEX_FUZZ_CHECK(kTarget, stored.Value(section, key) == expected,
                      "a value set does not read back from the written file");
    return 0;
}
