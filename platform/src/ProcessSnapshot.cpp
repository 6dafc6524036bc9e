// Process snapshots: the executable file names of the running processes.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "HostFiles.h"
#include "Machine.h"
#include "ProcessObject.h"
#include "TextCodec.h"
#include "platform/Process.h"

namespace platform {

namespace {

std::string BaseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsDynamicLoader(const std::string& name) {
    return name.starts_with("ld-linux") || name.starts_with("ld.so");
}

// The file name the process was started from: its executable, or (when that
// cannot be read, or it runs through the loader) its first argument, or the
// kernel's short name as a last resort.
std::optional<std::string> ProcessName(const std::string& pidText) {
    const std::string base = "/proc/" + pidText;
    char target[PATH_MAX];
    const ssize_t length = readlink((base + "/exe").c_str(), target, sizeof target - 1);
    if (length > 0) {
        std::string exe(target, static_cast<size_t>(length));
        constexpr std::string_view kDeleted = " (deleted)";
        if (exe.ends_with(kDeleted)) {
            exe.resize(exe.size() - kDeleted.size());
        }
        std::string name = BaseName(exe);
        if (!name.empty() && !IsDynamicLoader(name)) {
            return name;
        }
    }
    if (auto cmdline = detail::ReadHostFile(base + "/cmdline"); cmdline && !cmdline->empty()) {
        const std::string first = cmdline->substr(0, cmdline->find('\0'));
        if (!first.empty()) {
            return BaseName(first);
        }
    }
    if (auto comm = detail::ReadHostFile(base + "/comm"); comm && !comm->empty()) {
        if (comm->back() == '\n') {
            comm->pop_back();
        }
        return *comm;
    }
    return std::nullopt;
}

// Each system root is a machine of its own: a process belongs to the machine
// whose root its environment names, so programs that run on other roots
// (other tests, another emulated machine) are not listed. A process whose
// environment cannot be read belongs to no machine we know.
bool RunsOnSystemRoot(const std::string& pidText, const std::string& root) {
    auto environ = detail::ReadHostFile("/proc/" + pidText + "/environ");
    if (!environ) {
        return false;
    }
    std::vector<std::string> entries;
    for (size_t start = 0; start < environ->size();) {
        const size_t end = std::min(environ->find('\0', start), environ->size());
        entries.emplace_back(environ->substr(start, end - start));
        start = end + 1;
    }
    const auto lookup = [&entries](const char* name) -> const char* {
        const std::string prefix = std::string(name) + "=";
        for (const auto& entry : entries) {
            if (entry.starts_with(prefix)) {
                return entry.c_str() + prefix.size();
            }
        }
        return nullptr;
    };
    return detail::SystemRootOf(lookup) == root;
}

}  // namespace

std::vector<std::wstring> RunningProcessNames() {
    detail::ReapOrphans();
    std::vector<std::wstring> names;
    const std::string root = detail::SystemRoot();
    const std::string self = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A zombie has ended; Windows lists no such process.
        if (auto stat = detail::ReadHostFile("/proc/" + pid + "/stat")) {
            const auto close = stat->rfind(')');
            if (close != std::string::npos && close + 2 < stat->size() &&
                (*stat)[close + 2] == 'Z') {
                continue;
            }
        }
        if (pid != self && !RunsOnSystemRoot(pid, root)) {
            continue;
        }
        if (auto name = ProcessName(pid)) {
            names.push_back(detail::Utf8ToWideLossy(*name));
        }
    }
    closedir(proc);
    return names;
}

bool IsProcessRunning(std::wstring_view exeFileName) {
    for (const auto& name : RunningProcessNames()) {
        if (detail::EqualsIgnoreCase(name, exeFileName)) {
            return true;
        }
    }
    return false;
}

}  // namespace platform
