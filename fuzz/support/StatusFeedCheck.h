#pragma once
// The check both status fuzzers make, for the installer's or the
// uninstaller's parser: the input is read sizes, a \x01, then the child's
// output. Read in those pieces or in full reads of the pipe, the output must
// give the same verdict and the same events up to the first verdict, and no
// event may carry a text longer than the read buffer allows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "FuzzMachine.h"
#include "StatusFeed.h"
#include "install/InstallEvents.h"
#include "install/StatusChunks.h"
#include "install/StatusLines.h"

namespace quibex::fuzz {

// `verdicts` are the parser's event codes that decide a run; `arguments`
// follow the event callback in the parser's constructor.
template <typename Parser, typename... Arguments>
void CheckStatusFeeds(const char* target, const std::vector<int>& verdicts, const uint8_t* data,
                      size_t size, const Arguments&... arguments) {
    auto make = [&arguments...](std::vector<std::wstring>* events) {
        return Parser(
            [events](int code, double value, const wchar_t* text) {
                events->push_back(EventLine(code, value, text));
            },
            arguments...);
    };
    FuzzMachine::Instance();
    FuzzInput input(data, size);
    std::string sizeBytes(input.Until('\x01'));
    std::string_view output = input.Rest();

    FuzzInput chunked(reinterpret_cast<const uint8_t*>(sizeBytes.data()), sizeBytes.size());
    StatusRun pieces = FeedStatus<Parser>(make, output, chunked);
    std::string full(StatusChunks::kReadBytes * 2, '\xff');
    FuzzInput whole(reinterpret_cast<const uint8_t*>(full.data()), full.size());
    StatusRun fullReads = FeedStatus<Parser>(make, output, whole);

    if (FeedsMustAgree(output)) {
        // Lines after the first verdict may or may not be read (the run stops
        // after the read that decided it); the first verdict is what counts.
        QUIBEX_FUZZ_CHECK(
            target,
            (pieces.decision == kStatusUndecided) == (fullReads.decision == kStatusUndecided),
            "whether the run is decided depends on how the output was read");
        QUIBEX_FUZZ_CHECK(
            target, UpToVerdict(pieces.events, verdicts) == UpToVerdict(fullReads.events, verdicts),
            "the events depend on how the output was read");
    }
    for (const std::wstring& event : pieces.events) {
        QUIBEX_FUZZ_CHECK(target, event.size() < 32 + StatusLines::kMaxTextChars,
                          "a text value beyond the read buffer was delivered");
    }
}

}  // namespace quibex::fuzz
