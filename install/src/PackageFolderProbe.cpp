#include "install/PackageFolderProbe.h"

#include "platform/Files.h"
#include "utils/HardDiskManager.h"

namespace {

constexpr double kBytesPerGiB = 1073741824.0;

}  // namespace

// Tests whether the package path can be written, either by deleting the file already there or by
// creating an empty one and deleting it. It also reads the free GiB of its drive; freeGiB keeps
// its initial value when the drive cannot be asked.
PackageFolderFacts ProbePackageFolder(const std::wstring& packagePath) {
    PackageFolderFacts facts;
    if (platform::FileExists(packagePath)) {
        facts.writable = platform::DeleteFile(packagePath);
    } else if (platform::WriteFileAtomically(packagePath, "")) {
        facts.writable = platform::DeleteFile(packagePath);
    }
    Utils::HardDiskManager disk;
    if (disk.CheckFreeSpace(packagePath.substr(0, 2))) {
        facts.freeGiB = static_cast<double>(disk.GetFreeBytesAvailable()) / kBytesPerGiB;
    }
    return facts;
}
