#pragma once
// The file this program was started from, whichever way the installer
// launched it (directly, or through the dynamic loader for a downloaded
// file that has no execute bit).

#include <filesystem>
#include <vector>

namespace quibex::sample {

// Candidate paths of this program's own file, the most reliable first.
std::vector<std::filesystem::path> SelfPathCandidates(const char* argv0);

}  // namespace quibex::sample
