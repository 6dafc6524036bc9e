// The manager's window half on the headless backend: timers and their
// native ids, queued notifications from another thread, the modal loop, and
// forgetting controls that are deleted.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "SkinWindow.h"
#include "platform/ui/Headless.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ContainerUI.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;
namespace headless = platform::ui::headless;

const char kWindowMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200" caption="0,0,0,30">
  <VerticalLayout name="body" bkcolor="#FFFFFFFF">
    <Label name="titleLbl" text="title" height="30" />
    <HorizontalLayout name="row" height="60">
      <Button name="bigBtn" width="100" height="40" padding="20,10,0,0" bkcolor="#FF0000FF" />
      <Button name="otherBtn" width="100" height="40" padding="20,10,0,0" bkcolor="#FF00FF00" />
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

class ManagerWindows : public SkinWindowFixture {
protected:
    void SetUp() override {
        SkinWindowFixture::SetUp();
        UseFolder({{"Test.xml", kWindowMarkup}});
    }
    // Counts timer notifications whose wParam equals the key, which tells one control's timers
    // apart.
    static int TimerNotes(const RecordingFrame& frame, ui::WParam key) {
        int count = 0;
        for (const SkinUI::TNotifyMsg& msg : frame.records) {
            count += msg.sType == L"timer" && msg.wParam == key ? 1 : 0;
        }
        return count;
    }
};

TEST_F(ManagerWindows, TimersGetNativeIds17Then18AndARestartKeepsItsId) {
    auto frame = Open(L"Test.xml");
    SkinUI::CWindowUIManager& m = frame->GetManager();
    SkinUI::CControlUI* label = frame->Find(L"titleLbl");

    // Two keys on the same label get native ids 17 and 18 in start order. The 60000 ms timer
    // cannot fire during the test, which lets TimerNotes(2) stay zero.
    ASSERT_TRUE(m.SetTimer(label, 1, 10));
    ASSERT_TRUE(m.SetTimer(label, 2, 60000));
    EXPECT_EQ(m.GetNativeTimerIdForTesting(label, 1), 17u);
    EXPECT_EQ(m.GetNativeTimerIdForTesting(label, 2), 18u);

    EXPECT_TRUE(PumpUntil([&] { return TimerNotes(*frame, 1) >= 3; }))
        << "the control's timer never fired with its key";
    EXPECT_EQ(TimerNotes(*frame, 2), 0);

    // After the kill, 40 ms of pumping is four times the 10 ms interval, and no key-1 note may
    // appear.
    EXPECT_TRUE(m.KillTimer(label, 1));
    frame->records.clear();
    PumpFor(40);
    EXPECT_EQ(TimerNotes(*frame, 1), 0) << "a stopped timer fired";

    // The restarted key 1 gets id 17 back.
    ASSERT_TRUE(m.SetTimer(label, 1, 10)) << "a stopped timer did not restart";
    EXPECT_EQ(m.GetNativeTimerIdForTesting(label, 1), 17u);
    // Running: a second start leaves the interval alone.
    EXPECT_FALSE(m.SetTimer(label, 1, 60000));
    EXPECT_TRUE(PumpUntil([&] { return TimerNotes(*frame, 1) >= 3; }))
        << "starting a running timer again changed its interval";
}

