#pragma once
// A button that plays numbered pictures as its background, one per step;
// while pushed its text may move inside a padding of its own.
#include "skinui/ButtonUI.h"
#include "skinui/FrameSequence.h"

namespace SkinUI {

class CSequenceButtonUI : public CButtonUI {
public:
    CSequenceButtonUI();

    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(DeviceContext& dc) override;

    void SetSequenceImage(std::wstring_view pattern) { m_sequence.sPattern = pattern; }
    const std::wstring& GetSequenceImage() const { return m_sequence.sPattern; }
    void SetSequenceCount(std::uint32_t count) { m_sequence.uCount = count; }
    std::uint32_t GetSequenceCount() const { return m_sequence.uCount; }
    void SetSequenceSpan(std::uint32_t span) { m_sequence.uSpan = span; }
    std::uint32_t GetSequenceSpan() const { return m_sequence.uSpan; }
    const TFrameSequence& GetSequence() const { return m_sequence; }
    const Rect& GetPushedTextPadding() const { return m_rcPushedTextPadding; }
    void SetPushedTextPadding(const Rect& padding);
    void StartSequence() { m_sequence.uCurrent = 0; }
    bool ShowNextFrame();

private:
    TFrameSequence m_sequence;
    Rect m_rcPushedTextPadding;
};

}  // namespace SkinUI
