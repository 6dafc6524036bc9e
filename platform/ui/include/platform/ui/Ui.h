#pragma once
// Starting the user-interface layer. The backend comes from QUIBEX_UI_BACKEND:
// "x11" (the default) or "headless" (windows are memory surfaces, input is
// injected, see Headless.h). Any window function starts the layer on first
// use; when that fails, the reason is printed and the process exits with 1,
// so a program without a display never waits invisibly. Call InitializeUi
// first to handle the failure yourself.

#include <string>

namespace platform::ui {

enum class BackendKind { X11, Headless };

struct UiStartResult {
    bool ok = false;
    std::string message;  // why it failed, for people
};

[[nodiscard]] UiStartResult InitializeUi();
[[nodiscard]] UiStartResult InitializeUi(BackendKind kind);
bool IsUiInitialized();
BackendKind ActiveBackend();
const char* ActiveBackendName();

// Ends the process at once with `exitCode` (as the system sees it: -1 is
// 255), from any thread: standard streams are flushed, nothing else runs
// (no destructors of static objects, no exit handlers), like a Windows
// program ending itself while its windows and threads still live.
[[noreturn]] void ExitProcess(int exitCode);

}  // namespace platform::ui
