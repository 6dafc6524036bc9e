// CreateProcess: a Windows command line started as a host process.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "EnvironmentBlock.h"
#include "ErrnoMapping.h"
#include "HostFiles.h"
#include "KernelObjects.h"
#include "Machine.h"
#include "ProcessObject.h"
#include "TextCodec.h"
#include "WindowsCommandLine.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace platform {

namespace {

// stat follows symbolic links, so a link to a regular file counts. Folders and missing paths do
// not.
bool IsRegularFile(const std::string& host) {
    struct stat info {};
    return stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool HasExtension(std::wstring_view name) {
    // Only the file-name part is examined. For example, "C:\a.b\prog" has no extension, so ".exe"
    // is still tried.
    const std::wstring file = FileNamePart(name);
    return file.find(L'.') != std::wstring::npos;
}

bool HasFolder(std::wstring_view name) {
    // A backslash, slash or drive colon marks a path, which is probed as written rather than
    // searched for.
    return name.find_first_of(L"\\/:") != std::wstring_view::npos;
}

// The host file for a program name, trying it as written and then with
// ".exe" appended when it has no extension (Windows appends it).
std::optional<std::string> ProbeProgram(const std::wstring& path) {
    if (auto host = detail::MapPath(path); host && IsRegularFile(*host)) {
        return host;
    }
    if (!HasExtension(path)) {
        if (auto host = detail::MapPath(path + L".exe"); host && IsRegularFile(*host)) {
            return host;
        }
    }
    return std::nullopt;
}

// Where Windows looks for a program named without a folder: beside the
// installer, the current folder, the system folders, then the search path.
std::optional<std::string> SearchProgram(const std::wstring& name) {
    if (HasFolder(name)) {
        return ProbeProgram(name);
    }
    // Tried in this order; the first folder that holds the file wins.
    const std::vector<std::wstring> folders = {
        FolderPart(ExecutablePath()), detail::CurrentFolder(), SystemDirectory(),
        detail::WindowsFolder() + L"\\System", detail::WindowsFolder()};
    for (const auto& folder : folders) {
        std::wstring candidate = folder;
        // An empty folder adds no separator, so the name is probed as it stands.
        if (!candidate.empty() && candidate.back() != L'\\') {
            candidate += L'\\';
        }
        if (auto host = ProbeProgram(candidate + name)) {
            return host;
        }
    }
    const char* path = detail::HostVariable("PATH");
    const std::string narrow = detail::WideToUtf8Lossy(name);
    // The host PATH is searched last. Entries are split at colons, and each candidate is tried
    // both as named and with ".exe" appended, whatever its extension.
    std::string_view rest = path == nullptr ? std::string_view() : std::string_view(path);
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // Empty and relative entries are skipped, so only absolute host folders are searched.
        if (folder.empty() || folder.front() != '/') {
            continue;
        }
        for (const std::string& file : {narrow, narrow + ".exe"}) {
            const std::string candidate = std::string(folder) + "/" + file;
            if (IsRegularFile(candidate)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

struct ResolvedProgram {
    std::string host;
    // Tells StartProcess how many of the split arguments form the program name and are left out of
    // argv.
    size_t argumentsUsed = 1;  // command-line arguments the program name took
};

// An unquoted program path with blanks is tried word by word, as Windows
// does ("C:\Program Files\a.exe" unquoted).
std::optional<ResolvedProgram> ResolveProgram(std::wstring_view applicationName,
                                              std::wstring_view commandLine,
                                              const std::vector<std::wstring>& args) {
    // An explicit application name is probed directly, with no search. The command line's first
    // argument is still dropped as the program name.
    if (!applicationName.empty()) {
        auto host = ProbeProgram(std::wstring(applicationName));
        if (!host) {
            return std::nullopt;
        }
        return ResolvedProgram{*host, 1};
    }
    if (args.empty() || args[0].empty()) {
        return std::nullopt;
    }
    if (auto host = SearchProgram(args[0])) {
        return ResolvedProgram{*host, 1};
    }
    // A quoted first word already delimits the program name, so there is no word-by-word retry.
    if (commandLine.empty() || commandLine[0] == L'"') {
        return std::nullopt;
    }
    std::wstring candidate = args[0];
    // Example: "C:\Program Files\a.exe -x" splits into three words. At used = 2 the candidate is
    // "C:\Program Files\a.exe", found with argumentsUsed 2, so argv receives only "-x".
    for (size_t used = 2; used <= args.size(); ++used) {
        candidate += L" " + args[used - 1];
        if (auto host = SearchProgram(candidate)) {
            return ResolvedProgram{*host, used};
        }
    }
    return std::nullopt;
}

// Windows programs carry no execute bit: give the owner one.
void MakeExecutable(const std::string& host) {
    if (access(host.c_str(), X_OK) == 0) {
        return;
    }
    struct stat info {};
    if (stat(host.c_str(), &info) == 0) {
        // Only the owner's execute bit is added. A failure is ignored here and surfaces as an
        // execve error reported through the error pipe.
        chmod(host.c_str(), info.st_mode | S_IXUSR);
    }
}

// The descriptor of a standard handle; -1 for none, nullopt when invalid.
std::optional<int> StandardFd(Handle handle) {
    if (handle == kNoHandle) {
        // -1 tells RunChild to put /dev/null in that slot. Only pipe ends are accepted as standard
        // handles.
        return -1;
    }
    auto pipe = detail::FindObjectAs<detail::PipeEnd>(handle);
    if (!pipe) {
        return std::nullopt;
    }
    return pipe->fd();
}

struct ChildPlan {
    std::string program;
    std::vector<std::string> argv;
    std::vector<std::string> envp;
    std::string directory;
    // Descriptors for input, output and error; -1 means /dev/null.
    int std[3] = {-1, -1, -1};
    bool useStd = false;
    std::vector<int> inherited;  // the inheritable handles, with inheritance on
};

// Runs in the forked child and leaves only through execve or _exit(127). A failure is written to
// errorFd as a raw errno value for the parent to read.
[[noreturn]] void RunChild(const ChildPlan& plan, char* const* argv, char* const* envp,
                           int errorFd) {
    // An exec'd program inherits the signal mask and any ignored dispositions, so the mask is
    // cleared and SIGPIPE and SIGCHLD are set back to default.
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGCHLD, SIG_DFL);
    if (plan.useStd) {
        int moved[3];
        for (int i = 0; i < 3; ++i) {
            int source = plan.std[i];
            if (source < 0) {
                source = open("/dev/null", O_RDWR | O_CLOEXEC);
            }
            // Each source is first copied to a descriptor of 3 or higher, so the dup2 calls into
            // 0..2 cannot overwrite a source still needed. For example, with std = {1, 0, 2}, a
            // direct dup2(1, 0) would destroy the source for slot 1. The copies are close-on-exec.
            moved[i] = fcntl(source, F_DUPFD_CLOEXEC, 3);
        }
        for (int i = 0; i < 3; ++i) {
            if (moved[i] >= 0) {
                dup2(moved[i], i);
            }
        }
    }
    // Libraries open descriptors that Linux would hand on; a Windows child
    // receives only the handles marked inheritable.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // After close_range marks everything from 3 upward close-on-exec, clearing the flag here lets
    // exactly these descriptors survive exec.
    for (int fd : plan.inherited) {
        fcntl(fd, F_SETFD, 0);
    }
    // A folder failure is reported through the same pipe as an exec failure.
    if (!plan.directory.empty() && chdir(plan.directory.c_str()) != 0) {
        const int error = errno;
        ssize_t ignored = write(errorFd, &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    // On success, the close-on-exec write end closes and the parent's read sees end of file.
    execve(plan.program.c_str(), argv, envp);
    const int error = errno;
    ssize_t ignored = write(errorFd, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

}  // namespace

bool StartProcess(std::wstring_view applicationName, std::wstring_view commandLine,
                  bool inheritHandles, std::wstring_view currentDirectory,
                  const ProcessStartup& startup, ProcessInformation* info) {
    // Collects children that have already ended before starting another.
    detail::ReapOrphans();
    if (info == nullptr || (applicationName.empty() && commandLine.empty())) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const std::vector<std::wstring> args = SplitCommandLine(commandLine);
    auto program = ResolveProgram(applicationName, commandLine, args);
    if (!program) {
        SetLastError(kErrorFileNotFound);
        return false;
    }
    ChildPlan plan;
    plan.program = program->host;
    plan.argv.push_back(program->host);
    // argv[0] is the host path, followed by the arguments that come after the program name.
    for (size_t i = program->argumentsUsed; i < args.size(); ++i) {
        plan.argv.push_back(detail::WideToUtf8Lossy(args[i]));
    }
    // The child gets the full Windows command line through kCommandLineVariable. With only an
    // application name, that line is the quoted name.
    const std::wstring fullLine =
        commandLine.empty() ? QuoteArgument(applicationName) : std::wstring(commandLine);
    for (auto& entry : detail::ChildEnvironment()) {
        // Any inherited copy of the variable is dropped, so the child sees exactly one.
        if (!entry.starts_with(std::string(detail::kCommandLineVariable) + "=")) {
            plan.envp.push_back(std::move(entry));
        }
    }
    plan.envp.push_back(std::string(detail::kCommandLineVariable) + "=" +
                        detail::WideToUtf8Lossy(fullLine));
    if (!currentDirectory.empty()) {
        auto host = detail::MapPath(currentDirectory);
        struct stat folder {};
        if (!host || stat(host->c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
            SetLastError(kErrorDirectory);
            return false;
        }
        plan.directory = *host;
    }
    plan.useStd = startup.useStdHandles;
    if (inheritHandles) {
        plan.inherited = detail::InheritableDescriptors();
    }
    if (plan.useStd) {
        const Handle handles[3] = {startup.stdInput, startup.stdOutput, startup.stdError};
        for (int i = 0; i < 3; ++i) {
            auto fd = StandardFd(handles[i]);
            // An unusable standard handle fails the call before anything is forked.
            if (!fd) {
                SetLastError(kErrorInvalidHandle);
                return false;
            }
            plan.std[i] = *fd;
        }
    }
    MakeExecutable(plan.program);

    // These pointers point into plan's strings, so plan must not change between here and fork.
    std::vector<char*> argv;
    for (auto& arg : plan.argv) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : plan.envp) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    int errorPipe[2];
    // Close-on-exec, so a successful exec closes the child's write end without a write.
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        detail::SetLastErrorFromErrno();
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        detail::SetLastErrorFromErrno();
        close(errorPipe[0]);
        close(errorPipe[1]);
        return false;
    }
    if (pid == 0) {
        close(errorPipe[0]);
        RunChild(plan, argv.data(), envp.data(), errorPipe[1]);
    }
    // The parent must close its own write end; otherwise the read below would never see end of
    // file.
    close(errorPipe[1]);
    int childError = 0;
    ssize_t got;
    do {
        got = read(errorPipe[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    close(errorPipe[0]);
    // A full int means the child failed before running the program and exited with 127. It is
    // collected at once so it leaves no zombie, and ENOENT is reported as file not found.
    if (got == static_cast<ssize_t>(sizeof childError)) {
        int status = 0;
        waitpid(pid, &status, 0);
        SetLastError(childError == ENOENT ? kErrorFileNotFound
                                          : detail::ErrorFromErrno(childError));
        return false;
    }
    auto process = std::make_shared<detail::ProcessObject>(pid);
    info->processId = static_cast<uint32_t>(pid);
    // On Linux, a process's main thread has the pid as its thread id.
    info->threadId = static_cast<uint32_t>(pid);
    // The thread object shares the process object, so waiting on either handle waits for the same
    // child.
    info->thread = detail::AddObject(std::make_shared<detail::ProcessThreadObject>(process));
    info->process = detail::AddObject(process);
    return true;
}

bool GetProcessExitCode(Handle process, uint32_t* exitCode) {
    auto object = detail::FindObjectAs<detail::ProcessObject>(process);
    if (!object || exitCode == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    *exitCode = object->ExitCode().value_or(kStillActive);
    return true;
}

bool GetProcessEnding(Handle process, ProcessEnding* ending) {
    auto object = detail::FindObjectAs<detail::ProcessObject>(process);
    if (!object || ending == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    const std::optional<uint32_t> exitCode = object->ExitCode();
    if (!exitCode) {
        // Still running: this returns false without setting a last error.
        return false;
    }
    const std::optional<int> signal = object->EndingSignal();
    ending->exitCode = *exitCode;
    ending->bySignal = signal.has_value();
    ending->signal = signal.value_or(0);
    return true;
}

bool TerminateProcess(Handle process, uint32_t exitCode) {
    auto object = detail::FindObjectAs<detail::ProcessObject>(process);
    if (!object) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return object->Terminate(exitCode);
}

uint32_t CurrentProcessId() {
    return static_cast<uint32_t>(getpid());
}

}  // namespace platform
