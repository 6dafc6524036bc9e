#pragma once
// A fresh machine with a running collector and a storage folder on drive C:,
// the world the analytics library lives in. The library's instance is
// released after every case.

#include <json/json.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Collector.h"
#include "FreshMachine.h"
#include "analytics/sdk/Sdk.h"

namespace quibex::test {

// The storage folder as the tracker names it, and where it lies on the host.
inline constexpr char kStorageFolder[] = "C:\\Users\\test\\AppData\\Local\\KTLocal\\Quibex\\";
// A port nothing listens on: connections are refused at once.
inline constexpr char kUnreachableUrl[] = "http://127.0.0.1:9/sa?project=pc";

class AnalyticsWorld : public FreshMachine {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path storageHostPath() const;
    std::filesystem::path debugOutputFile() const { return sysroot() / "debug-output.txt"; }
    // Lines the library sent to the debugger output so far.
    std::vector<std::string> debugLines() const;

    // Creates the library's instance with the collector of this world.
    void initSdk(const std::string& distinctId = "device-1", bool isLoginId = false,
                 const std::string& dataFile = kStorageFolder);
    std::vector<std::string> queued() const;

    collector::Collector& collector() { return *collector_; }

private:
    std::unique_ptr<collector::Collector> collector_;
};

// Parses one record's text; fails the test when it is not a JSON object.
Json::Value ParseRecord(const std::string& text);
// The keys of the outermost object, in the order they are written.
std::vector<std::string> TopLevelKeys(const std::string& objectText);
// Standard error written while `action` runs.
template <typename Action>
std::string StderrOf(Action action) {
    ::testing::internal::CaptureStderr();
    action();
    return ::testing::internal::GetCapturedStderr();
}
// "data_list" decoded back to the batch text: URL-decoding, Base64, gunzip.
std::string DecodeUploadBody(const std::string& body);
std::vector<std::string> Lines(const std::string& text);

}  // namespace quibex::test