TEST_F(ManagerWindows, WrappedTimerIdsNeverMeetALiveTimer) {
    auto frame = Open(L"Test.xml");
    SkinUI::CWindowUIManager& m = frame->GetManager();
    SkinUI::CControlUI* label = frame->Find(L"titleLbl");
    SkinUI::CControlUI* button = frame->Find(L"bigBtn");
    // The label's long timer stays running through the whole loop as the id the wrap must avoid.
    ASSERT_TRUE(m.SetTimer(label, 1, 60000));
    const std::uintptr_t live = m.GetNativeTimerIdForTesting(label, 1);

    // Far more (control, key) pairs than there are ids, each gone before
    // the next comes.
    std::set<std::uintptr_t> seen;
    // 600 button timers are started and stopped one at a time. KillTimer with only the control
    // stops all of its timers, so each start gets a fresh id, which must be neither the live id
    // nor zero.
    for (unsigned key = 0; key < 600; ++key) {
        ASSERT_TRUE(m.SetTimer(button, key, 60000)) << "timer " << key << " did not start";
        const std::uintptr_t id = m.GetNativeTimerIdForTesting(button, key);
        EXPECT_NE(id, live) << "timer " << key << " took the id of a running timer";
        EXPECT_NE(id, 0u);
        seen.insert(id);
        m.KillTimer(button);
    }
    EXPECT_EQ(m.GetNativeTimerIdForTesting(label, 1), live);
    // Only 253 distinct ids over 600 starts means ids are reused within a fixed range that skips
    // the live timer.
    EXPECT_EQ(seen.size(), 253u) << "ids 1 to 254 less the live one";
}

TEST_F(ManagerWindows, QueuedNotificationsFromAWorkerCoalesceUnlessRepeatIsAllowed) {
    auto frame = Open(L"Test.xml");
    SkinUI::CWindowUIManager& m = frame->GetManager();
    SkinUI::CControlUI* label = frame->Find(L"titleLbl");
    frame->records.clear();
    frame->notes.clear();

    // The two checknet sends pass false as the last flag and collapse into one delivered record
    // carrying the later parameters 2 and 20. The two progress sends pass true, and both arrive.
    std::thread worker([&] {
        m.SendNotify(label, L"checknet", 1, 10, true, false);
        m.SendNotify(label, L"checknet", 2, 20, true, false);
        m.SendNotify(label, L"progress", 3, 30, true, true);
        m.SendNotify(label, L"progress", 4, 40, true, true);
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return frame->Count(L"progress titleLbl") == 2; }));
    // Extra pumping after both progress notes, so a late second checknet would still be counted.
    PumpFor(20);

    ASSERT_EQ(frame->Count(L"checknet titleLbl"), 1) << "the same sender and type came twice";
    for (const SkinUI::TNotifyMsg& msg : frame->records) {
        if (msg.sType == L"checknet") {
            EXPECT_EQ(msg.wParam, 2u) << "the waiting record kept its old parameters";
            EXPECT_EQ(msg.lParam, 20);
        }
    }
    EXPECT_EQ(frame->Count(L"progress titleLbl"), 2) << "repeat allowed keeps both";
}

TEST_F(ManagerWindows, AQueueThatCouldNotPostIsDeliveredByTheNextPost) {
    RecordingFrame frame(L"Test.xml", L"EarlyQueueWnd");
    // No window yet: the deferred-work message cannot be posted.
    frame.GetManager().SendNotify(nullptr, L"early", 1, 0, true);
    // The window is created only after the failed post. The later SendNotify posts again, and that
    // one post delivers both queued notes.
    ASSERT_NE(frame.Create({}, L"early", ui::kStylePopup | ui::kStyleVisible, 0, 0, 0, 300, 200),
              ui::WindowHandle::None);
    frame.GetManager().SendNotify(nullptr, L"later", 2, 0, true);
    EXPECT_TRUE(PumpUntil([&] { return frame.Saw(L"later -"); }))
        << "the queue never drained after a failed post";
    EXPECT_TRUE(frame.Saw(L"early -"));
}

