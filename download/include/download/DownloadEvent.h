#pragma once
// The download event callback shared by every downloader and the orchestrator:
// (code, value, text). The text is valid only during the call; receivers copy
// what they keep. Events are delivered synchronously on the thread that
// produces them.

#include <functional>

inline constexpr int DL_CODE_START = 1001;     // a run begins; value 1.0
inline constexpr int DL_CODE_PROGRESS = 1002;  // fraction done, 0..1
inline constexpr int DL_CODE_SUCCESS = 1003;   // package complete; text = transfer method
inline constexpr int DL_CODE_FAIL = 1004;      // given up; value = last error code
inline constexpr int DL_CODE_RETRY = 1005;     // asks the receiver to start the downloader again
inline constexpr int DL_CODE_REASON = 1006;    // a reason worth reporting; text = reason

// A value of DL_CODE_FAIL besides the transfer's own error codes: the drive
// of the package has less free space than the package's announced length.
inline constexpr int kNoRoomForPackage = -995;

using DownloadEventCallback = std::function<void(int code, double value, const wchar_t* text)>;
