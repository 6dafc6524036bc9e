/*
 * Implements Windows-style profile (INI) reads and writes on a host file mapped from a Windows
 * path. Every read parses the whole file with ProfileDocument and copies the result into the
 * caller's buffer under Windows truncation rules. A null section or key asks for a list of names
 * instead of a value. A write takes a process-wide mutex and then an flock on the file, parses the
 * current content, applies one change and writes the file back atomically.
 */
#include "platform/Profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "ErrnoMapping.h"
#include "HostFiles.h"
#include "ProfileDocument.h"
#include "platform/Errors.h"

namespace platform {

namespace {

using detail::ProfileDocument;

// nullopt when the path cannot be mapped or the file cannot be read; callers then use the default.
std::optional<ProfileDocument> LoadDocument(std::wstring_view file) {
    auto host = detail::MapPath(file);
    if (!host) {
        return std::nullopt;
    }
    auto bytes = detail::ReadHostFile(*host);
    if (!bytes) {
        return std::nullopt;
    }
    return ProfileDocument::Parse(*bytes);
}

// Copies `text` into the caller's buffer, cut to size-1 characters.
uint32_t CopyOut(std::wstring_view text, wchar_t* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    // Example: size 5 and text "hello world" copy "hell" plus a zero, returning 4.
    const size_t count = std::min<size_t>(text.size(), size - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = L'\0';
    return static_cast<uint32_t>(count);
}

// A list of names, each ending in a zero, the list in an extra zero; when cut,
// the list still ends in two zeros and the count is size-2.
uint32_t CopyList(const std::vector<std::wstring>& names, wchar_t* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    std::wstring list;
    for (const auto& name : names) {
        list += name;
        list.push_back(L'\0');
    }
    // Example: names {"ab", "c"} give "ab\0c\0", which needs size 6. With size 5, "ab\0" is copied
    // and two zeros follow, returning 3.
    if (list.size() + 1 <= size) {
        std::copy(list.begin(), list.end(), buffer);
        buffer[list.size()] = L'\0';
        return static_cast<uint32_t>(list.size());
    }
    // With size 1 only the final zero fits.
    if (size < 2) {
        buffer[0] = L'\0';
        return 0;
    }
    std::copy_n(list.data(), size - 2, buffer);
    buffer[size - 2] = L'\0';
    buffer[size - 1] = L'\0';
    return size - 2;
}

std::wstring WithoutTrailingBlanks(const wchar_t* text) {
    std::wstring value = text == nullptr ? std::wstring() : std::wstring(text);
    while (!value.empty() && (value.back() == L' ' || value.back() == L'\t')) {
        value.pop_back();
    }
    return value;
}

// An exclusive lock on the profile file itself. The lock is taken again
// when a writer in another process replaced the file meanwhile, so two
// writers never edit the same content.
class ProfileLock {
public:
    // Opens, creating the file if needed, locks it, then checks that the locked inode is still the
    // one at the path. If a writer renamed a new file into place meanwhile, the lock guards a
    // stale inode, so it retries, up to 100 times.
    explicit ProfileLock(const std::string& host) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            fd_ = open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd_ < 0) {
                SetLastError(errno == ENOENT ? kErrorPathNotFound : detail::ErrorFromErrno(errno));
                return;
            }
            // Retries only on EINTR; any other flock failure falls through to the inode check.
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
            struct stat locked {};
            struct stat current {};
            if (fstat(fd_, &locked) == 0 && stat(host.c_str(), &current) == 0 &&
                locked.st_ino == current.st_ino && locked.st_dev == current.st_dev) {
                return;
            }
            close(fd_);
            fd_ = -1;
        }
        SetLastError(kErrorSharingViolation);
    }
    ~ProfileLock() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Serializes writers within this process; ProfileLock serializes them across processes.
std::mutex g_writeMutex;

}  // namespace

