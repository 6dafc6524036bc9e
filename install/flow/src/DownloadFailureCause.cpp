/*
 * Sorts a failed download into a cause and turns that cause into the text of the network prompt.
 * ClassifyDownloadFailure weighs the failure value, whether the package digest was refuted in this
 * run, the folder probed at the failure, and the last transfer's HTTP status and code. The rules
 * are tried in a fixed order and the first match wins, so the order decides between causes that
 * overlap. DownloadFailureText gives each cause its language-table text or the built-in one;
 * Unknown gives no text, and the server-refused text is formatted with the HTTP status.
 */
#include "flow/DownloadFailureCause.h"

#include <curl/curl.h>

#include <cstdint>

#include "download/DownloadEvent.h"
#include "flow/ProgressText.h"
#include "platform/UrlDownload.h"
#include "utils/WideFormat.h"

namespace quibex {

namespace {

// Failure values that say the package's file could not be made or opened:
// the single-stream part file, and a multi-part range's part file.
constexpr int64_t kPartFileUnavailable = -996;
constexpr int64_t kRangePartFileUnavailable = -2;
// Below this, a write error means the drive is full.
constexpr double kNearlyFullGiB = 1.0 / 1024.0;
// Any status from 400 up, client or server error, counts as a refusal.
constexpr long kFirstRefusingStatus = 400;

// True for libcurl's proxy or host resolution failures, its connect failure, and the platform's
// cannot-connect value.
bool IsNoConnection(int64_t code) {
    return code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_RESOLVE_HOST ||
           code == CURLE_COULDNT_CONNECT || code == platform::kInetECannotConnect;
}

}  // namespace

DownloadFailureCause ClassifyDownloadFailure(const DownloadFailureEvidence& evidence) {
    const auto value = static_cast<int64_t>(evidence.failureValue);
    // Checked first, but only for a failure value of 0: a run whose digest was refuted and which
    // then failed with a nonzero value falls to the rules below.
    if (evidence.digestRefutedInRun && value == 0) {
        return DownloadFailureCause::PackageCheckFailedTwice;
    }
    const std::optional<PackageFolderFacts>& folder = evidence.folder;
    // A plain write error only means a full drive when the probed folder had under 1/1024 GiB
    // free; with no folder facts it falls through to the later rules.
    if (value == kNoRoomForPackage || value == platform::kEDiskFull ||
        (value == CURLE_WRITE_ERROR && folder && folder->freeGiB < kNearlyFullGiB)) {
        return DownloadFailureCause::DriveFull;
    }
    // Tried after the drive rule, so a folder that is both full and not writable reports
    // DriveFull.
    if ((folder && !folder->writable) || value == kPartFileUnavailable ||
        value == kRangePartFileUnavailable) {
        return DownloadFailureCause::FolderNotWritable;
    }
    // Tried before the connection codes: a 404 whose transfer code is CURLE_COULDNT_CONNECT gives
    // ServerRefused.
    if (evidence.transfer.httpStatus >= kFirstRefusingStatus) {
        return DownloadFailureCause::ServerRefused;
    }
    // Either the failure value or the transfer's own code can show the lost connection.
    if (IsNoConnection(value) || IsNoConnection(evidence.transfer.transferCode)) {
        return DownloadFailureCause::NoConnection;
    }
    return DownloadFailureCause::Unknown;
}

std::wstring DownloadFailureText(DownloadFailureCause cause, long httpStatus,
                                 const LanguageTextLookup& languageText) {
    auto text = [&languageText](int id, const wchar_t* builtIn) {
        return LanguageTextOr(languageText, id, builtIn);
    };
    switch (cause) {
        case DownloadFailureCause::Unknown:
            // No text: the caller's prompt then carries an empty message.
            return {};
        case DownloadFailureCause::PackageCheckFailedTwice:
            return text(kPackageCheckFailedTextId, kPackageCheckFailedText);
        case DownloadFailureCause::DriveFull:
            return text(kDriveFullTextId, kDriveFullText);
        case DownloadFailureCause::FolderNotWritable:
            return text(kFolderNotWritableTextId, kFolderNotWritableText);
        case DownloadFailureCause::NoConnection:
            return text(kNoConnectionTextId, kNoConnectionText);
        case DownloadFailureCause::ServerRefused:
            break;
    }
    // A translated format must pass the same check as a progress label, exactly one integer
    // conversion, since it is handed the status as its only argument.
    std::wstring format = text(kServerRefusedTextId, kServerRefusedText);
    if (!IsUsableProgressFormat(format)) {
        format = kServerRefusedText;  // it would read arguments that are not there
    }
    // If formatting fails, the built-in format string itself is returned unformatted.
    return Utils::FormatWide(format, {static_cast<int>(httpStatus)})
        .value_or(std::wstring(kServerRefusedText));
}

}  // namespace quibex
