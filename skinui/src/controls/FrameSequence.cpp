/*
 * Holds a frame-name animation set from markup attributes. On each Step it formats the current
 * index into a picture name and moves the index on. With bRound the index turns back at either
 * end. The index and direction persist between calls.
 */
#include "skinui/FrameSequence.h"

#include "markup/AttributeValues.h"
#include "skinui/FrameName.h"

namespace SkinUI {

bool FrameSequence::SetAttribute(std::wstring_view name, std::wstring_view value) {
    // Only the exact word "false" turns a sequence flag off.
    const bool on = value != L"false";
    if (name == L"sequencebkimage") {
        sPattern = value;
    } else if (name == L"sequencecount") {
        uCount = static_cast<std::uint32_t>(std::max(0, ParseInt(value)));
    } else if (name == L"sequencespan") {
        uSpan = static_cast<std::uint32_t>(std::max(0, ParseInt(value)));
    } else if (name == L"sequenceloop") {
        bLoop = on;
    } else if (name == L"autostart") {
        bAutoStart = on;
    } else if (name == L"sequenceround") {
        bRound = on;
    } else {
        return false;
    }
    return true;
}

std::optional<std::wstring> FrameSequence::Step() {
    if (sPattern.empty() || uCount == 0) {
        return std::nullopt;
    }
    // Example with uCount 3 and bRound: names come for 0, 1, 2, then 1, then 0 only if bLoop, then
    // 1 and 2 again. Without bRound, a non-looping run ends after 2 with uCurrent back at 0, so
    // the next call starts over.
    if (bForward && uCurrent > uCount - 1) {
        if (!bRound) {
            uCurrent = 0;
            if (!bLoop) {
                return std::nullopt;
            }
        } else if (uCount < 2) {
            // Turning needs a second frame: the one frame has been shown.
            return std::nullopt;
        } else {
            bForward = false;
            uCurrent = uCount - 2;
        }
    }
    if (!bForward && uCurrent == 0) {
        bForward = true;
        if (!bLoop) {
            return std::nullopt;
        }
    }
    auto name = FormatFrameName(sPattern, uCurrent);
    if (!name) {
        return std::nullopt;
    }
    uCurrent = bForward ? uCurrent + 1 : uCurrent - 1;
    return name;
}

}  // namespace SkinUI
