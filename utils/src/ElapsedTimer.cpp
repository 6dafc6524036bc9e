/*
 * Measures the seconds since Start from the millisecond tick count. A timer that was never started
 * reads 0.
 */
#include "utils/ElapsedTimer.h"

#include "platform/Time.h"

namespace Utils {

float ElapsedTimer::Elapsed() const {
    if (!running) {
        return 0.0f;
    }
    // Unsigned subtraction keeps the result right across one wraparound of the counter.
    const uint32_t ticks = platform::TickCount() - startTick;
    return static_cast<float>(static_cast<double>(ticks) / 1000.0);
}

void ElapsedTimer::Start() {
    startTick = platform::TickCount();
    running = true;
}

}  // namespace Utils