uint32_t GetProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                          wchar_t* buffer, uint32_t size, std::wstring_view file) {
    const std::wstring fallback = WithoutTrailingBlanks(defaultValue);
    auto doc = LoadDocument(file);
    // With no readable file, a list request gets an empty list and a value request gets the
    // default.
    if (!doc) {
        return section == nullptr || key == nullptr ? CopyList({}, buffer, size)
                                                    : CopyOut(fallback, buffer, size);
    }
    if (section == nullptr) {
        return CopyList(doc->SectionNames(), buffer, size);
    }
    if (key == nullptr) {
        return CopyList(doc->KeyNames(section), buffer, size);
    }
    auto value = doc->Value(section, key);
    if (!value) {
        // A missing key also sets file not found while returning the default.
        SetLastError(kErrorFileNotFound);
        return CopyOut(fallback, buffer, size);
    }
    return CopyOut(*value, buffer, size);
}

std::wstring GetProfileString(std::wstring_view section, std::wstring_view key,
                              std::wstring_view defaultValue, std::wstring_view file,
                              uint32_t bufferSize) {
    if (bufferSize == 0) {
        return {};
    }
    std::vector<wchar_t> buffer(bufferSize);
    const std::wstring s(section);
    const std::wstring k(key);
    const std::wstring d(defaultValue);
    const uint32_t count =
        GetProfileString(s.c_str(), k.c_str(), d.c_str(), buffer.data(), bufferSize, file);
    // count excludes the final zero; a list result keeps its embedded zeros.
    return std::wstring(buffer.data(), count);
}

uint32_t GetProfileInt(std::wstring_view section, std::wstring_view key, int32_t defaultValue,
                       std::wstring_view file) {
    // A missing or empty value gives the default.
    const std::wstring text = GetProfileString(section, key, L"", file, 64);
    if (text.empty()) {
        return static_cast<uint32_t>(defaultValue);
    }
    size_t pos = 0;
    bool negative = false;
    if (text[pos] == L'-' || text[pos] == L'+') {
        negative = text[pos] == L'-';
        ++pos;
    }
    int64_t value = 0;
    for (; pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9'; ++pos) {
        // Digits are capped at 2^32 as they are read, so the value cannot overflow, then clamped
        // to the int32 range. "99999999999" gives 2147483647, "12abc" gives 12, and "-5" returns
        // 0xFFFFFFFB.
        value = std::min<int64_t>(value * 10 + (text[pos] - L'0'), int64_t{1} << 32);
    }
    value = negative ? -value : value;
    value = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

bool WriteProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                        std::wstring_view file) {
    // A line break inside a name or value would write lines of its own: a
    // value could add sections and keys nobody wrote.
    const auto breaksLines = [](const wchar_t* text) {
        return text != nullptr &&
               std::wstring_view(text).find_first_of(L"\r\n") != std::wstring_view::npos;
    };
    if (section == nullptr || breaksLines(section) || breaksLines(key) || breaksLines(value)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    auto host = detail::MapPath(file);
    if (!host) {
        return false;
    }
    std::lock_guard guard(g_writeMutex);
    struct stat info {};
    // Deleting from a missing file succeeds without creating it; a set creates it through
    // ProfileLock.
    if ((key == nullptr || value == nullptr) && stat(host->c_str(), &info) != 0) {
        return true;  // nothing to delete in a file that does not exist
    }
    ProfileLock lock(*host);
    if (!lock.locked()) {
        return false;
    }
    // Read only after the lock is held, so the content includes every earlier writer's change.
    auto bytes = detail::ReadHostFile(*host);
    if (!bytes) {
        return false;
    }
    ProfileDocument doc = ProfileDocument::Parse(*bytes);
    // A null key deletes the whole section; a null value deletes just that key.
    if (key == nullptr) {
        doc.DeleteSection(section);
    } else if (value == nullptr) {
        doc.DeleteKey(section, key);
    } else {
        doc.SetValue(section, key, value);
    }
    return detail::WriteHostFileAtomically(*host, doc.Serialize());
}

}  // namespace platform
