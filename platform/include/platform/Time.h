#pragma once
// Clocks of the emulated machine.

#include <cstdint>

namespace platform {

struct SystemTime {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

uint32_t TickCount();  // milliseconds since boot, wrapping at 2^32 (GetTickCount)
uint64_t TickCount64();
uint32_t MultimediaTime();  // milliseconds, wrapping (timeGetTime)
SystemTime LocalTime();
SystemTime UtcTime();
int64_t UnixTimeMilliseconds();  // wall clock, for analytics time stamps

}  // namespace platform
