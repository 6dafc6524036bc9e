// The status output of an earlier installation's uninstaller, read in
// arbitrary chunks: the events up to the first verdict are those of the
// output read in full reads of the pipe.

#include <cstdint>

#include "StatusFeedCheck.h"
#include "install/CUnInstaller.h"
#include "install/InstallEvents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quibex::fuzz::CheckStatusFeeds<CUnInstaller>(
        "uninstaller_status", {UNIST_CODE_SUCCESS, UNIST_CODE_FAIL, UNIST_CODE_ERROR}, data, size,
        L"C:\\fuzz\\uninst.exe", L"C:\\fuzz\\Quibex");
    return 0;
}
