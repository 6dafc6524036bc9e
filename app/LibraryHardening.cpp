#include "LibraryHardening.h"

#include <string>

#include "platform/Modules.h"
#include "platform/Paths.h"

void HardenLibrarySearchPath() {
    platform::SetDefaultDllDirectories(platform::kLoadLibrarySearchSystem32);
    platform::SetDllDirectory(L"");
    // Never freed: they stay loaded until the process ends. The system
    // folder is read once for all of them.
    static_cast<void>(
        platform::LoadLibrariesFromFolder(platform::SystemDirectory(), kPreloadedSystemLibraries));
}
