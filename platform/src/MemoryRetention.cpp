#include "platform/MemoryRetention.h"

#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

constexpr int kLargeBlockBytes = 128 * 1024;
constexpr int kHeaps = 2;

// The end of the read-only, file-backed segment that holds an address.
struct ImageSearch {
    std::uintptr_t address = 0;
    std::uintptr_t segmentEnd = 0;
};

int FindReadOnlySegment(dl_phdr_info* info, std::size_t /*size*/, void* data) {
    auto* search = static_cast<ImageSearch*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        // A writable segment may hold pages the loader or the program has
        // changed (relocations): dropping them would bring back the file's.
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) {
            continue;
        }
        const std::uintptr_t first = info->dlpi_addr + segment.p_vaddr;
        const std::uintptr_t last = first + segment.p_filesz;
        if (search->address >= first && search->address < last) {
            search->segmentEnd = last;
            return 1;
        }
    }
    return 0;
}

}  // namespace

void KeepLittleFreedMemory() {
    // Fixing either threshold also stops the allocator from raising them as
    // large blocks are freed.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
    mallopt(M_ARENA_MAX, kHeaps);
}

std::size_t ReleaseReadOnlyImagePages(std::span<const std::byte> bytes) {
    if (bytes.empty()) {
        return 0;
    }
    ImageSearch search;
    search.address = reinterpret_cast<std::uintptr_t>(bytes.data());
    if (dl_iterate_phdr(&FindReadOnlySegment, &search) == 0) {
        return 0;
    }
    // Only whole pages: the partial ones at either end hold other data.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t end = std::min(search.address + bytes.size(), search.segmentEnd);
    const std::uintptr_t first = (search.address + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    if (last <= first) {
        return 0;
    }
    if (madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
        return 0;
    }
    return last - first;
}

}  // namespace platform
