#pragma once
// The Windows error numbers for the host's errno values.

#include <cstdint>

namespace platform::detail {

uint32_t ErrorFromErrno(int error);
// Sets the calling thread's last error from errno (or the given value).
void SetLastErrorFromErrno();
void SetLastErrorFromErrno(int error);

}  // namespace platform::detail
