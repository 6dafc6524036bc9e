#pragma once
// Keeps planted libraries out: system libraries only from the system
// folder, never from the current folder, and the libraries the installer
// needs loaded early from their full system paths.

// The libraries preloaded from the system folder, in load order.
inline constexpr const wchar_t* kPreloadedSystemLibraries[] = {
    L"version.dll", L"ws2_32.dll",  L"sxs.dll",     L"dwmapi.dll",        L"msimg32.dll",
    L"d3d8.dll",    L"ieframe.dll", L"ws2help.dll", L"WindowsCodecs.dll",
};

// Restricts the library search path and preloads the system libraries; a
// library that does not exist is skipped. The handles are kept for the
// life of the process.
void HardenLibrarySearchPath();
