#pragma once
// Feeds a child's standard output to a status parser (CInstaller or
// CUnInstaller) the way its runner does: reads of at most
// StatusChunks::kReadBytes, each decoded with the parser's code page at that
// moment, stopping after the read whose lines decide the run; the held rest
// is parsed at the end. Events are recorded as text lines.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "install/InstallEvents.h"
#include "install/StatusChunks.h"

namespace quibex::fuzz {

struct StatusRun {
    std::vector<std::wstring> events;
    int decision = kStatusUndecided;
};

inline std::wstring EventLine(int code, double value, const wchar_t* text) {
    return std::to_wstring(code) + L" " + std::to_wstring(value) + L" " + text;
}

// The events up to and including the first that decides the run.
inline std::vector<std::wstring> UpToVerdict(const std::vector<std::wstring>& events,
                                             const std::vector<int>& verdictCodes) {
    std::vector<std::wstring> kept;
    for (const std::wstring& event : events) {
        kept.push_back(event);
        for (int code : verdictCodes) {
            if (event.rfind(std::to_wstring(code) + L" ", 0) == 0) {
                return kept;
            }
        }
    }
    return kept;
}

// `readSizes` gives the size of each read; a read shorter than a full
// buffer ends at a line feed, as a child that writes whole lines gives them.
template <typename Parser, typename MakeParser>
StatusRun FeedStatus(MakeParser make, std::string_view output, FuzzInput& readSizes) {
    StatusRun run;
    Parser parser = make(&run.events);
    StatusChunks chunks;
    size_t at = 0;
    while (at < output.size() && run.decision == kStatusUndecided) {
        size_t size =
            std::min<size_t>(readSizes.Range(1, StatusChunks::kReadBytes), output.size() - at);
        if (size < StatusChunks::kReadBytes && at + size < output.size()) {
            size_t lineEnd = output.substr(at, size).rfind('\n');
            size = lineEnd == std::string_view::npos
                       ? std::min<size_t>(StatusChunks::kReadBytes, output.size() - at)
                       : lineEnd + 1;
        }
        std::wstring text =
            chunks.Take(output.data() + at, static_cast<uint32_t>(size), parser.codePage());
        at += size;
        if (!text.empty()) {
            run.decision = parser.Parse(text.c_str());
        }
    }
    if (run.decision == kStatusUndecided) {
        std::wstring rest = chunks.Rest(parser.codePage());
        if (!rest.empty()) {
            run.decision = parser.Parse(rest.c_str());
        }
    }
    return run;
}

// Whether chunked and whole feeds must agree: no zero byte (a read ends at
// one), no code page change, no line too long to be held back whole.
inline bool FeedsMustAgree(std::string_view output) {
    if (output.find('\0') != std::string_view::npos ||
        output.find("Encode=") != std::string_view::npos) {
        return false;
    }
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        size_t length = (end == std::string_view::npos ? output.size() : end) - start;
        if (length >= 2 * StatusChunks::kReadBytes) {
            return false;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace quibex::fuzz
