/*
 * Implements the installer's reports on top of the shared usage tracker. Each report first calls
 * ReportingTracker, which yields null while analytics is off and otherwise waits until the tracker
 * start begun by StartTracker has ended, so records keep the order of the calls. The report then
 * builds its event, attaches the A/B context for its event type and hands both to the tracker.
 * StartTracker, LetTrackerStart and StopTracker pass control to the start functions, and
 * StopTracker always finishes the start before it resets the tracker.
 */
#include "analytics/installer/InstallerAnalytics.h"

#include <memory>

#include "AbContext.h"
#include "AnalyticsSwitch.h"
#include "TrackerStart.h"
#include "analytics/tracker/UsageTracker.h"
#include "analytics/tracker/Utf8Text.h"

namespace {

using kelto::usage::UsageTracker;
using kelto::usage::WideToUtf8;

constexpr const char* kInstallingViewName = "安装中";
constexpr const char* kCrashReason = "崩溃";

// The published tracker when analytics is on, else null.
std::shared_ptr<UsageTracker> ReportingTracker() {
    if (!AnalyticsEnabled()) {
        return nullptr;
    }
    AwaitTrackerStart();
    return kelto::usage::GetTracker();
}

void ReportTaskWithResult(const std::wstring& name, const std::wstring& reason, float elapsed,
                          const ExtraProperties& extra, kelto::usage::KtResult result) {
    const auto tracker = ReportingTracker();
    // With no tracker, the event is dropped before any of it is built.
    if (!tracker) {
        return;
    }
    const auto context = AbContext(extra, kelto::usage::KtEventTypeTask);
    kelto::usage::KtEventTask task;
    task.name = WideToUtf8(name);
    task.reason = WideToUtf8(reason);
    // Elapsed time and result are always filled in on a task event.
    task.elapsed = std::make_shared<float>(elapsed);
    task.result = std::make_shared<kelto::usage::KtResult>(result);
    tracker->trackTask(task, context);
}

}  // namespace

void StartTracker(bool heldForTheWindow) {
    if (!AnalyticsEnabled()) {
        return;
    }
    // The settings are read into parameters here, on the calling thread, before the start thread
    // runs.
    BeginTrackerStart(TrackerParamsFromSettings(), heldForTheWindow);
}

void LetTrackerStart() {
    ReleaseTrackerStart();
}

void StopTracker() {
    // Also when the command line turned analytics off: the start must not
    // outlive the program's end.
    FinishTrackerStart();
    if (!AnalyticsEnabled()) {
        return;
    }
    kelto::usage::ResetTracker();
}

void ReportTask(const std::wstring& name, const std::wstring& reason, float elapsed,
                ExtraProperties extra) {
    ReportTaskWithResult(name, reason, elapsed, extra, kelto::usage::KtResultSuccess);
}

void ReportCancelledTask(const std::wstring& name, const std::wstring& reason, float elapsed,
                         ExtraProperties extra) {
    ReportTaskWithResult(name, reason, elapsed, extra, kelto::usage::KtResultCancelled);
}

void ReportClick(const std::wstring& name, ExtraProperties extra) {
    const auto tracker = ReportingTracker();
    if (!tracker) {
        return;
    }
    const auto context = AbContext(extra, kelto::usage::KtEventTypeClick);
    kelto::usage::KtEventClick click;
    click.name = WideToUtf8(name);
    click.clickType = kelto::usage::ClickTypeButton;
    tracker->trackClick(click, context);
}

void ReportView(ExtraProperties extra) {
    const auto tracker = ReportingTracker();
    if (!tracker) {
        return;
    }
    const auto context = AbContext(extra, kelto::usage::KtEventTypeView);
    kelto::usage::KtEventView view;
    view.name = kInstallingViewName;
    tracker->trackView(view, context);
}

void ReportCrash() {
    const auto tracker = ReportingTracker();
    if (!tracker) {
        return;
    }
    // Unlike the other reports, a crash event carries no A/B context.
    tracker->trackCrash(kCrashReason);
}
