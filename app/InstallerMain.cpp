#include "InstallerMain.h"

#include <cmath>
#include <iostream>

#include "LibraryHardening.h"
#include "TransferLibrary.h"
#include "analytics/installer/CrashReporter.h"
#include "analytics/installer/InstallerAnalytics.h"
#include "app/settings/InstallerSettings.h"
#include "app/unattended/RunUnattended.h"
#include "download/TransferReports.h"
#include "platform/MemoryRetention.h"
#include "platform/Process.h"
#include "platform/StartupTrace.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/FirstPaint.h"
#include "platform/ui/FontWarmup.h"
#include "platform/ui/Ui.h"
#include "ui/CMainWnd.h"
#include "utils/Folders.h"
#include "utils/Log.h"
#include "utils/ProcessMutex.h"

namespace {

// The libcurl-based downloaders refuse to run without libcurl.
void NoteTransferLibraryReadiness(const TransferLibrary& transferLibrary) {
    if (!transferLibrary.ready()) {
        InstallerSettings::Instance().CurlReady = false;
    }
}

}  // namespace

int RunInstaller(ModuleInstance instance) {
    platform::KeepLittleFreedMemory();
    const CommandLineOptions options = Utils::SplitCommandLine(platform::CurrentCommandLine());
    const bool unattended = IsUnattendedRequested(options);
    InstallerSettings& settings = InstallerSettings::Instance();
    platform::TraceStartupPhase("settings");

    HardenLibrarySearchPath();
    InstallCrashReporter();
    // The transfer client reports failed file-length requests as tasks.
    SetTaskReportFunction(&ReportTask);

    // Released last of all that transfers: after the window and its workers.
    // It loads when first used; whether it is ready is known before any download.
    TransferLibrary transferLibrary;

    Utils::ProcessMutex singleInstance(kInstallerMutexName);
    if (!singleInstance.Acquire()) {
        // Another installer runs: its wizard comes to the front, this one
        // leaves without a word.
        if (!unattended) {
            BringRunningWizardToFront();
        }
        transferLibrary.releaseSilently();
        return kExitAnotherInstaller;
    }
    platform::TraceStartupPhase("mutex");
    if (!unattended) {
        // Fontconfig and the first page's font load meanwhile; a second
        // installer, which leaves at once, never starts them. The size is the
        // one the display scale named by the environment gives.
        std::vector<platform::ui::FontAttributes> fonts;
        for (platform::ui::FontAttributes font : kSkinFonts) {
            font.pixelHeight =
                static_cast<int>(std::lround(font.pixelHeight * platform::ui::DisplayScale()));
            fonts.push_back(font);
        }
        platform::ui::StartFontWarmup(fonts);
    }
    QUIBEX_LOG(L"wWinMain", L"installer %s %s started\r\n", settings.ProductName,
               settings.ProductVersion);

    // The display is opened before analytics starts, so the screen size the
    // tracker reports comes from this one connection.
    const platform::ui::UiStartResult ui =
        unattended ? platform::ui::UiStartResult{} : platform::ui::InitializeUi();
    if (ui.ok && !unattended) {
        platform::TraceStartupPhase("X connection");
    }

    // Analytics starts with the settings file's choice; the command line
    // only steers what follows. With a window, its disk writes wait for the
    // first frame; the records keep their order, as every report waits for
    // the start.
    const bool windowShows = ui.ok && !unattended;
    StartTracker(windowShows);
    platform::TraceStartupPhase("analytics start");
    settings.ApplyCommandLine();

    int exitCode = kExitNormal;
    std::unique_ptr<CMainWnd> mainWindow;
    if (unattended) {
        // Silent deployment: the installation the window would make, without it.
        NoteTransferLibraryReadiness(transferLibrary);
        exitCode = RunUnattended(options);
    } else if (!ui.ok) {
        // Nobody could see or answer the wizard: say so instead of waiting.
        std::cerr << "quibex-setup: " << ui.message << "\n"
                  << "quibex-setup: the installer's window needs a display; to install without "
                     "one, run quibex-setup -unattended=true [-installdir=<folder>]\n";
        exitCode = kExitNoDisplay;
    } else {
        SetUpSkinSource(instance);
        RegisterShadowWindowClass(instance);
        // The main window runs the installation from here until it closes.
        mainWindow = CreateMainWindow();
        platform::TraceStartupPhase("window created");
        // No download starts before the first frame: the user has not
        // clicked yet. Loading it then costs the window nothing.
        platform::ui::RunAfterFirstPaint(&LetTrackerStart);
        platform::ui::RunAfterFirstPaint(
            [&transferLibrary] { NoteTransferLibraryReadiness(transferLibrary); });
        RunMainWindowModal(*mainWindow);
    }

    // It does nothing more than wait for the start when analytics is off.
    StopTracker();
    // It waits for its connectivity check and deletes the orchestrator,
    // whose stages join their workers: no transfer runs after this.
    mainWindow.reset();
    Utils::RemoveTempDirWhenEmpty();
    QUIBEX_LOG(L"wWinMain", L"installer exits with %d\r\n", exitCode);
    singleInstance.Release();
    return exitCode;
    // The transfer library is released here, after everything that used it.
}