TEST_F(ManagerWindows, ModalLoopDisablesItsOwnerAndGivesItBackBeforeFurtherInput) {
    auto owner = Open(L"Test.xml");
    const ui::WindowHandle ownerWindow = owner->GetHWND();
    RecordingFrame dialog(L"Test.xml", L"DialogWnd");
    ASSERT_NE(dialog.Create(ownerWindow, L"dialog", ui::kStylePopup, 0, 120, 120, 300, 200),
              ui::WindowHandle::None);

    bool ownerDisabledWhileOpen = false;
    bool ownerEnabledAtClose = false;
    bool ownerFocusedAtClose = false;
    // This handler runs inside ShowModal's loop. It records that the owner is disabled, injects a
    // click on the owner that must be lost, and closes the dialog with 7, the value ShowModal
    // returns.
    dialog.onNotify = [&](SkinUI::TNotifyMsg& msg) {
        if (msg.sType == L"windowinit") {
            ownerDisabledWhileOpen = !ui::IsWindowEnabled(ownerWindow);
            // A click on the owner now goes nowhere.
            headless::Click(ownerWindow, CentreOf(owner->Find(L"bigBtn")));
            dialog.Close(7);
        }
    };
    // Sampled at close time: by then the owner must already be enabled again and hold the focus.
    dialog.onClose = [&] {
        ownerEnabledAtClose = ui::IsWindowEnabled(ownerWindow);
        ownerFocusedAtClose = ui::GetFocus() == ownerWindow;
    };
    owner->notes.clear();
    const unsigned result = dialog.ShowModal();

    EXPECT_EQ(result, 7u);
    EXPECT_TRUE(ownerDisabledWhileOpen) << "the owner stayed usable under the modal window";
    EXPECT_TRUE(ownerEnabledAtClose) << "the owner was still disabled when the window closed";
    EXPECT_TRUE(ownerFocusedAtClose) << "the owner did not have the focus back";
    EXPECT_TRUE(dialog.destroyed);
    EXPECT_FALSE(owner->Saw(L"click bigBtn")) << "the disabled owner took a click";

    // Once the modal loop has returned, the same click on the owner gets through.
    headless::Click(ownerWindow, CentreOf(owner->Find(L"bigBtn")));
    Pump();
    EXPECT_TRUE(owner->Saw(L"click bigBtn")) << "the owner takes clicks again";
}

TEST_F(ManagerWindows, DeletedControlsLeaveNoReferencesBehind) {
    auto frame = Open(L"Test.xml");
    SkinUI::CWindowUIManager& m = frame->GetManager();
    SkinUI::CControlUI* button = frame->Find(L"bigBtn");
    auto* row =
        static_cast<SkinUI::IContainerUI*>(frame->Find(L"row")->GetInterface(L"IContainer"));
    const ui::WindowHandle w = frame->GetHWND();
    const ui::Point inside = CentreOf(button);

    // Moving and pressing make the button the hover, pressed and focused control. A timer and a
    // queued notification are then added for it as well.
    headless::MoveMouse(w, inside);
    headless::PressButton(w, inside);
    Pump();
    ASSERT_EQ(m.GetHover(), button);
    ASSERT_EQ(m.GetPressed(), button);
    ASSERT_EQ(m.GetFocus(), button);
    ASSERT_TRUE(m.SetTimer(button, 5, 10));
    m.SendNotify(button, L"later", 0, 0, true);
    frame->notes.clear();

    // Removing the button from the row must clear every manager reference to it at once: hover,
    // pressed, focus, name lookup and timer id.
    ASSERT_TRUE(row->Remove(button));

    EXPECT_EQ(m.GetHover(), nullptr);
    EXPECT_EQ(m.GetPressed(), nullptr);
    EXPECT_EQ(m.GetFocus(), nullptr);
    EXPECT_EQ(m.FindControl(L"bigBtn"), nullptr);
    EXPECT_EQ(m.GetNativeTimerIdForTesting(button, 5), 0u);
    // Releasing nearby and pumping 40 ms gives the old timer and queued note the chance to fire;
    // neither may arrive.
    headless::MoveMouse(w, {inside.x + 5, inside.y});
    headless::ReleaseButton(w, {inside.x + 5, inside.y});
    PumpFor(40);
    EXPECT_FALSE(frame->SawType(L"later")) << "a queued notification of a deleted control arrived";
    EXPECT_FALSE(frame->SawType(L"timer"));
}

}  // namespace
}  // namespace quibex::test
