#pragma once
// Free space of a volume, asked for a folder (normally a drive such as "C:").

#include <cstdint>
#include <string_view>

namespace Utils {

class HardDiskManager {
public:
    HardDiskManager() = default;
    virtual ~HardDiskManager() = default;

    // Fills the three counters; on failure logs the system error and keeps
    // the previous values.
    [[nodiscard]] bool CheckFreeSpace(std::wstring_view folder);

    uint64_t GetFreeBytesAvailable() const { return freeBytesAvailable_; }
    uint64_t GetTotalBytes() const { return totalBytes_; }
    uint64_t GetTotalFreeBytes() const { return totalFreeBytes_; }

private:
    uint64_t freeBytesAvailable_ = 0;
    uint64_t totalBytes_ = 0;
    uint64_t totalFreeBytes_ = 0;
};

}  // namespace Utils
