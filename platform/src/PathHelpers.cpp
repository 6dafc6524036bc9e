// The shell's light-weight path helpers, on Windows path text.
#include <vector>

#include "TextCodec.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

namespace platform {

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Components between backslashes; a leading "\\" (UNC) keeps server and share
// together as the root, so two shares never look related.
std::vector<std::wstring> Components(std::wstring_view path) {
    std::vector<std::wstring> parts;
    size_t pos = 0;
    // "\\srv\share\a" gives the root "\\srv\share" and then "a". Without a share separator, the
    // whole text becomes the root.
    if (path.starts_with(L"\\\\")) {
        size_t server = path.find(L'\\', 2);
        size_t share = server == std::wstring_view::npos ? server : path.find(L'\\', server + 1);
        parts.emplace_back(path.substr(0, share));
        pos = share == std::wstring_view::npos ? path.size() : share;
    }
    // Only backslashes split. Empty parts from doubled or trailing backslashes are skipped, except
    // one at the very start.
    while (pos < path.size()) {
        size_t end = path.find(L'\\', pos);
        if (end == std::wstring_view::npos) {
            end = path.size();
        }
        if (end > pos) {
            parts.emplace_back(path.substr(pos, end - pos));
        } else if (pos == 0) {
            parts.emplace_back(L"");  // a path starting at the drive's root: "\x"
        }
        pos = end + 1;
    }
    return parts;
}

}  // namespace

// The result is built from the components that follow the shared case-insensitive prefix. From
// "C:\a\b" to "C:\a\c\d", common is 2, so one ".." comes before "\c\d", giving "..\c\d". Paths
// with different first components, such as other drives, have no relative form.
std::optional<std::wstring> RelativePathTo(std::wstring_view from, std::wstring_view to) {
    const auto fromParts = Components(from);
    const auto toParts = Components(to);
    size_t common = 0;
    while (common < fromParts.size() && common < toParts.size() &&
           detail::EqualsIgnoreCase(fromParts[common], toParts[common])) {
        ++common;
    }
    if (common == 0) {
        SetLastError(kErrorInvalidParameter);
        return std::nullopt;
    }
    std::wstring result;
    if (common == fromParts.size()) {
        // When from is itself the shared prefix, the result starts at "." and the rest of to
        // follows, as in ".\c".
        result = L".";
    } else {
        for (size_t i = common; i < fromParts.size(); ++i) {
            result += (i == common) ? L".." : L"\\..";
        }
    }
    for (size_t i = common; i < toParts.size(); ++i) {
        result += L"\\" + toParts[i];
    }
    if (result.size() >= kMaxPath) {
        SetLastError(kErrorFilenameTooLong);
        return std::nullopt;
    }
    return result;
}

// The start is just after the last separator or colon that has a non-separator after it, so a
// trailing separator stays: "C:\a\" gives "a\", and "C:x" gives "x".
std::wstring FileNamePart(std::wstring_view path) {
    size_t start = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if ((IsSeparator(path[i]) || path[i] == L':') && !IsSeparator(path[i + 1])) {
            start = i + 1;
        }
    }
    return std::wstring(path.substr(start));
}

// "C:a" gives "C:" and "x" gives "". A separator at the start or right after the drive stays, so
// the root is never lost.
std::wstring FolderPart(std::wstring_view path) {
    size_t last = std::wstring_view::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsSeparator(path[i])) {
            last = i;
        }
    }
    const bool hasDrive = path.size() >= 2 && path[1] == L':';
    if (last == std::wstring_view::npos) {
        return hasDrive ? std::wstring(path.substr(0, 2)) : std::wstring();
    }
    if (hasDrive && last == 2) {
        return std::wstring(path.substr(0, 3));  // "C:\" stays the root
    }
    if (last == 0) {
        return std::wstring(path.substr(0, 1));
    }
    // "\\x" gives "\\", keeping the double separator that starts a UNC path.
    if (last == 1 && IsSeparator(path[0])) {
        return std::wstring(path.substr(0, 2));
    }
    // A trailing separator goes with the last part: "C:\a\" gives "C:\a".
    return std::wstring(path.substr(0, last));
}

}  // namespace platform
