#include <algorithm>
#include <cstdint>
#include <cstring>

#include "md5/Md5Engine.h"
#include "md5/Md5Rounds.h"

namespace Utils {
namespace {

class BlockMd5 final : public Md5Engine {
public:
    explicit BlockMd5(Md5BlockFunction blocks) : blocks_(blocks) { Restart(); }

    bool Update(const unsigned char* bytes, size_t size) override {
        size_t used = static_cast<size_t>(length_ % kBlock);
        length_ += size;
        if (used > 0) {
            const size_t take = std::min(size, kBlock - used);
            std::memcpy(pending_.data() + used, bytes, take);
            bytes += take;
            size -= take;
            if (used + take < kBlock) {
                return true;
            }
            blocks_(state_.data(), pending_.data(), 1);
        }
        // Whole blocks are read where they lie.
        const size_t whole = size / kBlock;
        if (whole > 0) {
            blocks_(state_.data(), bytes, whole);
        }
        std::memcpy(pending_.data(), bytes + whole * kBlock, size % kBlock);
        return true;
    }

    bool Finish(std::array<unsigned char, 16>& digest) override {
        // The message ends with a 1 bit, zeros up to 8 bytes before a
        // block's end, and its length in bits, least significant byte first.
        const uint64_t bits = length_ * 8;
        unsigned char tail[kBlock + 8] = {0x80};
        const size_t used = static_cast<size_t>(length_ % kBlock);
        const size_t zeros = (used < kBlock - 8 ? kBlock - 8 : 2 * kBlock - 8) - used;
        for (size_t i = 0; i < 8; ++i) {
            tail[zeros + i] = static_cast<unsigned char>(bits >> (8 * i));
        }
        Update(tail, zeros + 8);
        for (size_t i = 0; i < digest.size(); ++i) {
            digest[i] = static_cast<unsigned char>(state_[i / 4] >> (8 * (i % 4)));
        }
        Restart();
        return true;
    }

private:
    static constexpr size_t kBlock = 64;

    void Restart() {
        state_ = Md5Rounds::kInitialState;
        length_ = 0;
    }

    Md5BlockFunction blocks_;
    std::array<uint32_t, 4> state_{};
    std::array<unsigned char, kBlock> pending_{};  // the start of an unfinished block
    uint64_t length_ = 0;                          // bytes fed since the start
};

}  // namespace

std::unique_ptr<Md5Engine> MakeBlockMd5(Md5BlockFunction blocks) {
    return std::make_unique<BlockMd5>(blocks);
}

}  // namespace Utils
