// Names and paths taken from files that others may write, checked before
// they become parts of paths.
#include <array>
#include <cstdint>
#include <string>

#include "TextCodec.h"
#include "platform/Paths.h"

namespace platform {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Both separators are refused, so a plain name is exactly one path component.
bool IsRefusedCharacter(wchar_t c) {
    return static_cast<uint32_t>(c) < 0x20 || c == L'<' || c == L'>' || c == L':' || c == L'"' ||
           c == L'|' || c == L'?' || c == L'*' || IsSeparator(c);
}

std::wstring WithBackslashes(std::wstring_view path) {
    std::wstring text(path);
    for (wchar_t& c : text) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return text;
}

wchar_t Upper(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// upper must already be in upper case; only ASCII letters in text are folded.
bool EqualsUpper(std::wstring_view text, std::wstring_view upper) {
    if (text.size() != upper.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (Upper(text[i]) != upper[i]) {
            return false;
        }
    }
    return true;
}

// Windows opens the device for these names whatever folder or extension
// goes with them.
bool IsDeviceName(std::wstring_view name) {
    // Only the part before the first dot counts, with trailing blanks removed, so "con .txt" and
    // "Nul" are both device names.
    std::wstring_view stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') {
        stem.remove_suffix(1);
    }
    constexpr std::array<std::wstring_view, 4> kDevices = {L"CON", L"PRN", L"AUX", L"NUL"};
    for (std::wstring_view device : kDevices) {
        if (EqualsUpper(stem, device)) {
            return true;
        }
    }
    // This matches COM1 to COM9 and LPT1 to LPT9; "lpt3.log" is refused, while "COM0" and "COM10"
    // are not.
    if (stem.size() == 4 && stem[3] >= L'1' && stem[3] <= L'9') {
        return EqualsUpper(stem.substr(0, 3), L"COM") || EqualsUpper(stem.substr(0, 3), L"LPT");
    }
    return false;
}

}  // namespace

// The check covers one component. "." and "..", refused characters, trailing dots or blanks, and
// device names all fail.
bool IsPlainFileName(std::wstring_view name) {
    if (name.empty() || name == L"." || name == L"..") {
        return false;
    }
    for (wchar_t c : name) {
        if (IsRefusedCharacter(c)) {
            return false;
        }
    }
    // Windows drops trailing dots and blanks: "..." and ". ." would name the folder itself.
    if (name.back() == L'.' || name.back() == L' ') {
        return false;
    }
    return !IsDeviceName(name);
}

bool IsPlainPathBelow(std::wstring_view path, std::wstring_view folder) {
    // Trailing separators of the folder are ignored. The prefix is compared without regard to case
    // and with "/" treated like "\".
    while (!folder.empty() && IsSeparator(folder.back())) {
        folder.remove_suffix(1);
    }
    // The character right after the folder must be a separator, so "C:\pkgx\a" is not below
    // "C:\pkg". The folder itself, or the folder plus one separator, is refused too.
    if (folder.empty() || path.size() <= folder.size() + 1 ||
        !detail::EqualsIgnoreCase(WithBackslashes(path.substr(0, folder.size())),
                                  WithBackslashes(folder)) ||
        !IsSeparator(path[folder.size()])) {
        return false;
    }
    std::wstring_view rest = path.substr(folder.size() + 1);
    // Every remaining component must be a plain name. This refuses ".." and the empty parts left
    // by doubled or trailing separators: with folder "C:\pkg", "C:/PKG/a/b.txt" passes, but
    // "C:\pkg\a\..\x" and "C:\pkg\a\" fail.
    while (true) {
        const size_t end = rest.find_first_of(L"\\/");
        if (!IsPlainFileName(rest.substr(0, end))) {
            return false;
        }
        if (end == std::wstring_view::npos) {
            return true;
        }
        rest = rest.substr(end + 1);
    }
}

}  // namespace platform
