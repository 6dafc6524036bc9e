#pragma once
// The installer's reports as a collector received them, one short line per
// task, click and view event, for tests that compare what the user lived
// with what arrived.
#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

#include "Collector.h"

namespace quibex::test {

// Called with every received record's event name and properties, also those
// that make no line.
using EachReportedRecord =
    std::function<void(const std::string& event, const Json::Value& properties)>;

// "task:<kt_task_name>", "click:<kt_name>", "view:<kt_name>" of the task,
// click and view events, in the order received; other events make no line.
std::vector<std::string> ReportLines(const std::vector<collector::StoredRecord>& records,
                                     const EachReportedRecord& eachRecord = {});

}  // namespace quibex::test
