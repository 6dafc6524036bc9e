#pragma once
// The connectivity check. The caller must have initialised COM on its thread
// (platform::InitializeCom).

#include <cstdint>

namespace Utils {

// Reasons in the high 16 bits of the connectivity result.
inline constexpr uint32_t kNetworkReasonConnected = 0;  // or the manager is missing
inline constexpr uint32_t kNetworkReasonNoConnectivity = 1;
inline constexpr uint32_t kNetworkReasonNoInternet = 2;

// Connectivity flags (low 16 bits) | reason << 16.
uint32_t CheckNetwork();

inline uint32_t NetworkReason(uint32_t result) {
    return result >> 16;
}
inline uint32_t NetworkFlags(uint32_t result) {
    return result & 0xFFFF;
}

}  // namespace Utils
