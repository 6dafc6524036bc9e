#pragma once
// A label that plays numbered pictures as its background, one per step.
// The window's timer (key 2100) drives the frames; destroying the label
// stops it.
#include "skinui/LabelUI.h"
#include "skinui/SequencePlayer.h"

namespace SkinUI {

class CSequenceLabelUI : public CLabelUI {
public:
    CSequenceLabelUI() = default;
    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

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
    void DoInit() override;
    // Each timer step shows the next frame; a sequence that cannot go on
    // stops its timer.
    void DoEvent(TEventMsg& event) override;

private:
    SequencePlayer m_player{*this};
};

}  // namespace SkinUI
