/*
 * Reduces stored collector records to one short line each for task, click and view events, reading
 * the event name and the properties object from each record's leniently parsed text. The optional
 * callback sees every record after its line, if any, has been added.
 */
#include "CollectorReports.h"

#include "Json.h"

namespace quibex::test {

std::vector<std::string> ReportLines(const std::vector<collector::StoredRecord>& records,
                                     const EachReportedRecord& eachRecord) {
    std::vector<std::string> reports;
    for (const auto& stored : records) {
        // Text that is not JSON parses to a null value, so its event reads as an empty string and
        // it makes no line.
        const Json::Value record = ParseLenientJson(stored.text);
        const std::string event = record["event"].asString();
        const Json::Value& p = record["properties"];
        if (event == "KtEventTask") {
            reports.push_back("task:" + p["kt_task_name"].asString());
        } else if (event == "KtEventClick") {
            reports.push_back("click:" + p["kt_name"].asString());
        } else if (event == "KtEventView") {
            reports.push_back("view:" + p["kt_name"].asString());
        }
        if (eachRecord) {
            eachRecord(event, p);
        }
    }
    return reports;
}

}  // namespace quibex::test
