#pragma once
// Why a download failed, in the user's words: the cause the wizard can tell
// from the failure event, the run's digest reports, the package folder's
// probe and what the failing requests met; and the network prompt's text for
// it. Each text has an id in the skin's language table, which takes over
// when it gives one; otherwise the built-in Chinese text below is shown.

#include <string>

#include "download/TransferFailure.h"
#include "flow/LanguageTexts.h"
#include "install/PackageFolderProbe.h"

namespace quibex {

enum class DownloadFailureCause {
    Unknown,                  // the skin's own text: a poor network
    PackageCheckFailedTwice,  // the digest refuted the package on both runs
    DriveFull,                // no room on the package's drive
    FolderNotWritable,        // the package folder takes no file
    ServerRefused,            // the server answered with an HTTP error status
    NoConnection,             // the server could not be reached
};

struct DownloadFailureEvidence {
    double failureValue = 0.0;                 // the value of DL_CODE_FAIL: the last error code
    bool digestRefutedInRun = false;           // a digest mismatch was reported since DL_CODE_START
    std::optional<PackageFolderFacts> folder;  // none when no package folder was probed
    TransferFailure transfer;
};

[[nodiscard]] DownloadFailureCause ClassifyDownloadFailure(const DownloadFailureEvidence& evidence);

// Language table ids of the cause texts.
inline constexpr int kDriveFullTextId = 121;
inline constexpr int kFolderNotWritableTextId = 122;
inline constexpr int kServerRefusedTextId = 123;  // one integer conversion: the HTTP status
inline constexpr int kNoConnectionTextId = 124;
inline constexpr int kPackageCheckFailedTextId = 125;

inline constexpr wchar_t kDriveFullText[] = L"安装目录所在磁盘已满，请清理磁盘空间后重试";
inline constexpr wchar_t kFolderNotWritableText[] = L"安装目录无法写入，请检查权限或更换目录后重试";
inline constexpr wchar_t kServerRefusedText[] = L"下载服务器拒绝了请求（HTTP %d），请稍后重试";
inline constexpr wchar_t kNoConnectionText[] = L"无法连接到下载服务器，请检查网络连接后重试";
inline constexpr wchar_t kPackageCheckFailedText[] = L"安装包两次校验未通过，请稍后重试";

// The prompt's text for `cause`; empty for Unknown (the skin's text stays).
// A table's server text is used only with exactly one integer conversion.
[[nodiscard]] std::wstring DownloadFailureText(DownloadFailureCause cause, long httpStatus,
                                               const LanguageTextLookup& languageText);

}  // namespace quibex
