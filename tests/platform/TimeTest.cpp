/*
 * Checks that the tick counters advance across a 20 ms sleep and that the 32-bit tick count is the
 * low half of the 64-bit one. It also checks that local time and UTC differ by the offset of the
 * TZ zone set for the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "FreshMachine.h"
#include "platform/Threads.h"
#include "platform/Time.h"

namespace {

class TimeTest : public quibex::test::FreshMachine {};

TEST_F(TimeTest, TickCountsMoveForward) {
    const uint64_t first = platform::TickCount64();
    const uint32_t mm = platform::MultimediaTime();
    platform::Sleep(20);
    EXPECT_GE(platform::TickCount64() - first, 20u);
    // The cast keeps the subtraction correct even if the 32-bit counter wraps between the two
    // reads.
    EXPECT_GE(static_cast<uint32_t>(platform::MultimediaTime() - mm), 20u);
    const uint32_t low = platform::TickCount();
    const uint64_t full = platform::TickCount64();
    // The low count is read first, so the truncated full count can only be equal or slightly ahead
    // of it; 60000 ms is the slack allowed.
    EXPECT_LT(static_cast<uint32_t>(full) - low, 60000u)
        << "the 32-bit count is the low half of the 64-bit one";
}

TEST_F(TimeTest, LocalAndUtcTimeFollowTheTimeZone) {
    // In POSIX zone syntax, "CST-8" means eight hours ahead of UTC. tzset makes the C library pick
    // up the new zone.
    setEnv("TZ", "CST-8");
    tzset();
    const int64_t before = platform::UnixTimeMilliseconds();
    const platform::SystemTime local = platform::LocalTime();
    const platform::SystemTime utc = platform::UtcTime();
    std::tm expected{};
    const std::time_t seconds = static_cast<std::time_t>(before / 1000);
    gmtime_r(&seconds, &expected);
    EXPECT_EQ(utc.year, expected.tm_year + 1900);
    EXPECT_LT(utc.milliseconds, 1000);
    EXPECT_LE(utc.dayOfWeek, 6);
    // Eight hours ahead of UTC (a minute may pass between the two calls).
    const int difference =
        ((local.hour * 60 + local.minute) - (utc.hour * 60 + utc.minute) + 1440) % 1440;
    EXPECT_GE(difference, 479);
    EXPECT_LE(difference, 481);
    // The zone is unset and tzset is called again so that later tests see the default zone.
    setEnv("TZ", std::nullopt);
    tzset();
}

}  // namespace
