#pragma once
// A label that plays numbered pictures as its background, one per step.
// The window's timer (key 2100) drives the frames.
#include "skinui/FrameSequence.h"
#include "skinui/LabelUI.h"

namespace SkinUI {

class CSequenceLabelUI : public CLabelUI {
public:
    CSequenceLabelUI() = default;
    // Stops the timer.
    ~CSequenceLabelUI() override;
    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

    void SetSequenceImage(std::wstring_view pattern) { m_sequence.sPattern = pattern; }
    const std::wstring& GetSequenceImage() const { return m_sequence.sPattern; }
    void SetSequenceCount(std::uint32_t count) { m_sequence.uCount = count; }
    std::uint32_t GetSequenceCount() const { return m_sequence.uCount; }
    void SetSequenceSpan(std::uint32_t span) { m_sequence.uSpan = span; }
    std::uint32_t GetSequenceSpan() const { return m_sequence.uSpan; }
    const TFrameSequence& GetSequence() const { return m_sequence; }
    // Back to the first frame, and the timer (key 2100) started with the span.
    void StartSequence();
    // Shows the next frame as the background picture; false when the
    // sequence has stopped.
    bool ShowNextFrame();
    // Autostart: the timer starts when the control is initialised.
    void DoInit() override;
    // Each timer step shows the next frame; a sequence that cannot go on
    // stops its timer.
    void DoEvent(TEventMsg& event) override;

private:
    TFrameSequence m_sequence;
};

}  // namespace SkinUI
