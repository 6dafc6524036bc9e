/*
 * Compares the space free to the caller on the drive holding a path with the bytes still to be
 * written, and lets the transfer go on whenever the question cannot be asked.
 */
#include "DriveRoom.h"

#include <optional>

#include "platform/Paths.h"
#include "utils/Log.h"

bool DriveHasRoom(const std::wstring& windowsPath, int64_t bytes, const wchar_t* tag) {
    if (bytes <= 0) {
        return true;
    }
    // The directory is the text before the last slash or backslash, so a bare file name has none
    // and passes unchecked.
    const size_t separator = windowsPath.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return true;
    }
    std::optional<platform::DiskSpace> space =
        platform::GetDiskFreeSpace(windowsPath.substr(0, separator));
    // When the platform gives no answer, the transfer goes on. For example, 100 bytes needed with
    // 99 available is refused.
    if (!space || space->availableToCaller >= static_cast<uint64_t>(bytes)) {
        return true;
    }
    Utils::LogStatement(
        QUIBEX_LOG_PREFIX L"not enough free space: %lld bytes needed, %lld free\r\n", tag, __LINE__,
        bytes, static_cast<int64_t>(space->availableToCaller));
    return false;
}
