#include "skinui/SequencePlayer.h"

#include "skinui/ControlUI.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

SequencePlayer::~SequencePlayer() {
    StopTimer();
}

void SequencePlayer::Start() {
    m_sequence.uCurrent = 0;
    StartTimer();
}

void SequencePlayer::StartIfAutomatic() {
    if (m_sequence.bAutoStart) {
        StartTimer();
    }
}

bool SequencePlayer::ShowNextFrame() {
    const auto frame = m_sequence.Step();
    if (!frame) {
        return false;
    }
    m_owner.SetBkImage(*frame);
    return true;
}

void SequencePlayer::OnEvent(const TEventMsg& event) {
    if (event.Type != UIEVENT_TIMER || event.wParam != kSequenceTimerId ||
        m_sequence.sPattern.empty()) {
        return;
    }
    // A sequence without frames, at its end without looping, or with a
    // pattern that names no frame would otherwise tick for ever.
    if (!ShowNextFrame()) {
        StopTimer();
    }
}

void SequencePlayer::StartTimer() {
    if (CWindowUIManager* manager = m_owner.GetManager()) {
        manager->SetTimer(&m_owner, kSequenceTimerId, m_sequence.uSpan);
    }
}

void SequencePlayer::StopTimer() {
    if (CWindowUIManager* manager = m_owner.GetManager()) {
        manager->KillTimer(&m_owner, kSequenceTimerId);
    }
}

}  // namespace SkinUI
