#pragma once
// The last-chance crash report. On a fatal signal the crashed thread may hold
// any lock, so it reports nothing itself: it wakes a reporter thread that was
// started beforehand, which sends "崩溃退出" and the crash event and then
// releases the tracker (final flush; what cannot be sent stays in the
// tracker's data file for the next run). The crashed thread waits for it at
// most kCrashReportLimitMs, then the process ends as it would have.

#include <cstdint>

#include "platform/CrashFilter.h"

inline constexpr uint32_t kCrashReportLimitMs = 5000;

// Starts the reporter thread and installs CrashReportFilter as the process's
// crash filter. Start-up calls it once, where it installs the crash filter.
void InstallCrashReporter();
// The crash filter itself: reports (or times out) and returns 0, so the
// crash takes its normal course.
long CrashReportFilter(const platform::CrashInfo* info);
