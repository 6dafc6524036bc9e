/*
 * Reads POSIX clocks and reports them as millisecond counts or calendar fields. Tick counts come
 * from CLOCK_BOOTTIME and the multimedia time from CLOCK_MONOTONIC. The 32-bit variants keep only
 * the low bits, so they wrap after 2^32 ms (about 49.7 days). Calendar times split CLOCK_REALTIME
 * into local or UTC fields through FromTm.
 */
#include "platform/Time.h"

#include <ctime>

namespace platform {

namespace {

uint64_t BootMilliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    // Milliseconds are whole seconds times 1000 plus nanoseconds truncated, e.g. 5 s and 999999999
    // ns give 5999.
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

SystemTime FromTm(const std::tm& tm, long nanoseconds) {
    SystemTime time{};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    time.year = static_cast<uint16_t>(tm.tm_year + 1900);
    time.month = static_cast<uint16_t>(tm.tm_mon + 1);
    time.dayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    time.day = static_cast<uint16_t>(tm.tm_mday);
    time.hour = static_cast<uint16_t>(tm.tm_hour);
    time.minute = static_cast<uint16_t>(tm.tm_min);
    // A leap second (tm_sec 60) is reported as 59, keeping the field in 0..59.
    time.second = static_cast<uint16_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
    time.milliseconds = static_cast<uint16_t>(nanoseconds / 1000000L);
    return time;
}

}  // namespace

uint64_t TickCount64() {
    return BootMilliseconds(CLOCK_BOOTTIME);
}

uint32_t TickCount() {
    return static_cast<uint32_t>(TickCount64());
}

uint32_t MultimediaTime() {
    return static_cast<uint32_t>(BootMilliseconds(CLOCK_MONOTONIC));
}

SystemTime LocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm{};
    localtime_r(&now.tv_sec, &tm);
    return FromTm(tm, now.tv_nsec);
}

SystemTime UtcTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm{};
    gmtime_r(&now.tv_sec, &tm);
    return FromTm(tm, now.tv_nsec);
}

int64_t UnixTimeMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace platform
