// The Network List Manager's answer: from QUIBEX_NETWORK when set (offline,
// local, internet, or unavailable for a manager that cannot be created),
// else from the host's interfaces and routes. QUIBEX_NETWORK_ROOT names a
// folder laid out like the host's sys/class/net and proc/net, read in their
// place, so tests can build the machine's interfaces and routes.
#include <dirent.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "HostFiles.h"
#include "Machine.h"
#include "platform/SystemInfo.h"

namespace platform {

namespace {

// The host file, or its stand-in below QUIBEX_NETWORK_ROOT.
std::string NetworkFile(const std::string& hostPath) {
    const char* root = detail::HostVariable("QUIBEX_NETWORK_ROOT");
    return root != nullptr && root[0] != '\0' ? root + hostPath : hostPath;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Interfaces other than loopback that are up (or report no state but carry).
std::set<std::string> InterfacesUp() {
    std::set<std::string> up;
    DIR* dir = opendir(NetworkFile("/sys/class/net").c_str());
    if (dir == nullptr) {
        return up;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "lo") {
            continue;
        }
        const std::string base = NetworkFile("/sys/class/net/" + name);
        const std::string state = Trimmed(detail::ReadHostFile(base + "/operstate").value_or(""));
        const std::string carrier = Trimmed(detail::ReadHostFile(base + "/carrier").value_or(""));
        if (state == "up" || (state == "unknown" && carrier == "1")) {
            up.insert(name);
        }
    }
    closedir(dir);
    return up;
}

bool HasDefaultRoute(const std::set<std::string>& up) {
    std::istringstream routes(detail::ReadHostFile(NetworkFile("/proc/net/route")).value_or(""));
    std::string line;
    std::getline(routes, line);  // column titles
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCount, use, metric, mask;
        fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask;
        if (destination == "00000000" && mask == "00000000" && up.count(iface) != 0) {
            return true;
        }
    }
    std::istringstream routes6(
        detail::ReadHostFile(NetworkFile("/proc/net/ipv6_route")).value_or(""));
    while (std::getline(routes6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, next, metric, refCount, use, flags,
            iface;
        fields >> destination >> prefix >> source >> sourcePrefix >> next >> metric >> refCount >>
            use >> flags >> iface;
        if (destination == std::string(32, '0') && prefix == "00" && up.count(iface) != 0) {
            return true;
        }
    }
    return false;
}

Connectivity Answer(uint32_t flags) {
    Connectivity result;
    result.flags = flags;
    result.connectedToInternet = (flags & kConnectivityIpv4Internet) != 0;
    return result;
}

}  // namespace

Connectivity QueryConnectivity() {
    if (const char* simulated = detail::HostVariable("QUIBEX_NETWORK")) {
        if (std::strcmp(simulated, "offline") == 0) {
            return Answer(kConnectivityDisconnected);
        }
        if (std::strcmp(simulated, "local") == 0) {
            return Answer(kConnectivityIpv4LocalNetwork);
        }
        if (std::strcmp(simulated, "internet") == 0) {
            return Answer(kConnectivityIpv4Internet);
        }
        if (std::strcmp(simulated, "unavailable") == 0) {
            Connectivity none;
            none.managerAvailable = false;
            return none;
        }
    }
    const auto up = InterfacesUp();
    if (up.empty()) {
        return Answer(kConnectivityDisconnected);
    }
    return Answer(HasDefaultRoute(up) ? kConnectivityIpv4Internet : kConnectivityIpv4LocalNetwork);
}

}  // namespace platform
