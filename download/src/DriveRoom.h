#pragma once
// Whether the drive of a package has room for what is still to come, asked
// before a transfer writes anything, so that a full disk ends the download at
// once instead of after every byte of it has been fetched.

#include <cstdint>
#include <string>

// True when the drive holding `windowsPath` has `bytes` free, or cannot say;
// a refusal is written to the diagnostic log under `tag`.
[[nodiscard]] bool DriveHasRoom(const std::wstring& windowsPath, int64_t bytes, const wchar_t* tag);
