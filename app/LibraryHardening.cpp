#include "LibraryHardening.h"

#include <string>

#include "platform/Modules.h"
#include "platform/Paths.h"

void HardenLibrarySearchPath() {
    platform::SetDefaultDllDirectories(platform::kLoadLibrarySearchSystem32);
    platform::SetDllDirectory(L"");
    const std::wstring systemFolder = platform::SystemDirectory();
    for (const wchar_t* name : kPreloadedSystemLibraries) {
        // Never freed: they stay loaded until the process ends.
        platform::LoadLibraryByPath(systemFolder + L"\\" + name);
    }
}
