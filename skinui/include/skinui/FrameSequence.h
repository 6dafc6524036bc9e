#pragma once
// The animation state shared by the frame-sequence label and button: a
// numbered file-name pattern, the frame count, the interval and the rules at
// the ends (wrap, reverse, stop).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace SkinUI {

inline constexpr std::uintptr_t kSequenceTimerId = 2100;

struct FrameSequence {
    std::wstring sPattern;
    std::uint32_t uCount = 0;
    std::uint32_t uSpan = 30;
    std::uint32_t uCurrent = 0;
    bool bAutoStart = false;
    bool bLoop = true;
    bool bForward = true;
    bool bRound = false;

    // The sequence attributes; false for any other name.
    bool SetAttribute(std::wstring_view name, std::wstring_view value);
    // One timer step: the name of the frame to show now, or nullopt when the
    // sequence stops here (or cannot name a frame: no pattern, no frames, a
    // pattern without exactly one integer conversion).
    std::optional<std::wstring> Step();
};

}  // namespace SkinUI
