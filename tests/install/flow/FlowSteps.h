#pragma once
// Pipeline events as the flow tests write them: one step of a sequence, and
// the package facts that make the finish start the product.

#include <limits>

#include "install/InstallEvents.h"

namespace quibex::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr wchar_t kProductExe[] = L"C:\\Apps\\Quibex\\Quibex.exe";

struct Step {
    int code;
    double value = 0.0;
    const wchar_t* text = L"";
    uint64_t atMs = 1000;  // the clock when the event is handled
};

inline const Step kExe{IST_CODE_EXE_PATH, 0.0, kProductExe};
inline const Step kAutoStart{IST_CODE_STARTUP_STYLE, 1.0};

}  // namespace quibex::test
