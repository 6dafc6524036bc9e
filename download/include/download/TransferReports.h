#pragma once
// Where the transfer client sends its failure reports: the installer's
// analytics task report (name, reason, elapsed seconds, extra properties).
// The entry point installs it at start-up, before any download begins;
// without one the reports go nowhere.

#include <map>
#include <string>

using TaskReportFunction = void (*)(const std::wstring& name, const std::wstring& reason,
                                    float elapsed, std::map<std::wstring, std::wstring> extra);

void SetTaskReportFunction(TaskReportFunction report);
TaskReportFunction GetTaskReportFunction();
