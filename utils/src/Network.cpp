/*
 * Reports network state in one number: the low 16 bits hold the connectivity flags and the upper
 * bits hold a reason code.
 */
#include "utils/Network.h"

#include "platform/SystemInfo.h"
#include "utils/Log.h"

namespace Utils {

uint32_t CheckNetwork() {
    uint32_t connectivity = 0;
    uint32_t reason = kNetworkReasonConnected;
    const platform::Connectivity answer = platform::QueryConnectivity();
    // When the connectivity manager cannot be asked, the result is the connected reason with no
    // flags.
    if (answer.managerAvailable) {
        connectivity = answer.flags & 0xFFFF;
        if (connectivity == 0) {
            QUIBEX_LOG(L"Utils::CheckNetwork", L"GetConnectivity %d", connectivity);
            reason = kNetworkReasonNoConnectivity;
        } else if (!answer.connectedToInternet) {
            const int connected = 0;  // VARIANT_FALSE
            QUIBEX_LOG(L"Utils::CheckNetwork", L"get_IsConnectedToInternet:%d", connected);
            reason = kNetworkReasonNoInternet;
        }
    }
    // For example, flags 0x0040 with no internet give 0x0040 | (kNetworkReasonNoInternet << 16).
    return connectivity | reason << 16;
}

}  // namespace Utils
