/*
 * Replaces the current user's profile and home folders inside free text with placeholders.
 * PersonalFolders gathers each folder in Windows form and, where the platform converts it, in host
 * form. It strips trailing separators, drops very short folders and sorts the rest longest first.
 * HidePersonalFolders then walks the text byte by byte and takes the first folder MatchesAt
 * accepts at each position, so the longest match wins.
 */
#include "analytics/sdk/PersonalFolders.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace usage_analytics {

namespace {

// "/", "C:\" and the like name no one's own folder.
constexpr size_t kShortestFolder = 4;

// windows selects case-insensitive matching with either separator; placeholder is the text written
// in place of a match.
struct Folder {
    std::string text;  // UTF-8, without a trailing separator
    bool windows = false;
    const char* placeholder = "";
};

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Utf8(const std::wstring& text) {
    return platform::WideToMultiByte(text, platform::kCodePageUtf8);
}

void Add(std::vector<Folder>& folders, std::string text, bool windows, const char* placeholder) {
    // Stripping trailing separators lets a folder match the same path written without them, and
    // the boundary check in MatchesAt then sees the following separator.
    while (!text.empty() && IsSeparator(text.back())) {
        text.pop_back();
    }
    if (text.size() >= kShortestFolder) {
        folders.push_back({std::move(text), windows, placeholder});
    }
}

std::vector<Folder> PersonalFolders() {
    std::vector<Folder> folders;
    const std::wstring profile = platform::GetSpecialFolder(platform::SpecialFolder::Profile);
    if (!profile.empty()) {
        Add(folders, Utf8(profile), true, kProfileFolderPlaceholder);
        if (auto host = platform::ToHostPath(profile)) {
            Add(folders, *host, false, kProfileFolderPlaceholder);
        }
    }
    // HOME is used only when it is an absolute POSIX-style path; it is added as is and also
    // converted to its Windows form.
    if (std::optional<std::wstring> home = platform::GetEnvironmentVariable(L"HOME");
        home && !home->empty() && home->front() == L'/') {
        Add(folders, Utf8(*home), false, kHomeFolderPlaceholder);
        Add(folders, Utf8(platform::FromHostPath(Utf8(*home))), true, kHomeFolderPlaceholder);
    }
    // The most precise folder first: the profile usually lies inside the home.
    std::stable_sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) {
        return a.text.size() > b.text.size();
    });
    return folders;
}

bool SameCharacter(char a, char b, bool windows) {
    if (!windows) {
        return a == b;
    }
    // For Windows folders the two separators count as equal and ASCII letters are compared without
    // case; all other bytes must be identical.
    return (IsSeparator(a) && IsSeparator(b)) || Lower(a) == Lower(b);
}

// Letters, digits, "_", "-", "." and every byte of a multi-byte character
// continue a name.
bool ContinuesName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (c >= '0' && c <= '9') || (Lower(c) >= 'a' && Lower(c) <= 'z') ||
           c == '_' || c == '-' || c == '.';
}

// Requires the whole folder at `at` and a name boundary after it. With the folder /home/ann,
// "/home/ann/x" matches but "/home/anna" does not, because 'a' continues the name. The caller
// keeps at below text.size(), so the subtraction cannot wrap.
bool MatchesAt(std::string_view text, size_t at, const Folder& folder) {
    if (text.size() - at < folder.text.size()) {
        return false;
    }
    for (size_t i = 0; i < folder.text.size(); ++i) {
        if (!SameCharacter(text[at + i], folder.text[i], folder.windows)) {
            return false;
        }
    }
    const size_t end = at + folder.text.size();
    return end == text.size() || !ContinuesName(text[end]);
}

}  // namespace

std::string HidePersonalFolders(std::string_view utf8Text) {
    // Text with neither separator cannot contain a folder, so the folder lookup is skipped.
    if (utf8Text.find_first_of("\\/") == std::string_view::npos) {
        return std::string(utf8Text);  // no path in it
    }
    // The folders are gathered anew on each call, so a changed HOME or profile takes effect on the
    // next call.
    const std::vector<Folder> folders = PersonalFolders();
    std::string out;
    out.reserve(utf8Text.size());
    size_t at = 0;
    while (at < utf8Text.size()) {
        const auto match = std::find_if(folders.begin(), folders.end(), [&](const Folder& f) {
            return MatchesAt(utf8Text, at, f);
        });
        if (match != folders.end()) {
            out += match->placeholder;
            at += match->text.size();
        } else {
            out += utf8Text[at];
            ++at;
        }
    }
    return out;
}

}  // namespace usage_analytics
