// The child installer's status output, read in arbitrary chunks: the events
// up to the first verdict are those of the output read in full reads of the
// pipe.

#include <cstdint>

#include "StatusFeedCheck.h"
#include "install/CInstaller.h"
#include "install/InstallEvents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quibex::fuzz::CheckStatusFeeds<CInstaller>("installer_status",
                                               {IST_CODE_SUCCESS, IST_CODE_FAIL}, data, size,
                                               L"\"C:\\fuzz\\Quibex_setup.exe\"", L"");
    return 0;
}
