// What reading a skin archive costs in memory when its header lies: the
// largest single buffer the framework asks for while opening it. The global
// allocation functions of this test program are replaced to watch that, so
// the test is a program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "SkinFixture.h"
#include "skinui/SkinArchive.h"

namespace {

std::atomic<bool> gWatching{false};
std::atomic<std::size_t> gLargest{0};

void Note(std::size_t size) {
    if (!gWatching.load(std::memory_order_relaxed)) {
        return;
    }
    std::size_t seen = gLargest.load(std::memory_order_relaxed);
    while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {
    }
}

}  // namespace

void* operator new(std::size_t size) {
    Note(size);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// The replacement new above takes its memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace quibex::test {
namespace {

// The largest single buffer asked for while `open` runs.
template <typename Open>
std::size_t LargestBufferWhile(Open open) {
    gLargest = 0;
    gWatching = true;
    open();
    gWatching = false;
    return gLargest;
}

// lying-size.7z (553 bytes): a.xml, then big.bin announcing 242 MiB while
// its packed data unpacks to 2 MiB of zeros (see ArchiveTest.cpp).
TEST(SkinArchiveMemory, AnnouncedSizesCostNoMoreThanTheArchiveCanHold) {
    std::ifstream file(std::string(SKINUI_TEST_DATA) + "/archive/lying-size.7z", std::ios::binary);
    const std::string lying{std::istreambuf_iterator<char>(file), {}};
    ASSERT_EQ(lying.size(), 553U);
    const std::size_t largest = LargestBufferWhile([&] {
        const auto archive = SkinUI::CSkinArchive::OpenFromMemory(lying.data(), lying.size());
        EXPECT_TRUE(archive);
    });
    // What the entry really unpacks to, grown by doubling, but not its claim.
    constexpr std::size_t kRealContent = 2 << 20;
    EXPECT_LE(largest, 2 * kRealContent)
        << "a 553-byte archive made the reader reserve " << largest << " bytes";
}

TEST(SkinArchiveMemory, AGoodArchiveStillGetsAllItsBytes) {
    const std::string zeros(3 << 20, '\0');
    const std::string bytes = MakeSevenZip({{"zeros.bin", zeros}});
    const std::size_t largest = LargestBufferWhile([&] {
        const auto archive = SkinUI::CSkinArchive::OpenFromMemory(bytes.data(), bytes.size());
        ASSERT_TRUE(archive);
        std::uint32_t index = 0;
        std::uint64_t size = 0;
        ASSERT_EQ(archive->Find(L"zeros.bin", index, size), SkinUI::kArchiveOk);
        EXPECT_EQ(size, zeros.size());
    });
    EXPECT_GE(largest, zeros.size()) << "the entry's buffer grew to hold its content";
}

}  // namespace
}  // namespace quibex::test
