#pragma once
// The world of a download test: a fresh machine, a package server on
// loopback serving a folder of packages, the diagnostic log in a file, and
// the transfer client's failure reports collected.

#include <curl/curl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FreshMachine.h"
#include "package_server/PackageServer.h"

namespace quibex::test {

struct TaskReport {
    std::wstring name;
    std::wstring reason;
    float elapsed = 0.0f;
    std::wstring abGroup;
};

class DownloadWorld : public FreshMachine {
protected:
    static constexpr const char* kProductId = "355";
    static constexpr const char* kPackageName = "Quibex_setup.exe";

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    quibex::tools::PackageServer& server() { return *server_; }
    // Between the rows of a table: no faults, no requests, no reports, no log,
    // no package or part file.
    void freshRound();
    // Writes a package of `size` bytes as the product's file; returns its bytes.
    std::string addPackage(size_t size, const std::string& name = kPackageName);
    // Adds a fault rule in the package server's text form.
    void addFault(const std::string& rule);

    // The package path the downloaders write: C:\Quibex\__Package_Quibex.exe
    // (its folder exists, as the orchestrator creates it on the start event).
    std::wstring packagePath() const { return L"C:\\Quibex\\__Package_Quibex.exe"; }
    std::filesystem::path packageHostPath() const;
    std::wstring productUrl() const;

    // Lines of the diagnostic log that contain `text`.
    std::vector<std::string> logLines(const std::string& text) const;
    // GET requests the server saw for the package file, in order, by Range header.
    std::vector<std::string> packageGets() const;
    // HEAD requests for the package file (a product redirect not counted).
    size_t packageHeads() const;

    // Failure reports of the transfer client so far.
    static std::vector<TaskReport> reports();

private:
    std::filesystem::path logFile_;
    std::unique_ptr<quibex::tools::PackageServer> server_;
};

std::wstring Widen(const std::string& ascii);

}  // namespace quibex::test
