// The digest computed behind writers: real files written by a real writer
// thread in chunks, read back by the hashing thread while they grow.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "FreshMachine.h"
#include "PackageFiles.h"
#include "download/DigestFollower.h"
#include "platform/Files.h"

namespace quibex::test {
namespace {

constexpr size_t kMiB = 1048576;

class DigestFollowerTest : public FreshMachine {
protected:
    // The Windows path the follower opens; segmentHostPath names the same file on the host.
    static std::string segmentPath(size_t i) { return "C:\\digest\\segment_" + std::to_string(i); }
    std::filesystem::path segmentHostPath(size_t i) const {
        return driveC() / "digest" / ("segment_" + std::to_string(i));
    }
};

// Appends `bytes` to the segment's file in chunks, publishing after each.
void WriteInChunks(DigestFollower& digest, size_t index, const std::string& path,
                   const std::string& bytes, size_t already, size_t chunk) {
    // Append mode keeps the bytes a resumed segment already holds.
    FILE* file = platform::OpenFile(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    // Unbuffered, so each chunk is in the file before Written announces it; otherwise the hashing
    // thread could read past what the file holds.
    std::setvbuf(file, nullptr, _IONBF, 0);
    for (size_t at = already; at < bytes.size(); at += chunk) {
        const size_t size = std::min(chunk, bytes.size() - at);
        ASSERT_EQ(std::fwrite(bytes.data() + at, 1, size, file), size);
        // Publishes the segment's end offset, not the chunk size: with 300001 bytes already and
        // 65536-byte chunks, the first call gives 365537.
        digest.Written(index, static_cast<int64_t>(at + size));
    }
    std::fclose(file);
}

TEST_F(DigestFollowerTest, TheDigestOfTheSegmentsAsWrittenIsTheDigestOfTheirBytes) {
    struct Case {
        const char* what;
        std::vector<size_t> sizes;
        std::vector<size_t> already;  // bytes in each file before Begin
        size_t chunk;
    };
    const Case kCases[] = {
        {"an empty file", {0}, {0}, 16384},
        {"one byte", {1}, {0}, 16384},
        {"one stream in small chunks", {kMiB + 1}, {0}, 1000},
        {"one stream in large chunks", {3 * kMiB + 7}, {0}, 512 * 1024},
        {"a part resumed from disk", {2 * kMiB + 3}, {300001}, 65536},
        {"a file complete before it is followed", {kMiB}, {kMiB}, 65536},
        {"two ranges", {3 * kMiB, 3 * kMiB + 1}, {0, 0}, 100000},
        {"two ranges, the second resumed", {kMiB, kMiB + 5}, {0, 777}, 4096},
        {"an empty range before a full one", {0, kMiB}, {0, 0}, 65536},
    };
    for (const Case& c : kCases) {
        std::filesystem::remove_all(driveC() / "digest");
        std::string whole;
        std::vector<std::string> contents;
        std::vector<std::string> paths;
        std::vector<int64_t> lengths;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            // A different seed per segment, so segments swapped in order would change the digest.
            contents.push_back(PackageBytes(c.sizes[i], static_cast<uint32_t>(i + 1)));
            whole += contents.back();
            // Writes the part that exists before Begin, empty when nothing is already there.
            writeFile(segmentHostPath(i), contents.back().substr(0, c.already[i]));
            paths.push_back(segmentPath(i));
            lengths.push_back(static_cast<int64_t>(c.sizes[i]));
        }
        DigestFollower digest;
        digest.Begin(paths);
        ASSERT_TRUE(digest.Following()) << c.what;
        std::vector<std::thread> writers;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            // Announces the pre-existing bytes before any writer starts.
            digest.Written(i, static_cast<int64_t>(c.already[i]));
            // The lambda holds references into this iteration; the joins below finish each thread
            // before they go out of scope.
            writers.emplace_back([&, i] {
                WriteInChunks(digest, i, paths[i], contents[i], c.already[i], c.chunk);
                // As a range worker does: the next range need not wait for Finish.
                digest.Ended(i, static_cast<int64_t>(c.sizes[i]));
            });
        }
        for (std::thread& writer : writers) {
            writer.join();
        }
        // Finish gives the MD5 hex of all segments joined in order, then stops following.
        EXPECT_EQ(digest.Finish(lengths), Md5Hex(whole)) << c.what;
        EXPECT_FALSE(digest.Following()) << c.what;
    }
}

TEST_F(DigestFollowerTest, FilesThatDoNotGiveTheirBytesGiveNoDigest) {
    struct Case {
        const char* what;
        size_t size;
        int64_t published;  // a last publication after the whole was written
        int64_t length;     // what Finish is told
        bool fileExists;
        int64_t ended = -1;  // what the writer said when it ended, -1 nothing
    };
    // A publication below what was written, a length past the file's end, a length of -1, a
    // missing file, and an Ended offset short of the bytes written or told to Finish.
    const Case kCases[] = {
        {"a file that lost bytes it had", 2 * kMiB, kMiB, 2 * kMiB, true},
        {"a length beyond the file's end", kMiB, kMiB, kMiB + 1, true},
        {"an unknown length", kMiB, kMiB, -1, true},
        {"a file that cannot be opened", kMiB, kMiB, kMiB, false},
        {"a segment ended before its last byte", kMiB + 1, kMiB + 1, kMiB + 1, true, kMiB},
        {"a segment ended shorter than written", kMiB, kMiB, kMiB, true, kMiB - 1},
    };
    for (const Case& c : kCases) {
        std::filesystem::remove_all(driveC() / "digest");
        const std::string bytes = PackageBytes(c.size);
        if (c.fileExists) {
            // An empty file to append to; with no file, nothing is written and the follower has
            // nothing to open.
            writeFile(segmentHostPath(0), "");
        }
        DigestFollower digest;
        digest.Begin({segmentPath(0)});
        if (c.fileExists) {
            WriteInChunks(digest, 0, segmentPath(0), bytes, 0, 65536);
        }
        digest.Written(0, c.published);
        if (c.ended >= 0) {
            digest.Ended(0, c.ended);
        }
        // Each of these cases gives the empty string instead of a digest.
        EXPECT_EQ(digest.Finish({c.length}), "") << c.what;
    }
}

TEST_F(DigestFollowerTest, AnAbandonedDigestLeavesTheFollowerReadyForANewOne) {
    const std::string bytes = PackageBytes(kMiB + 9);
    writeFile(segmentHostPath(0), bytes);
    DigestFollower digest;
    digest.Begin({segmentPath(0)});
    digest.Written(0, 1000);
    // Abandon stops following, and Finish then gives the empty string.
    digest.Abandon();
    EXPECT_FALSE(digest.Following());
    EXPECT_EQ(digest.Finish({static_cast<int64_t>(bytes.size())}), "") << "nothing is followed";
    // Begin works again after Abandon; one publication of the whole file is enough for Finish to
    // give its digest.
    digest.Begin({segmentPath(0)});
    digest.Written(0, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(digest.Finish({static_cast<int64_t>(bytes.size())}), Md5Hex(bytes));
    // A digest still waiting for bytes when its follower goes away is stopped.
    digest.Begin({segmentPath(0)});
}

}  // namespace
}  // namespace quibex::test
