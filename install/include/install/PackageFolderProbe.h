#pragma once
// Facts about the package's folder worth reporting after a failed download:
// whether a file can be written there and how much space its drive has left.

#include <string>

struct PackageFolderFacts {
    bool writable = false;
    double freeGiB = 0.0;  // bytes available to this user / 2^30
};

// Deletes the package file when it exists (a failed delete: not writable),
// otherwise creates and deletes it once.
PackageFolderFacts ProbePackageFolder(const std::wstring& packagePath);
