// Every MD5 kernel against the test suite of RFC 1321 and against OpenSSL's
// digest (tools/md5) over lengths around the padding's edges and pieces of
// every size, since the block function and the buffering are our own.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Md5.h"
#include "utils/Md5Stream.h"

namespace {

using Utils::Md5Kernel;

class Md5Kernels : public testing::TestWithParam<Md5Kernel> {
protected:
    void SetUp() override {
        // A kernel this processor cannot run is skipped, not failed.
        if (!Utils::Md5KernelAvailable(GetParam())) {
            GTEST_SKIP() << "this processor lacks the kernel's instructions";
        }
    }

    // Feeds the listed pieces in order, then whatever is left in one last call; with no pieces,
    // the whole input goes in at once. The pieces must add up to no more than the input's size.
    std::string DigestInPieces(const std::string& bytes, const std::vector<size_t>& pieces) {
        Utils::Md5Stream md5(GetParam());
        size_t at = 0;
        for (size_t piece : pieces) {
            md5.Update(bytes.data() + at, piece);
            at += piece;
        }
        md5.Update(bytes.data() + at, bytes.size() - at);
        return md5.Hex();
    }
};

std::string RandomBytes(size_t size, unsigned seed) {
    // The fixed seed gives the same bytes on every run; each byte keeps the low eight bits of one
    // generator output.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

TEST_P(Md5Kernels, GivesTheDigestsOfTheReferenceSuite) {
    const struct {
        std::string text;
        const char* digest;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& entry : suite) {
        EXPECT_EQ(DigestInPieces(entry.text, {}), entry.digest) << '"' << entry.text << '"';
    }
}

TEST_P(Md5Kernels, AgreesWithOpenSslAcrossThePaddingEdges) {
    // 55 bytes still fit the length in the last block, 56 need one more.
    for (size_t size : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4096}) {
        // Seeding with the size gives each length its own bytes. For example, 55 bytes plus the
        // 0x80 pad byte plus 8 length bytes make exactly 64, one block, while 56 make 65.
        const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
        EXPECT_EQ(DigestInPieces(bytes, {}), quibex::tools::Md5Hex(bytes)) << size << " bytes";
    }
}

TEST_P(Md5Kernels, GivesOneDigestWhateverThePieces) {
    const std::string bytes = RandomBytes(3 * 1024 * 1024 + 17, 7);
    const std::string expected = quibex::tools::Md5Hex(bytes);
    std::mt19937 random(11);
    const std::vector<std::vector<size_t>> cuts = {
        {1, 1, 1, 61, 64, 63, 2},           // around one block
        {0, 0, 65, 0, 127, 1},              // empty pieces change nothing
        {512 * 1024, 33, 512 * 1024 - 33},  // receive-sized pieces
    };
    for (const auto& pieces : cuts) {
        EXPECT_EQ(DigestInPieces(bytes, pieces), expected);
    }
    std::vector<size_t> uneven;
    // Random pieces of 0 to 299 bytes are added while more than 300 bytes remain, so their sum
    // stays below the size, and the final Update in DigestInPieces feeds the tail.
    for (size_t at = 0; at + 300 < bytes.size(); at += uneven.back()) {
        uneven.push_back(random() % 300);
    }
    EXPECT_EQ(DigestInPieces(bytes, uneven), expected);
}

TEST_P(Md5Kernels, StartsAgainAfterEachDigest) {
    Utils::Md5Stream md5(GetParam());
    md5.Update("ab", 2);
    // Hex finishes the digest and starts over: the next digest covers only "abc", and the one
    // after covers nothing, giving the digest of the empty input.
    EXPECT_EQ(md5.Hex(), "187ef4436122d1cc2f40dc2b92f0eba0");
    md5.Update("abc", 3);
    EXPECT_EQ(md5.Hex(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5.Hex(), "d41d8cd98f00b204e9800998ecf8427e");
}

INSTANTIATE_TEST_SUITE_P(Each, Md5Kernels,
                         testing::Values(Md5Kernel::OpenSsl, Md5Kernel::TernaryLogic),
                         [](const testing::TestParamInfo<Md5Kernel>& kernel) {
                             // Names each instantiation after its kernel, so reports read OpenSsl
                             // and TernaryLogic instead of an index.
                             return kernel.param == Md5Kernel::OpenSsl ? "OpenSsl" : "TernaryLogic";
                         });

TEST(Md5Kernel, TheFastestIsAvailable) {
    EXPECT_TRUE(Utils::Md5KernelAvailable(Md5Kernel::OpenSsl));
    // Whichever kernel FastestMd5Kernel picks must be one that this processor can run.
    EXPECT_TRUE(Utils::Md5KernelAvailable(Utils::FastestMd5Kernel()));
}

}  // namespace
