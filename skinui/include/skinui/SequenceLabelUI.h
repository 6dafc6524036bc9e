#pragma once
// A label that plays numbered pictures as its background, one per step.
// The window's timer drives `ShowNextFrame`.
#include "skinui/FrameSequence.h"
#include "skinui/LabelUI.h"

namespace SkinUI {

class CSequenceLabelUI : public CLabelUI {
public:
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
    // Back to the first frame.
    void StartSequence() { m_sequence.uCurrent = 0; }
    // Shows the next frame as the background picture; false when the
    // sequence has stopped.
    bool ShowNextFrame();

private:
    TFrameSequence m_sequence;
};

}  // namespace SkinUI
