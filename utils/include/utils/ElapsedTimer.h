#pragma once
// Seconds since a start tick; the caller sets the start tick and the running
// flag itself.

#include <cstdint>

namespace Utils {

class ElapsedTimer {
public:
    // Elapsed seconds; 0 while not running. The 32-bit tick wraps, and the
    // difference is taken modulo 2^32 so a wrap in between still counts right.
    float Elapsed() const;

    // Convenience: start tick := now, running.
    void Start();
    void Stop() { running = false; }

    uint32_t startTick = 0;
    bool running = false;
};

}  // namespace Utils
