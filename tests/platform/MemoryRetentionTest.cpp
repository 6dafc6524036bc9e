// Pages of the program's own read-only image leave the resident memory and
// come back unchanged; memory anywhere else is never touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/MemoryRetention.h"

namespace {

constexpr std::size_t kWords = 32 * 1024;  // 256 KiB

constexpr std::uint64_t Word(std::size_t i) {
    return (i + 1) * 0x9E3779B97F4A7C15ULL;
}

constexpr std::array<std::uint64_t, kWords> MakeBlob() {
    std::array<std::uint64_t, kWords> blob{};
    for (std::size_t i = 0; i < kWords; ++i) {
        blob[i] = Word(i);
    }
    return blob;
}

// Lies in the test program's read-only data, like an embedded resource.
alignas(4096) constexpr std::array<std::uint64_t, kWords> kBlob = MakeBlob();
// Written at run time: its pages are the process's own, not the file's.
alignas(4096) std::array<std::uint64_t, kWords> writableBlob;

std::span<const std::byte> BytesOf(const std::uint64_t* words, std::size_t count) {
    return {reinterpret_cast<const std::byte*>(words), count * sizeof(std::uint64_t)};
}

// Reads through volatile, so the compiler cannot answer from the constant.
bool HoldsTheWords(const std::uint64_t* words) {
    const volatile std::uint64_t* read = words;
    for (std::size_t i = 0; i < kWords; ++i) {
        if (read[i] != Word(i)) {
            return false;
        }
    }
    return true;
}

// How many of the span's pages are mapped in the process now.
std::size_t ResidentPages(std::span<const std::byte> bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const int map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (map < 0) {
        ADD_FAILURE() << "no page map";
        return 0;
    }
    std::size_t resident = 0;
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    for (std::uintptr_t at = begin / page * page; at < begin + bytes.size(); at += page) {
        std::uint64_t entry = 0;
        if (pread(map, &entry, sizeof entry, static_cast<off_t>(at / page * sizeof entry)) ==
                static_cast<ssize_t>(sizeof entry) &&
            (entry >> 63) != 0) {
            ++resident;
        }
    }
    close(map);
    return resident;
}

TEST(MemoryRetention, ReadOnlyImagePagesLeaveAndComeBackUnchanged) {
    const std::span<const std::byte> bytes = BytesOf(kBlob.data(), kWords);
    ASSERT_TRUE(HoldsTheWords(kBlob.data()));
    const std::size_t pages = bytes.size() / static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    ASSERT_EQ(ResidentPages(bytes), pages) << "read once, every page is resident";

    EXPECT_EQ(platform::ReleaseReadOnlyImagePages(bytes), bytes.size());
    EXPECT_EQ(ResidentPages(bytes), 0u);
    EXPECT_TRUE(HoldsTheWords(kBlob.data())) << "read back from the file";
    EXPECT_EQ(ResidentPages(bytes), pages);

    // Only whole pages: the first and the last one partly hold other data.
    const std::span<const std::byte> unaligned = bytes.subspan(100, bytes.size() - 200);
    EXPECT_EQ(platform::ReleaseReadOnlyImagePages(unaligned), bytes.size() - 2 * 4096);
    EXPECT_TRUE(HoldsTheWords(kBlob.data()));
}

TEST(MemoryRetention, MemoryOutsideTheReadOnlyImageIsLeftAlone) {
    std::vector<std::uint64_t> heap(kWords);
    for (std::size_t i = 0; i < kWords; ++i) {
        heap[i] = Word(i);
        writableBlob[i] = Word(i);
    }
    struct Case {
        const char* where;
        const std::uint64_t* words;
    };
    for (const Case& c : {Case{"heap", heap.data()}, Case{"writable data", writableBlob.data()}}) {
        const std::span<const std::byte> bytes = BytesOf(c.words, kWords);
        EXPECT_EQ(platform::ReleaseReadOnlyImagePages(bytes), 0u) << c.where;
        EXPECT_TRUE(HoldsTheWords(c.words)) << c.where;
    }
    std::array<std::byte, 64> stack{};
    EXPECT_EQ(platform::ReleaseReadOnlyImagePages(stack), 0u);
    EXPECT_EQ(platform::ReleaseReadOnlyImagePages({}), 0u);
}

}  // namespace
