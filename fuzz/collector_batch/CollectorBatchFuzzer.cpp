// The collector's batch decoder: any upload body is decoded or refused with
// a reason, and a batch encoded the way the installer uploads it decodes to
// the same text.

#include <cstdint>
#include <string>

#include "BatchDecoder.h"
#include "FuzzInput.h"
#include "analytics/sdk/EncodeBody.h"

using namespace quibex::fuzz;
using quibex::collector::DecodeBatchBody;
using quibex::collector::DecodedBatch;

namespace {

constexpr const char* kTarget = "collector_batch";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    DecodedBatch any = DecodeBatchBody(bytes);
    QUIBEX_FUZZ_CHECK(kTarget, any.ok || !any.error.empty(), "a body was refused without a reason");

    auto [encoded, body] = usage_analytics::EncodeBody(bytes);
    QUIBEX_FUZZ_CHECK(kTarget, encoded, "a batch could not be encoded");
    DecodedBatch batch = DecodeBatchBody(body);
    QUIBEX_FUZZ_CHECK(kTarget, batch.ok, "an encoded batch was refused: " + batch.error);
    QUIBEX_FUZZ_CHECK(kTarget, batch.json == bytes, "a batch decodes to other text");
    QUIBEX_FUZZ_CHECK(kTarget, batch.gzipFlag, "the gzip flag was lost");

    const std::string plainBody =
        "data_list=" + usage_analytics::UrlEncode(usage_analytics::Base64Encode(bytes));
    DecodedBatch plain = DecodeBatchBody(plainBody);
    if (bytes.substr(0, 2) != "\x1f\x8b") {
        QUIBEX_FUZZ_CHECK(kTarget, plain.ok && plain.json == bytes,
                          "a batch sent without gzip decodes to other text");
    }
    return 0;
}
