#pragma once
// Event codes of the child installer and of an earlier installation's
// uninstaller. They travel through the same DownloadEventCallback as the
// download events (download/DownloadEvent.h).

inline constexpr int IST_CODE_START = 2001;     // the child installer is about to start
inline constexpr int IST_CODE_PROGRESS = 2002;  // progress the child reported, 0..1
inline constexpr int IST_CODE_SUCCESS = 2003;   // installation finished
inline constexpr int IST_CODE_FAIL = 2004;      // installation failed

// Facts the child installer reports (text or value as noted).
inline constexpr int IST_CODE_INST_PATH = 3000;               // installation folder
inline constexpr int IST_CODE_EXE_PATH = 3001;                // product executable
inline constexpr int IST_CODE_UNINST_EXE = 3002;              // product uninstaller
inline constexpr int IST_CODE_UNINST_EP = 3003;               // uninstall entry point
inline constexpr int IST_CODE_START_URL = 3004;               // address opened with the product
inline constexpr int IST_CODE_STARTUP_STYLE = 3005;           // 0 never, 1 auto, 2 on request
inline constexpr int IST_CODE_TOP_SHOW_DETENTION = 3007;      // bring-to-front delay, ms
inline constexpr int IST_CODE_FINISH_CLOSE_DETENTION = 3008;  // close delay, ms
inline constexpr int IST_CODE_MESSAGE = 3009;                 // message for the user

inline constexpr int UNIST_CODE_PROGRESS = 5002;  // uninstallation started or progressing
inline constexpr int UNIST_CODE_SUCCESS = 5003;   // earlier installation removed
inline constexpr int UNIST_CODE_FAIL = 5004;      // uninstaller missing or not startable
inline constexpr int UNIST_CODE_ERROR = 5005;     // uninstaller reported a failure

// Results of the status parsers.
inline constexpr int kStatusUndecided = 0;
inline constexpr int kStatusSucceeded = 1;
inline constexpr int kStatusFailed = 1000;
