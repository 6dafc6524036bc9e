#pragma once
// The frame-sequence part of the sequence label and the sequence button,
// written once over the control class it extends (`Base`: CLabelUI or
// CButtonUI): the sequence's markup attributes, its operations, autostart
// and the timer steps. The player stops the timer (key 2100) when the
// control goes, before `Base` does. User-interface thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "skinui/EventMsg.h"
#include "skinui/SequencePlayer.h"

namespace SkinUI {

template <typename Base>
class SequenceControl : public Base {
public:
    // The sequence's own attributes; every other one goes to `Base`.
    void SetAttribute(std::wstring_view name, std::wstring_view value) override {
        if (!m_player.Sequence().SetAttribute(name, value)) {
            Base::SetAttribute(name, value);
        }
    }

    void SetSequenceImage(std::wstring_view pattern) { m_player.Sequence().sPattern = pattern; }
    const std::wstring& GetSequenceImage() const { return m_player.Sequence().sPattern; }
    void SetSequenceCount(std::uint32_t count) { m_player.Sequence().uCount = count; }
    std::uint32_t GetSequenceCount() const { return m_player.Sequence().uCount; }
    void SetSequenceSpan(std::uint32_t span) { m_player.Sequence().uSpan = span; }
    std::uint32_t GetSequenceSpan() const { return m_player.Sequence().uSpan; }
    const FrameSequence& GetSequence() const { return m_player.Sequence(); }
    // Back to the first frame, and the timer (key 2100) started with the span.
    void StartSequence() { m_player.Start(); }
    // The timer stopped; the frame shown stays until the next start.
    void StopSequence() { m_player.Stop(); }
    // Shows the next frame as the background picture; false when the
    // sequence has stopped.
    bool ShowNextFrame() { return m_player.ShowNextFrame(); }
    // Autostart: the timer starts when the control is initialised.
    void DoInit() override {
        Base::DoInit();
        m_player.StartIfAutomatic();
    }
    // Each timer step shows the next frame; a sequence that cannot go on
    // stops its timer.
    void DoEvent(TEventMsg& event) override {
        Base::DoEvent(event);
        m_player.OnEvent(event);
    }

protected:
    // For a control whose defaults differ from the sequence's own.
    FrameSequence& Sequence() { return m_player.Sequence(); }

private:
    SequencePlayer m_player{*this};
};

}  // namespace SkinUI
