#pragma once
// The installer's usage reports: the tracker is started from the Installer
// settings at start-up and released at exit, and every report is a task,
// click, view or crash event tagged with its A/B group. All functions do
// nothing while IsEnableAppAnalytics is false; the reports also do nothing
// before StartTracker. Reports may come from any thread; StartTracker and
// StopTracker run on the main thread.

#include <map>
#include <string>

#include "analytics/tracker/TrackerInitParams.h"

// Extra properties of one report; only "AB" (the A/B group) is read.
using ExtraProperties = std::map<std::wstring, std::wstring>;

inline constexpr const wchar_t* kAbPropertyKey = L"AB";
inline constexpr const wchar_t* kInstallerAbGroup = L"IN";

// Builds the tracker parameters from the Installer settings and starts the
// tracker on a thread of its own; reports wait until it has started.
// Start-up calls it once, after the single-instance check. With
// `heldForTheWindow` that thread waits for LetTrackerStart (or the first
// report, or two seconds), so its disk writes come after the first frame.
void StartTracker(bool heldForTheWindow = false);
// Lets a start held for the window go on.
void LetTrackerStart();
// Waits for the start to end, then, when analytics is on, the final flush
// and identity save. Called once after the main loop ended, whether analytics
// is on or not.
void StopTracker();

// A task with result Success and the elapsed seconds; the reason only when not empty.
void ReportTask(const std::wstring& name, const std::wstring& reason, float elapsed,
                ExtraProperties extra);
// A task the user broke off: result Cancelled, otherwise as ReportTask.
void ReportCancelledTask(const std::wstring& name, const std::wstring& reason, float elapsed,
                         ExtraProperties extra);
// A click on a button ("Button" type).
void ReportClick(const std::wstring& name, ExtraProperties extra);
// The installing page ("安装中").
void ReportView(ExtraProperties extra);
// The crash event, reason "崩溃".
void ReportCrash();

// The parameters StartTracker gives the tracker, from the Installer settings.
kelto::usage::TrackerInitParams TrackerParamsFromSettings();
