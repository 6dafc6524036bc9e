// The child installer's status output, read in arbitrary chunks: the events
// up to the first verdict are those of the output read in full reads of the
// pipe.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzMachine.h"
#include "StatusFeed.h"
#include "install/CInstaller.h"
#include "install/StatusLines.h"

using namespace quibex::fuzz;

namespace {

constexpr const char* kTarget = "installer_status";

CInstaller MakeInstaller(std::vector<std::wstring>* events) {
    return CInstaller(
        [events](int code, double value, const wchar_t* text) {
            events->push_back(EventLine(code, value, text));
        },
        L"\"C:\\fuzz\\Quibex_setup.exe\"", L"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzMachine::Instance();
    FuzzInput input(data, size);
    std::string sizeBytes(input.Until('\x01'));
    std::string_view output = input.Rest();

    FuzzInput chunked(reinterpret_cast<const uint8_t*>(sizeBytes.data()), sizeBytes.size());
    StatusRun pieces = FeedStatus<CInstaller>(MakeInstaller, output, chunked);
    std::string full(StatusChunks::kReadBytes * 2, '\xff');
    FuzzInput whole(reinterpret_cast<const uint8_t*>(full.data()), full.size());
    StatusRun fullReads = FeedStatus<CInstaller>(MakeInstaller, output, whole);

    if (FeedsMustAgree(output)) {
        const std::vector<int> verdicts = {IST_CODE_SUCCESS, IST_CODE_FAIL};
        // Lines after the first verdict may or may not be read (the run stops
        // after the read that decided it); the first verdict is what counts.
        QUIBEX_FUZZ_CHECK(
            kTarget,
            (pieces.decision == kStatusUndecided) == (fullReads.decision == kStatusUndecided),
            "whether the run is decided depends on how the output was read");
        QUIBEX_FUZZ_CHECK(
            kTarget,
            UpToVerdict(pieces.events, verdicts) == UpToVerdict(fullReads.events, verdicts),
            "the events depend on how the output was read");
    }
    for (const std::wstring& event : pieces.events) {
        QUIBEX_FUZZ_CHECK(kTarget, event.size() < 32 + StatusLines::kMaxTextChars,
                          "a text value beyond the read buffer was delivered");
    }
    return 0;
}
