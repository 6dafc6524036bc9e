#pragma once
// The transfer library (libcurl) is loaded when the installer first needs
// it, not with the program: the libcurl entry points the installer calls
// are this layer's; the first call from any thread loads the real library
// and runs its global initialisation, every other call waits for that, and
// each then forwards. So the window can paint before the dozens of
// libraries behind libcurl are mapped.

namespace platform {

// libcurl's global initialisation, with these flags, is the first thing
// done with it once loaded. Call before any thread that may transfer starts.
void SetTransferLibraryInitFlags(long flags);

// Loads libcurl now unless it is loaded; true when it is loaded and its
// global initialisation succeeded.
bool TransferLibraryReady();

// Cleans libcurl up (global clean-up) when it was loaded and initialised;
// a library never loaded needs none. Call once, after every transfer has ended.
void ReleaseTransferLibrary();

}  // namespace platform
