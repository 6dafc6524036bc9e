/*
 * Prepares a sandboxed machine for installation-flow tests and offers helpers the tests call on
 * it. SetUp layers onto FreshMachine: it sets the faked free disk space and the shell-open log
 * through environment variables, then builds a package larger than the downloader's minimum,
 * serves it from a local PackageServer and points the installer settings at that server. Flows
 * made by MakeFlow read time from the fixture's clockMs and send their real pipeline events into
 * realEvents, which WaitForRealRuns polls. TearDown stops the server before the base fixture is
 * torn down.
 */
#include "FlowMachine.h"

#include <curl/curl.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "app/settings/InstallerSettings.h"
#include "app/settings/RegistryHelpers.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace quibex::test {

namespace {

// Equals 1024 × 1024; the loop in SetUp grows the package until it is strictly larger than this.
constexpr size_t kLeastPackageBytes = 1048576;

// The transfer library is set up once per process, as the entry point does.
const bool kCurlReady = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;

}  // namespace

// The order matters: the base fixture first, then the environment, then the server, and the
// settings last, because DownloadUrl needs the running server's product URL.
void FlowMachine::SetUp() {
    FreshMachine::SetUp();
    ASSERT_TRUE(kCurlReady);
    // 10737418240 is 10 × 1073741824 bytes, well above the 1 GiB the refusal tests probe.
    setEnv("QUIBEX_DISK_FREE", "10737418240");
    shellLog_ = sysroot() / "shell-open.log";
    setEnv("QUIBEX_SHELL_OPEN_LOG", shellLog_.string());
    auto root = sysroot() / "server";
    // Above the downloader's 1 MiB floor, so the package is fetched at once
    // rather than refused and retried until the budget ends.
    std::string package;
    // Uses `<=`, so the loop ends only once the package is strictly larger than the floor.
    while (package.size() <= kLeastPackageBytes) {
        package += "this package holds no program\n";
    }
    writeFile(root / "NotAProgram.exe", package);
    server_ = std::make_unique<tools::PackageServer>(root);
    server_->addProduct("355", "NotAProgram.exe");
    server_->start();
    InstallerSettings& settings = InstallerSettings::Instance();
    settings.DownloadUrl =
        platform::MultiByteToWide(server_->productUrl("355"), platform::kCodePageUtf8);
    // IsCheckNet is off, so a click on install starts a run without a connectivity check; tests
    // that exercise the check turn it back on. The 0.7 download scale is the split that the
    // progress tests' expected percents are based on.
    settings.DownloadType = 1;
    settings.DownloadScale = 0.7;
    settings.IsCheckNet = false;
    settings.InsNew = false;
    settings.IsEnableAppAnalytics = false;
}

void FlowMachine::TearDown() {
    server_->stop();
    FreshMachine::TearDown();
}

std::unique_ptr<InstallFlow> FlowMachine::MakeFlow(bool reportsWizardViews,
                                                   LanguageTextLookup languageText) {
    FlowOptions options;
    options.reportsWizardViews = reportsWizardViews;
    options.languageText = std::move(languageText);
    // Captures `this` rather than a copy, so a test that changes clockMs after MakeFlow changes
    // what the flow reads next.
    options.clockMs = [this] { return clockMs; };
    // The flow's own pipeline reports go to realEvents. Tests then feed the flow, through the
    // wizard driver, only the events they choose.
    return std::make_unique<InstallFlow>(realEvents.callback(), options);
}

void FlowMachine::RecordEarlierInstallation() {
    std::filesystem::create_directories(*platform::ToHostPath(kEarlierFolder));
    // Only the folder and the InstallPath value are written, so the earlier installation has no
    // uninstaller.
    ASSERT_TRUE(Utils::RegWriteString(L"InstallPath", kEarlierFolder));
}

// Counts one product start per line of the shell-open log. If the log was never written, the
// stream fails to open and the count is 0.
int FlowMachine::ProductStartsLogged() const {
    std::ifstream log(shellLog_);
    int lines = 0;
    std::string line;
    while (std::getline(log, line)) {
        ++lines;
    }
    return lines;
}

// The two counted codes are cumulative over every flow the fixture made, so callers pass running
// totals (the tests' `++runs`). The loop polls every 20 ms for up to 60 s.
bool FlowMachine::WaitForRealRuns(size_t runs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (realEvents.count(2004) + realEvents.count(1004) < runs) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void FlowMachine::PlaceFile(const std::wstring& windowsPath) {
    // The file's content is the single character "x"; tests use it only for its presence.
    writeFile(*platform::ToHostPath(windowsPath), "x");
}

}  // namespace quibex::test
