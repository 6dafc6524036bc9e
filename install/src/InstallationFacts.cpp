/*
 * Gathers the facts an install reports as coded values into InstallationFacts, then uses them at
 * the end. WriteFinishRecords stores the install and uninstall records, and RunProduct opens the
 * start address and launches the installed program. Take must have seen the relevant codes first,
 * since fields it never receives are left as they were.
 */
#include "install/InstallationFacts.h"

#include <cmath>

#include "app/settings/InstallRecords.h"
#include "install/InstallEvents.h"
#include "platform/Files.h"
#include "platform/Shell.h"

namespace {

constexpr size_t kShortestStartAddress = 6;

// A reported number as an unsigned 32-bit delay; what does not fit is 0.
uint32_t AsDelay(double value) {
    // Non-finite, negative or over-large values become 0; the others are truncated, so 1500.9
    // gives 1500 and -1 gives 0.
    if (!std::isfinite(value) || value < 0.0 || value > 4294967295.0) {
        return 0;
    }
    return static_cast<uint32_t>(value);
}

int32_t AsStyle(double value) {
    // Out-of-range values become 0; the cast truncates toward zero, so -3.7 gives -3.
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

void InstallationFacts::Take(int code, double value, const std::wstring& text) {
    switch (code) {
        case IST_CODE_INST_PATH:
            folder = text;
            break;
        case IST_CODE_EXE_PATH:
            productExePath = text;
            break;
        case IST_CODE_UNINST_EP:
            uninstallEntryPoint = text;
            break;
        case IST_CODE_START_URL:
            startAddress = text;
            break;
        case IST_CODE_STARTUP_STYLE:
            startupStyle = AsStyle(value);
            break;
        case IST_CODE_TOP_SHOW_DETENTION:
            bringToFrontDelay = AsDelay(value);
            break;
        case IST_CODE_FINISH_CLOSE_DETENTION:
            closeDelay = AsDelay(value);
            break;
        default:
            break;
    }
}

void WriteFinishRecords(const InstallationFacts& facts) {
    WriteInstallRecord(facts.folder, facts.uninstallEntryPoint);
    WriteSetIni(facts.folder);
}

bool RunProduct(const InstallationFacts& facts, const std::function<void()>& beforeProductStart) {
    // Addresses shorter than six characters are skipped; whether opening the address works does
    // not affect the result.
    if (facts.startAddress.size() >= kShortestStartAddress) {
        platform::ShellOpen(facts.startAddress, L"", L"");
    }
    if (facts.productExePath.empty() || !platform::FileExists(facts.productExePath)) {
        return false;
    }
    if (beforeProductStart) {
        beforeProductStart();
    }
    return platform::ShellOpen(facts.productExePath, L"", L"");
}
