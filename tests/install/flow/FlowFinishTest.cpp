// The finish of a successful run: what it records, what it starts, which
// timers it asks for, and that it happens once.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FlowMachine.h"
#include "FlowSteps.h"
#include "WizardDriver.h"
#include "app/settings/RegistryHelpers.h"
#include "install/InstallEvents.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

namespace quibex::test {
namespace {

// Exercises the end of a successful run on flows from the FlowMachine fixture. It covers a second
// success arriving while the product is being started, the bring-to-front and close delays that
// FinishInstall returns, and the set.ini written when the installer starts. It also checks the
// registry values and shell opens the finish produces from facts the package reported. Facts are
// fed as pipeline events before IST_CODE_SUCCESS, and results are read back from the registry, the
// profile file and the fixture's count of product starts.
TEST_F(FlowMachine, ASuccessHandledAgainWhileTheProductStartsFinishesOnce) {
    PlaceFile(kProductExe);
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    // The product start pumps the window's messages; a queued 2003 arrives there.
    wizard.duringProductStart = [&] { wizard.Event(IST_CODE_SUCCESS, 1.0); };
    // The product path and automatic start are reported first, so the success starts the product
    // and the nested success arrives inside that start.
    wizard.Event(kExe.code, 0.0, kExe.text);
    wizard.Event(kAutoStart.code, kAutoStart.value);
    wizard.Event(IST_CODE_SUCCESS, 1.0);
    // The re-entrant success must neither finish a second time nor start the product again.
    EXPECT_EQ(wizard.view.finishes, 1);
    EXPECT_EQ(ProductStartsLogged(), 1);
}

// A value of nullopt means FinishInstall asks for no such timer.
struct DelayCase {
    std::vector<Step> facts;
    std::optional<uint32_t> bringToFront;
    std::optional<uint32_t> close;
};

TEST_F(FlowMachine, FinishTimersFollowThePackagesDelays) {
    // With no facts, the flow asks for the front timer at 3000 and the close timer at 0xFFFFFFFF.
    // A close delay of 0 asks for no close timer, and 5000 is used as given. NaN, -1 and 1e12,
    // which exceeds uint32_t's 4294967295, also give no close timer. A front delay of 0 drops the
    // front timer.
    const DelayCase cases[] = {
        {{}, 3000u, 0xFFFFFFFFu},
        {{{IST_CODE_FINISH_CLOSE_DETENTION, 0.0}}, 3000u, std::nullopt},
        {{{IST_CODE_FINISH_CLOSE_DETENTION, 5000.0}}, 3000u, 5000u},
        {{{IST_CODE_TOP_SHOW_DETENTION, 0.0}}, std::nullopt, 0xFFFFFFFFu},
        {{{IST_CODE_FINISH_CLOSE_DETENTION, kNaN}}, 3000u, std::nullopt},
        {{{IST_CODE_FINISH_CLOSE_DETENTION, -1.0}}, 3000u, std::nullopt},
        {{{IST_CODE_FINISH_CLOSE_DETENTION, 1e12}}, 3000u, std::nullopt},
    };
    for (const DelayCase& c : cases) {
        auto flow = MakeFlow();
        for (const Step& fact : c.facts) {
            // Facts go straight to the flow without a wizard. Their decisions are dropped because
            // only the values stored in the flow matter here.
            static_cast<void>(flow->OnPipelineEvent(fact.code, fact.value, fact.text));
        }
        FlowDecision success = flow->OnPipelineEvent(IST_CODE_SUCCESS, 1.0, L"");
        // FinishInstall is called only after a decision that asks to finish.
        ASSERT_TRUE(success.finish);
        FinishOutcome outcome = flow->FinishInstall();
        EXPECT_EQ(outcome.bringToFrontDelay, c.bringToFront);
        EXPECT_EQ(outcome.closeDelay, c.close);
    }
}

std::wstring Recorded(const wchar_t* value) {
    std::wstring text;
    return Utils::RegReadString(value, text) ? text : L"<none>";
}

TEST_F(FlowMachine, TheInstallersStartWritesSetIniIntoTheReportedFolder) {
    std::filesystem::create_directories(*platform::ToHostPath(L"C:\\Reported\\Quibex"));
    auto flow = MakeFlow();
    WizardDriver wizard(*flow);
    wizard.Event(IST_CODE_INST_PATH, 0.0, L"C:\\Reported\\Quibex");
    // The start alone writes set.ini into the reported folder, which was created on the host
    // beforehand.
    wizard.Event(IST_CODE_START);
    EXPECT_EQ(platform::GetProfileString(L"Install", L"AppName", L"<none>",
                                         L"C:\\Reported\\Quibex\\set.ini"),
              L"Quibex");
    EXPECT_EQ(Recorded(L"InstallPath"), L"<none>") << "the record waits for the success";
}

struct FinishFactsCase {
    const char* what;
    std::vector<Step> facts;
    const wchar_t* installPath;
    const wchar_t* uninstallEntryPoint;
    int shellOpens;  // start address and product
};

TEST_F(FlowMachine, TheFinishRecordsAndStartsWhatThePackageReported) {
    // The entry point is recorded only when its file exists, and gone.ep is never placed. With no
    // entry point reported, the placed uninst.ep in the reported folder is recorded. A
    // five-character address such as a.b/c is not opened, and a NaN startup style starts nothing.
    const FinishFactsCase cases[] = {
        {"folder and entry point reported",
         {{IST_CODE_INST_PATH, 0.0, L"C:\\Apps\\Quibex"},
          {IST_CODE_UNINST_EP, 0.0, L"C:\\Apps\\Quibex\\uninst.ep"}},
         L"C:\\Apps\\Quibex",
         L"C:\\Apps\\Quibex\\uninst.ep",
         0},
        {"a missing entry point is not recorded",
         {{IST_CODE_INST_PATH, 0.0, L"C:\\Apps\\Quibex"},
          {IST_CODE_UNINST_EP, 0.0, L"C:\\Apps\\Quibex\\gone.ep"}},
         L"C:\\Apps\\Quibex",
         L"<none>",
         0},
        {"start address and product",
         {{IST_CODE_INST_PATH, 0.0, L"C:\\Apps\\Quibex"},
          kExe,
          {IST_CODE_START_URL, 0.0, L"https://quibex.invalid/welcome"},
          kAutoStart},
         L"C:\\Apps\\Quibex",
         L"C:\\Apps\\Quibex\\uninst.ep",
         2},
        {"an address of five characters is not opened",
         {{IST_CODE_INST_PATH, 0.0, L"C:\\Apps\\Quibex"},
          kExe,
          {IST_CODE_START_URL, 0.0, L"a.b/c"},
          kAutoStart},
         L"C:\\Apps\\Quibex",
         L"C:\\Apps\\Quibex\\uninst.ep",
         1},
        {"a startup style that is no number starts nothing",
         {{IST_CODE_INST_PATH, 0.0, L"C:\\Apps\\Quibex"}, kExe, {IST_CODE_STARTUP_STYLE, kNaN}},
         L"C:\\Apps\\Quibex",
         L"C:\\Apps\\Quibex\\uninst.ep",
         0},
    };
    PlaceFile(kProductExe);
    PlaceFile(L"C:\\Apps\\Quibex\\uninst.ep");
    // Product starts accumulate across cases, so each case counts its own starts as the increase
    // since the previous case.
    int opensBefore = 0;
    for (const FinishFactsCase& c : cases) {
        auto flow = MakeFlow();
        WizardDriver wizard(*flow);
        for (const Step& fact : c.facts) {
            wizard.Event(fact.code, fact.value, fact.text);
        }
        wizard.Event(IST_CODE_SUCCESS, 1.0);
        EXPECT_EQ(Recorded(L"InstallPath"), c.installPath) << c.what;
        EXPECT_EQ(Recorded(L"UnInstallEp"), c.uninstallEntryPoint) << c.what;
        EXPECT_EQ(ProductStartsLogged() - opensBefore, c.shellOpens) << c.what;
        opensBefore = ProductStartsLogged();
        // The next case starts without an entry point on record.
        static_cast<void>(platform::RegistryDeleteValue(
            platform::RegistryRoot::CurrentUser, L"Software\\KeltoSoft\\Quibex", L"UnInstallEp"));
    }
}

}  // namespace
}  // namespace quibex::test
