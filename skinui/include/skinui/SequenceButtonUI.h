#pragma once
// A button that plays numbered pictures as its background, one per step;
// while pushed its text may move inside a padding of its own.
#include "skinui/ButtonUI.h"
#include "skinui/FrameSequence.h"

namespace SkinUI {

class CSequenceButtonUI : public CButtonUI {
public:
    CSequenceButtonUI();
    // Stops the timer.
    ~CSequenceButtonUI() override;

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
    Rect m_rcPushedTextPadding;
};

}  // namespace SkinUI
