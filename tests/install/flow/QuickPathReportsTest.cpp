// The wizard's analytics reports through the installation flow, against a
// real collector: the quick path downloads and installs the real sample
// package, and the reports arrive in the order the user lived them.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Collector.h"
#include "CollectorReports.h"
#include "FlowMachine.h"
#include "ProcessRunner.h"
#include "WizardDriver.h"
#include "analytics/installer/InstallerAnalytics.h"
#include "analytics/tracker/UsageTracker.h"
#include "app/settings/InstallerSettings.h"
#include "install/InstallEvents.h"
#include "package_server/PackageServer.h"
#include "platform/Text.h"

namespace quibex::test {
namespace {

// Adds a local collector for the analytics reports and a second package server that serves the
// real sample installer under the same product id. The base fixture's server keeps running, but
// the tests here do not use it.
class QuickPathReports : public FlowMachine {
protected:
    void SetUp() override {
        FlowMachine::SetUp();
        ASSERT_GT(collector_.Start(), 0);
        setEnv("QUIBEX_COLLECTOR_URL", collector_.UploadUrl());
        // The base SetUp turns analytics off; this fixture turns it back on after the collector
        // URL is set.
        InstallerSettings::Instance().IsEnableAppAnalytics = true;
        auto root = sysroot() / "sample-server";
        std::filesystem::create_directories(root);
        std::filesystem::copy_file(BuiltProgram("tools/sample-package/QuibexSetup.exe"),
                                   root / "QuibexSetup.exe");
        sample_ = std::make_unique<tools::PackageServer>(root);
        sample_->addProduct("355", "QuibexSetup.exe");
        sample_->start();
    }
    void TearDown() override {
        // The tracker is reset first, then the servers and collector stop, and the base fixture
        // tears down last.
        kelto::usage::ResetTracker();
        sample_->stop();
        collector_.Stop();
        FlowMachine::TearDown();
    }

    // Repoints DownloadUrl from the base package to the sample one; the test calls it before
    // building its flow.
    void UseSamplePackage() {
        InstallerSettings::Instance().DownloadUrl =
            platform::MultiByteToWide(sample_->productUrl("355"), platform::kCodePageUtf8);
    }

    // "task:<name>", "click:<name>", "view:<name>" of the received events, in order.
    std::vector<std::string> Reports() const {
        // Every received record must carry `ktc_ab` equal to "IN", which is checked per event
        // while the lines are built.
        return ReportLines(collector_.Records(),
                           [](const std::string& event, const Json::Value& p) {
                               EXPECT_EQ(p["ktc_ab"].asString(), "IN") << event;
                           });
    }

    collector::Collector collector_;
    std::unique_ptr<tools::PackageServer> sample_;
};

TEST_F(QuickPathReports, ASuccessfulQuickInstallationReportsInTheOrderItHappened) {
    UseSamplePackage();
    StartTracker();
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    wizard.ClickInstall();
    ASSERT_EQ(wizard.view.page, kProgressPage);
    // The run is real. The flow never sees its events, so once the listed codes have arrived they
    // are replayed into the wizard in their recorded order.
    ASSERT_TRUE(realEvents.waitFor({IST_CODE_SUCCESS, IST_CODE_FAIL, 1004}));
    for (const RecordedEvent& event : realEvents.events()) {
        wizard.Event(event.code, event.value, event.text);
    }
    EXPECT_EQ(flow->verdict(), RunVerdict::Installed);
    EXPECT_EQ(wizard.view.page, kFinishedPage);
    EXPECT_EQ(wizard.view.percent, 100);
    EXPECT_EQ(wizard.view.finishes, 1);
    // Each product start the flow asked for must appear once in the shell-open log.
    EXPECT_EQ(ProductStartsLogged(), wizard.view.productStarts);
    flow->ReportButtonClick(L"openProduceBtn");
    // The flow is destroyed before the tracker stops. The expected list includes the final click
    // report made just before.
    flow.reset();
    StopTracker();
    EXPECT_EQ(Reports(),
              (std::vector<std::string>{"click:立即安装", "view:安装中", "task:下载器启动",
                                        "task:开始下载大包", "task:大包下载完毕", "task:安装成功",
                                        "click:立即体验"}));
}

TEST_F(QuickPathReports, EachWizardButtonReportsItsOwnClick) {
    StartTracker();
    auto flow = MakeFlow();
    // Seven controls are clicked, but the expected list holds four clicks, so three of them add no
    // report. The two task reports come from the launcher message and the pipeline event that
    // follow.
    for (const wchar_t* control : {L"customeBtn", L"backBtn", L"customeInstallBtn", L"chDirBtn",
                                   L"defaultInstallBtn", L"openProduceBtn", L"closebtn"}) {
        flow->ReportButtonClick(control);
    }
    flow->OnLauncherMessage();
    static_cast<void>(flow->OnPipelineEvent(1001, 1.0, L""));
    flow.reset();
    StopTracker();
    EXPECT_EQ(Reports(), (std::vector<std::string>{"click:自定义安装", "click:自定义安装_立即安装",
                                                   "click:立即安装", "click:立即体验",
                                                   "task:下载器启动", "task:开始下载大包"}));
}

}  // namespace
}  // namespace quibex::test
