#include "utils/HardDiskManager.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "utils/Log.h"

namespace Utils {

// Fills the three byte counts for the disk that holds `folder`. On failure it logs the platform
// error and leaves the earlier counts unchanged.
bool HardDiskManager::CheckFreeSpace(std::wstring_view folder) {
    const auto space = platform::GetDiskFreeSpace(folder);
    if (!space) {
        const long code = static_cast<long>(platform::LastError());
        QUIBEX_LOG(L"Utils::HardDiskManager::CheckFreeSpace",
                   L"HardDiskManager::CheckFreeSpace FAIL code=%ld\r\n", code);
        return false;
    }
    // Space free to this caller, which quotas can make smaller than the disk's total free space.
    freeBytesAvailable_ = space->availableToCaller;
    totalBytes_ = space->totalBytes;
    totalFreeBytes_ = space->totalFreeBytes;
    return true;
}

}  // namespace Utils
