/*
 * Builds the shared world for each download test on top of FreshMachine. SetUp starts a loopback
 * package server over sysroot/server with one product, points the debug log at a file through
 * QUIBEX_DEBUG_OUTPUT, and registers CollectReport so the transfer client's failure reports land
 * in a process-wide list. SetUp must run before any accessor, since server_ only exists from then
 * on. freshRound resets faults, the request log, reports, the log file and the package folder
 * between table rows. The query helpers read the server's request log and the log file after a
 * run.
 */
#include "DownloadWorld.h"

#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "PackageFiles.h"
#include "download/TransferReports.h"
#include "package_server/Fault.h"

namespace quibex::test {

namespace {

// Guards g_reports, because CollectReport can be called from a download thread while the test
// thread reads or clears the list.
std::mutex g_reportsMutex;
std::vector<TaskReport> g_reports;

// extra arrives as a copy, so operator[] may insert into it freely; a report without an "AB" entry
// gets an empty abGroup.
void CollectReport(const std::wstring& name, const std::wstring& reason, float elapsed,
                   std::map<std::wstring, std::wstring> extra) {
    std::lock_guard<std::mutex> lock(g_reportsMutex);
    g_reports.push_back({name, reason, elapsed, extra[L"AB"]});
}

}  // namespace

// Converts byte by byte, one wchar_t per char, so it gives the right text only for ASCII input
// such as the server's URLs.
std::wstring Widen(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

void DownloadWorld::SetUpTestSuite() {
    // Runs once per suite, before any downloader in the suite uses libcurl.
    curl_global_init(CURL_GLOBAL_ALL);
}

void DownloadWorld::SetUp() {
    FreshMachine::SetUp();
    // The log path is chosen before the variable is exported, so every download in this test
    // writes where logLines reads.
    logFile_ = sysroot() / "debug-output.log";
    setEnv("QUIBEX_DEBUG_OUTPUT", logFile_.string());
    // The downloaders' target folder C:\Quibex must exist; freshRound also iterates it and would
    // fail on a missing folder.
    std::filesystem::create_directories(driveC() / "Quibex");
    std::filesystem::create_directories(sysroot() / "server");
    {
        std::lock_guard<std::mutex> lock(g_reportsMutex);
        g_reports.clear();
    }
    // Registered after the list is cleared, so only this test's reports are collected.
    SetTaskReportFunction(&CollectReport);
    server_ = std::make_unique<quibex::tools::PackageServer>(sysroot() / "server");
    server_->addProduct(kProductId, kPackageName);
    server_->start();
}

void DownloadWorld::TearDown() {
    // The server goes first, while the folder it serves is still there, and before the report
    // function is unregistered.
    server_.reset();
    SetTaskReportFunction(nullptr);
    FreshMachine::TearDown();
}

void DownloadWorld::freshRound() {
    server_->clearFaults();
    server_->clearRequests();
    {
        std::lock_guard<std::mutex> lock(g_reportsMutex);
        g_reports.clear();
    }
    // Removing a missing file only returns false, so the first round with no log file is fine.
    std::filesystem::remove(logFile_);
    // Empties C:\Quibex (package, part and temporary files) entry by entry, but keeps the folder
    // itself.
    for (const auto& entry : std::filesystem::directory_iterator(packageHostPath().parent_path())) {
        std::filesystem::remove(entry.path());
    }
}

std::string DownloadWorld::addPackage(size_t size, const std::string& name) {
    // Writes into the folder the server serves, so the product URL delivers these bytes; the
    // caller compares against the returned copy.
    return WritePackage(sysroot() / "server" / name, size);
}

void DownloadWorld::addFault(const std::string& rule) {
    std::string error;
    std::optional<quibex::tools::FaultRule> parsed = quibex::tools::ParseFaultRule(rule, &error);
    if (!parsed) {
        throw std::invalid_argument("bad fault rule " + rule + ": " + error);
    }
    server_->addFault(*parsed);
}

std::filesystem::path DownloadWorld::packageHostPath() const {
    return driveC() / "Quibex" / "__Package_Quibex.exe";
}

std::wstring DownloadWorld::productUrl() const {
    return Widen(server_->productUrl(kProductId));
}

std::vector<std::string> DownloadWorld::logLines(const std::string& text) const {
    std::vector<std::string> lines;
    std::ifstream in(logFile_);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(text) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<std::string> DownloadWorld::packageGets() const {
    std::vector<std::string> ranges;
    for (const auto& request : server_->requests()) {
        // rfind(prefix, 0) != 0 means the path does not start with "/software/", so product-URL
        // requests are left out and only package fetches count.
        if (request.method == "GET" && request.path.rfind("/software/", 0) != 0) {
            ranges.push_back(request.range);
        }
    }
    return ranges;
}

size_t DownloadWorld::packageHeads() const {
    size_t heads = 0;
    for (const auto& request : server_->requests()) {
        heads += request.method == "HEAD" && request.path.rfind("/software/", 0) != 0 ? 1 : 0;
    }
    return heads;
}

std::vector<TaskReport> DownloadWorld::reports() {
    std::lock_guard<std::mutex> lock(g_reportsMutex);
    // Returns a copy taken under the lock, so callers never iterate the list while a download
    // thread appends to it.
    return g_reports;
}

}  // namespace quibex::test
