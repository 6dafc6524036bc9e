// The failure prompt's words: the causes told apart by what the wizard
// knows, and a language table's text taking over the built-in one.

#include <gtest/gtest.h>

#include <map>

#include "download/DownloadEvent.h"
#include "flow/DownloadFailureCause.h"

namespace quibex {
namespace {

// Checks two functions without any process or file access. ClassifyDownloadFailure names a cause
// from a download's evidence, and DownloadFailureText words a cause, using a language table's
// entry when that entry is usable and the built-in text otherwise. The evidence holds a failure
// code, whether the package digest was refuted, optional facts from probing the package folder,
// and a pair of transfer numbers. Writable supplies the facts of a folder the probe could write
// to, with 50.0 as its second value.
PackageFolderFacts Writable() {
    return PackageFolderFacts{true, 50.0};
}

TEST(DownloadFailureCause, IsToldFromTheEvidence) {
    struct Case {
        const char* situation;
        DownloadFailureEvidence evidence;
        DownloadFailureCause cause;
    };
    // Identical codes can lead to different causes. Code 23.0 is DriveFull when the folder's
    // second value is 0.0, but Unknown with 50.0 or with no folder probed at all. A folder the
    // probe cannot write wins over the 22, 503 pair, which after a refuted digest reads as
    // ServerRefused.
    const Case kCases[] = {
        {"digest refuted, then 1004 with 0",
         {0.0, true, Writable(), {}},
         DownloadFailureCause::PackageCheckFailedTwice},
        {"digest refuted, then a failed transfer",
         {22.0, true, Writable(), {22, 503}},
         DownloadFailureCause::ServerRefused},
        {"no room for the announced length",
         {kNoRoomForPackage, false, Writable(), {}},
         DownloadFailureCause::DriveFull},
        {"the system downloader's disk full",
         {-2147024784.0, false, Writable(), {}},
         DownloadFailureCause::DriveFull},
        {"a write error on an empty drive",
         {23.0, false, PackageFolderFacts{true, 0.0}, {23, 0}},
         DownloadFailureCause::DriveFull},
        {"a write error with room left",
         {23.0, false, Writable(), {23, 0}},
         DownloadFailureCause::Unknown},
        {"the probe cannot write",
         {22.0, false, PackageFolderFacts{false, 50.0}, {22, 503}},
         DownloadFailureCause::FolderNotWritable},
        {"no part file", {-996.0, false, Writable(), {}}, DownloadFailureCause::FolderNotWritable},
        {"a range without its part file",
         {-2.0, false, Writable(), {}},
         DownloadFailureCause::FolderNotWritable},
        {"a refusing status",
         {-998.0, false, Writable(), {0, 404}},
         DownloadFailureCause::ServerRefused},
        {"could not connect",
         {-998.0, false, Writable(), {7, 0}},
         DownloadFailureCause::NoConnection},
        {"host not found", {6.0, false, Writable(), {6, 0}}, DownloadFailureCause::NoConnection},
        {"the system downloader cannot connect",
         {-2146697212.0, false, Writable(), {}},
         DownloadFailureCause::NoConnection},
        {"no folder was probed",
         {23.0, false, std::nullopt, {23, 0}},
         DownloadFailureCause::Unknown},
        {"a transfer that keeps breaking",
         {18.0, false, Writable(), {18, 0}},
         DownloadFailureCause::Unknown},
    };
    // Each case names its situation in the failure message, so a mismatch points to its row.
    for (const Case& c : kCases) {
        EXPECT_EQ(ClassifyDownloadFailure(c.evidence), c.cause) << c.situation;
    }
}

TEST(DownloadFailureText, ALanguageTableTakesOverWhereItHasAText) {
    struct Case {
        std::map<int, std::wstring> table;
        DownloadFailureCause cause;
        std::wstring text;
    };
    // A table entry is used only when it exists for the cause's own id, is not empty and carries a
    // conversion that fits the status. With status 500, %d yields 500; %s, an empty entry or an
    // entry under another cause's id falls back to the built-in text. Unknown has no text at all.
    const Case kCases[] = {
        {{}, DownloadFailureCause::Unknown, L""},
        {{}, DownloadFailureCause::ServerRefused, L"下载服务器拒绝了请求（HTTP 500），请稍后重试"},
        {{{kServerRefusedTextId, L"The server refused (HTTP %d)."}},
         DownloadFailureCause::ServerRefused,
         L"The server refused (HTTP 500)."},
        {{{kServerRefusedTextId, L"The server refused (%s)."}},
         DownloadFailureCause::ServerRefused,
         L"下载服务器拒绝了请求（HTTP 500），请稍后重试"},
        {{{kDriveFullTextId, L"The drive is full."}},
         DownloadFailureCause::DriveFull,
         L"The drive is full."},
        {{{kDriveFullTextId, L""}}, DownloadFailureCause::DriveFull, kDriveFullText},
        {{{kNoConnectionTextId, L"No connection."}},
         DownloadFailureCause::FolderNotWritable,
         kFolderNotWritableText},
        {{{kPackageCheckFailedTextId, L"Checked twice."}},
         DownloadFailureCause::PackageCheckFailedTwice,
         L"Checked twice."},
    };
    for (const Case& c : kCases) {
        const std::map<int, std::wstring>& table = c.table;
        // Returns the entry for an id, or nullopt when the table has none. It captures this
        // iteration's table by reference, and that table outlives the call below.
        LanguageTextLookup lookup = [&table](int id) -> std::optional<std::wstring> {
            auto it = table.find(id);
            return it != table.end() ? std::optional<std::wstring>(it->second) : std::nullopt;
        };
        EXPECT_EQ(DownloadFailureText(c.cause, 500, lookup), c.text);
    }
    // An empty LanguageTextLookup counts as no table, even with a status of 0.
    EXPECT_EQ(DownloadFailureText(DownloadFailureCause::NoConnection, 0, {}), kNoConnectionText)
        << "without a table: the built-in text";
}

}  // namespace
}  // namespace quibex
