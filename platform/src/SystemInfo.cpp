/*
 * Answers system queries from host state and QUIBEX_ variables. The reported Windows version comes
 * from QUIBEX_WINDOWS_VERSION or a fixed default, the screen metrics from the shared screen-size
 * lookup, and the WOW64 answer from QUIBEX_WOW64 or the host machine. It also makes random
 * version-4 GUIDs from getrandom, and its COM calls do nothing.
 */
#include "platform/SystemInfo.h"

#include <sys/random.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Machine.h"
#include "ScreenSize.h"
#include "platform/Errors.h"

namespace platform {

namespace {

constexpr WindowsVersion kDefaultVersion{10, 0, 19045};

// "10.0.19045" -> {10, 0, 19045}; nullopt unless three (or two) numbers.
std::optional<WindowsVersion> ParseVersion(const char* text) {
    WindowsVersion version;
    uint32_t* parts[] = {&version.major, &version.minor, &version.build};
    const char* cursor = text;
    int count = 0;
    while (count < 3) {
        // Each part must start with a digit, which rejects the signs and spaces strtoul would
        // accept; "10.0." fails here after the last dot.
        if (*cursor < '0' || *cursor > '9') {
            return std::nullopt;
        }
        char* end = nullptr;
        errno = 0;
        const unsigned long value = std::strtoul(cursor, &end, 10);
        // Bounds each part to 32 bits where unsigned long is wider.
        if (errno != 0 || value > 0xFFFFFFFFul) {
            return std::nullopt;
        }
        *parts[count++] = static_cast<uint32_t>(value);
        cursor = end;
        if (*cursor == '\0') {
            break;
        }
        if (*cursor != '.') {
            return std::nullopt;
        }
        ++cursor;
    }
    // Text left after three parts fails, e.g. "10.0.19045.1"; "10.0" passes with two parts and
    // leaves build as WindowsVersion initializes it.
    if (*cursor != '\0' || count < 2) {
        return std::nullopt;
    }
    return version;
}

bool SwitchIsOn(const char* name, bool fallback) {
    const char* value = detail::HostVariable(name);
    if (value == nullptr || value[0] == '\0') {
        return fallback;
    }
    // Only "0" and "false" turn a switch off; any other non-empty value, "no" and "False"
    // included, turns it on.
    return std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0;
}

bool HostIs64Bit() {
    utsname name{};
    if (uname(&name) != 0) {
        return sizeof(void*) == 8;
    }
    const std::string machine = name.machine;
    // A 32-bit build on a 64-bit kernel still counts as 64-bit through the machine name.
    return machine == "x86_64" || machine == "aarch64" || machine == "ppc64le" ||
           machine == "s390x" || machine == "riscv64" || sizeof(void*) == 8;
}

}  // namespace

WindowsVersion GetWindowsVersion() {
    const char* text = detail::HostVariable("QUIBEX_WINDOWS_VERSION");
    if (text == nullptr || text[0] == '\0') {
        return kDefaultVersion;
    }
    // Unparsable text falls back to the whole default; the build keeps only its low 16 bits, so
    // 70000 becomes 4464.
    WindowsVersion version = ParseVersion(text).value_or(kDefaultVersion);
    version.build &= 0xFFFF;
    return version;
}

void NoteDisplayScreenSize(int width, int height) {
    detail::NoteDisplaySize(detail::ScreenSize{width, height});
}

int GetSystemMetric(int index) {
    switch (index) {
        case kMetricScreenWidth:
            return detail::PrimaryScreenSize().width;
        case kMetricScreenHeight:
            return detail::PrimaryScreenSize().height;
        case kMetricServerR2: {
            // Only Windows Server 2003 R2 answers non-zero.
            const WindowsVersion version = GetWindowsVersion();
            return version.major == 5 && version.minor == 2 && SwitchIsOn("QUIBEX_SERVER_R2", false)
                       ? 1
                       : 0;
        }
        default:
            // Unknown metric indexes answer 0.
            return 0;
    }
}

bool IsWow64() {
    return SwitchIsOn("QUIBEX_WOW64", HostIs64Bit());
}

uint16_t NativeProcessorArchitecture() {
    constexpr uint16_t kArchitectureAmd64 = 9;
    constexpr uint16_t kArchitectureIntel = 0;
    return IsWow64() ? kArchitectureAmd64 : kArchitectureIntel;
}

bool NewGuid(Guid* guid) {
    if (guid == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    uint8_t bytes[16];
    size_t filled = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on from where it stopped until all 16 bytes are filled.
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            SetLastError(kErrorInvalidFunction);
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    // Byte 0 becomes the most significant byte of data1, so bytes 12 34 56 78 give 0x12345678.
    guid->data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                  static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    guid->data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    // Version 4 (random) and the RFC 4122 variant.
    guid->data3 = static_cast<uint16_t>(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
    std::memcpy(guid->data4.data(), bytes + 8, 8);
    // The top two bits are forced to 10: e.g. 0xFF becomes 0xBF.
    guid->data4[0] = static_cast<uint8_t>((guid->data4[0] & 0x3F) | 0x80);
    return true;
}

// Nothing needs setting up for COM here, so initialization always succeeds and the paired
// uninitialize has nothing to undo.
bool InitializeCom() {
    return true;
}

void UninitializeCom() {}

}  // namespace platform
