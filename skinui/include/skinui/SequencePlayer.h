#pragma once
// Plays a frame sequence as the background picture of the control that holds
// it, driven by that control's timer 2100 in its window. SequenceControl
// holds one for both frame-sequence controls and passes their initialisation
// and events on to it. User-interface thread only. Destroying the player stops the
// timer, so the control's timer ends before its base classes go.
#include "skinui/EventMsg.h"
#include "skinui/FrameSequence.h"

namespace SkinUI {

class CControlUI;

class SequencePlayer {
public:
    // `owner` holds the player and outlives it.
    explicit SequencePlayer(CControlUI& owner) : m_owner(owner) {}
    ~SequencePlayer();
    SequencePlayer(const SequencePlayer&) = delete;
    SequencePlayer& operator=(const SequencePlayer&) = delete;

    FrameSequence& Sequence() { return m_sequence; }
    const FrameSequence& Sequence() const { return m_sequence; }
    // Back to the first frame, and the timer started with the span.
    void Start();
    // When the control is initialised: autostart starts the timer; the
    // current frame stays where it is.
    void StartIfAutomatic();
    // The timer stopped; the frame shown stays.
    void Stop() { StopTimer(); }
    // Shows the next frame as the owner's background picture; false when the
    // sequence has stopped.
    bool ShowNextFrame();
    // A timer step of the owner shows the next frame; a sequence that cannot
    // go on stops its timer. Other events are not the player's.
    void OnEvent(const TEventMsg& event);

private:
    void StartTimer();
    void StopTimer();

    CControlUI& m_owner;
    FrameSequence m_sequence;
};

}  // namespace SkinUI
