#pragma once
// The transfer library (libcurl) is loaded when the installer first needs
// it, not with the program: the libcurl entry points the installer calls
// are this layer's, and each waits until the real library is loaded and
// globally initialised, then forwards. So the window can paint before the
// dozens of libraries behind libcurl are mapped.
//
// The installer starts the loading early on a thread of its own; a program
// that never starts it loads libcurl on its first call into it.

namespace platform {

// Loads libcurl and calls its global initialisation with `flags` on a
// thread of its own; every libcurl call waits for both. Once per process.
void StartLoadingTransferLibrary(long flags);

// Waits for the loading; true when libcurl is loaded and its global
// initialisation succeeded.
bool TransferLibraryReady();

// Cleans libcurl up (global clean-up) when the initialisation of
// StartLoadingTransferLibrary succeeded; waits for the loading first.
// Call once, after every transfer has ended.
void ReleaseTransferLibrary();

}  // namespace platform
