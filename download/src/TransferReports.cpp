/*
 * Keeps one process-wide report callback in an atomic, so any thread can set it or read it without
 * a lock.
 */
#include "download/TransferReports.h"

#include <atomic>

namespace {
std::atomic<TaskReportFunction> g_taskReport{nullptr};
}

void SetTaskReportFunction(TaskReportFunction report) {
    g_taskReport.store(report);
}

TaskReportFunction GetTaskReportFunction() {
    return g_taskReport.load();
}
