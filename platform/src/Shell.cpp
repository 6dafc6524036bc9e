/*
 * Carries out a shell-open request for a wide target. A non-empty QUIBEX_SHELL_OPEN_LOG diverts
 * every non-empty request into a tab-separated line in that file, and addresses go straight to
 * xdg-open. Other targets are mapped to a host path that must exist: a regular file whose name
 * ends in a program extension is started as a process with the caller's parameters and folder, and
 * anything else goes to xdg-open with its output discarded. Failures set the last error to
 * file-not-found, access-denied or no-association.
 */
#include "platform/Shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "EnvironmentBlock.h"
#include "HostFiles.h"
#include "Machine.h"
#include "ProcessObject.h"
#include "TextCodec.h"
#include "WindowsCommandLine.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace platform {

namespace {

bool LogRequest(const char* logPath, std::wstring_view target, std::wstring_view parameters,
                std::wstring_view directory) {
    const std::string line = "open\t" + detail::WideToUtf8Lossy(target) + "\t" +
                             detail::WideToUtf8Lossy(parameters) + "\t" +
                             detail::WideToUtf8Lossy(directory) + "\n";
    // Append mode keeps each request as a new line after earlier ones; the file is created with
    // mode 0644 when missing.
    const int fd = open(logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    // A short write counts as failure, so the caller sees false even though part of the line may
    // already be in the file.
    const bool whole = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    return whole;
}

bool IsAddress(std::wstring_view target) {
    // The "mailto:" test is case-sensitive; any target containing "://" counts whatever its
    // scheme.
    return target.find(L"://") != std::wstring_view::npos || target.starts_with(L"mailto:");
}

bool IsProgramName(std::wstring_view target) {
    // The name is folded to upper case first, so "setup.exe" matches ".EXE".
    const std::wstring name = detail::FoldCase(FileNamePart(target));
    for (const wchar_t* extension : {L".EXE", L".COM", L".BAT", L".CMD"}) {
        if (name.ends_with(extension)) {
            return true;
        }
    }
    return false;
}

// A program: started on its own, with the caller's parameters and folder.
bool StartProgram(std::wstring_view target, std::wstring_view parameters,
                  std::wstring_view directory) {
    // The target is quoted so a path with spaces stays one argument: target C:\Apps\a b.exe with
    // parameters -q gives "C:\Apps\a b.exe" -q.
    std::wstring commandLine = L"\"" + std::wstring(target) + L"\"";
    if (!parameters.empty()) {
        commandLine += L" " + std::wstring(parameters);
    }
    ProcessStartup startup;
    ProcessInformation info;
    if (!StartProcess(L"", commandLine, false, directory, startup, &info)) {
        return false;
    }
    // Nothing waits on the started program, so both handles are closed at once.
    CloseHandle(info.thread);
    CloseHandle(info.process);
    return true;
}

// Documents and addresses go to the desktop's opener, detached.
bool OpenWithDesktop(const std::string& what) {
    // envStrings owns the bytes that envp points into and must outlive the spawn call.
    std::vector<std::string> envStrings = detail::ChildEnvironment();
    std::vector<char*> envp;
    for (auto& entry : envStrings) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = "xdg-open";
    std::string argument = what;
    char* argv[] = {program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // All three standard streams go to /dev/null, so the opener writes nothing to the caller's
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        SetLastError(kErrorNoAssociation);
        return false;
    }
    detail::ReapLater(pid);  // it hands the request on and ends
    return true;
}

}  // namespace

bool ShellOpen(std::wstring_view target, std::wstring_view parameters,
               std::wstring_view directory) {
    if (target.empty()) {
        SetLastError(kErrorFileNotFound);
        return false;
    }
    if (const char* log = detail::HostVariable("QUIBEX_SHELL_OPEN_LOG");
        log != nullptr && log[0] != '\0') {
        return LogRequest(log, target, parameters, directory);
    }
    if (IsAddress(target)) {
        return OpenWithDesktop(detail::WideToUtf8Lossy(target));
    }
    auto host = detail::MapPath(target);
    struct stat info {};
    // A path that cannot be mapped and one that does not exist on the host are both reported as
    // file-not-found.
    if (!host || stat(host->c_str(), &info) != 0) {
        SetLastError(kErrorFileNotFound);
        return false;
    }
    if (S_ISREG(info.st_mode) && IsProgramName(target)) {
        return StartProgram(target, parameters, directory);
    }
    return OpenWithDesktop(*host);
}

}  // namespace platform
