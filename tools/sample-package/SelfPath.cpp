/*
 * Collects, most reliable first, the paths this process may have been started from: the kernel's
 * link to the running executable, the exec file name from the auxiliary vector, then argv[0] both
 * as a host path and as given. When the file is run through the dynamic loader, the first of these
 * names the loader, so callers pick among the rest.
 */
#include "SelfPath.h"

#include <sys/auxv.h>

#include <string>
#include <system_error>

#include "HostPath.h"

namespace quibex::sample {

std::vector<std::filesystem::path> SelfPathCandidates(const char* argv0) {
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(self);
    }
    // AT_EXECFN is the path handed to execve; getauxval gives 0 when the entry is absent, which
    // skips it.
    if (const char* execFn = reinterpret_cast<const char*>(getauxval(AT_EXECFN))) {
        candidates.emplace_back(execFn);
    }
    if (argv0 != nullptr && *argv0 != '\0') {
        std::string name = argv0;
        if (auto host = ToHostPath(name)) {
            candidates.push_back(*host);
        }
        candidates.emplace_back(name);
    }
    return candidates;
}

}  // namespace quibex::sample
