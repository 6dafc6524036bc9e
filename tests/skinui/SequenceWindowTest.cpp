// Frame-sequence controls on a live window: the 2100 timer steps through
// the frames, autostart, StartSequence, StopSequence, and sequences that cannot go on stop
// their timer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "SkinWindow.h"
#include "platform/Text.h"
#include "skinui/OptionUI.h"
#include "skinui/SequenceButtonUI.h"
#include "skinui/SequenceLabelUI.h"

namespace quibex::test {
namespace {

// Builds a 200×200 window whose layout holds one 160×160 control named progressAnLb, of type
// `element`. `sequenceAttributes` is pasted into that control's tag as it stands, so it must be
// well-formed attribute text.
std::string Markup(const std::string& sequenceAttributes,
                   const std::string& element = "SequenceLabel") {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="200,200">
  <VerticalLayout>
    <)" + element +
           R"( name="progressAnLb" width="160" height="160" )" + sequenceAttributes + R"( />
  </VerticalLayout>
</Window>)";
}

// Sequence steps are observed in two ways. FramesOver puts a listener on the control and reads its
// background at each sequence timer event. TimerSteps counts the "timer" notifications the window
// has recorded since it opened.
class Sequences : public SkinWindowFixture {
protected:
    // The frame shown before each of the label's timer steps, recorded
    // until `steps` steps have run.
    std::vector<std::wstring> FramesOver(RecordingFrame& frame, std::size_t steps) {
        std::vector<std::wstring> shown;
        SkinUI::CControlUI* label = frame.Find(L"progressAnLb");
        label->AddEventListener([&shown, label](SkinUI::TEventMsg& event) {
            if (event.Type == SkinUI::UIEVENT_TIMER && event.wParam == SkinUI::kSequenceTimerId) {
                shown.push_back(label->GetBkImage());
            }
            return true;
        });
        // EXPECT rather than ASSERT, so a timeout still returns what was recorded; callers then
        // check the size themselves.
        EXPECT_TRUE(PumpUntil([&] { return shown.size() >= steps; }, 10000))
            << "only " << shown.size() << " timer steps came";
        return shown;
    }
    // Returns shown.size() when `name` never appears. With more than two entries, that fails the
    // callers' ASSERT_LE(first, 2u).
    static std::size_t FirstOf(const std::vector<std::wstring>& shown, const std::wstring& name) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == name) {
                return i;
            }
        }
        return shown.size();
    }
    // %03d pads the index to three digits (7 gives "007"), which matches the markup's "%.3d"
    // pattern. Eight wide characters hold up to seven digits plus the terminator.
    static std::wstring FrameName(int index) {
        wchar_t digits[8];
        std::swprintf(digits, 8, L"%03d", index);
        return std::wstring(L"res\\mainWnd\\installBtnAnimate\\") + digits + L".png";
    }
    // Counts only timer notifications carrying kSequenceTimerId, so other timers on the window do
    // not count as steps.
    int TimerSteps(const RecordingFrame& frame) {
        int steps = 0;
        for (const SkinUI::TNotifyMsg& msg : frame.records) {
            steps += msg.sType == L"timer" && msg.wParam == SkinUI::kSequenceTimerId ? 1 : 0;
        }
        return steps;
    }
    // A running sequence of `element` stopped: no more steps, its frame
    // stays; started again, it steps again.
    template <typename Control>
    void StopKeepsTheFrameAndStartResumes(const std::string& element) {
        // Four frames every 5 ms with autostart, so the sequence is running as soon as the window
        // opens.
        UseFolder({{"Test.xml", Markup(R"(sequencebkimage="f%d" sequencecount="4" )"
                                       R"(sequencespan="5" autostart="true")",
                                       element)}});
        auto frame = Open(L"Test.xml");
        auto* control = dynamic_cast<Control*>(frame->Find(L"progressAnLb"));
        ASSERT_NE(control, nullptr) << element;
        // Two steps prove the timer is running before it is stopped.
        ASSERT_TRUE(PumpUntil([&] { return TimerSteps(*frame) >= 2; }, 10000)) << element;
        control->StopSequence();
        const int stepsWhenStopped = TimerSteps(*frame);
        const std::wstring shown = control->GetBkImage();
        // 60 ms is twelve 5 ms spans: a sequence still running would add steps in that time.
        PumpFor(60);
        EXPECT_EQ(TimerSteps(*frame), stepsWhenStopped) << element << " stepped after it stopped";
        EXPECT_EQ(control->GetBkImage(), shown) << element;
        EXPECT_FALSE(shown.empty()) << element;
        control->StartSequence();
        EXPECT_TRUE(PumpUntil([&] { return TimerSteps(*frame) > stepsWhenStopped; }, 10000))
            << "a stopped " << element << " did not start again";
    }
};

TEST_F(Sequences, TheSpinnerCyclesThroughItsTwentyFourFramesEvery30Ms) {
    // Backslashes stay literal in the raw string, so the pattern matches FrameName.
    // sequenceround="false" makes the sequence wrap from 023 back to 000.
    UseFolder({{"Test.xml", Markup(R"(sequencebkimage="res\mainWnd\installBtnAnimate\%.3d.png" )"
                                   R"(sequencecount="24" sequenceround="false" sequencespan="30" )"
                                   R"(autostart="true")")}});
    auto frame = Open(L"Test.xml");
    const auto started = std::chrono::steady_clock::now();
    // 27 steps: up to two taken while the window opened, plus the 25 the loop below checks.
    const std::vector<std::wstring> shown = FramesOver(*frame, 27);
    const auto elapsed = std::chrono::steady_clock::now() - started;

    ASSERT_GE(shown.size(), 27u);
    // Each step shows the frame the previous one set; the window may have
    // taken a step or two while it opened.
    const std::size_t first = FirstOf(shown, FrameName(0));
    ASSERT_LE(first, 2u) << "frame 000 did not come first";
    // At i = 24, i % 24 is 0: after the last frame, the sequence starts again at 000 rather than
    // turning back.
    for (std::size_t i = 0; i + first < shown.size() && i < 25; ++i) {
        EXPECT_EQ(shown[first + i], FrameName(static_cast<int>(i % 24))) << "step " << i;
    }
    // 25 intervals of 30 ms cannot pass sooner.
    EXPECT_GE(elapsed, std::chrono::milliseconds(24 * 30));
}

// With four frames, a round sequence goes f0 f1 f2 f3, then turns back f2 f1 f0, then up again.
// Neither end repeats at a turn, so ten steps show f0 and f3 only where the expected list has
// them.
TEST_F(Sequences, ARoundSequenceShowsEachEndOnceAndTurns) {
    UseFolder({{"Test.xml", Markup(R"(sequencebkimage="f%d" sequencecount="4" )"
                                   R"(sequencespan="5" autostart="true" sequenceround="true")")}});
    auto frame = Open(L"Test.xml");
    const std::vector<std::wstring> shown = FramesOver(*frame, 12);
    const std::vector<std::wstring> expected = {L"f0", L"f1", L"f2", L"f3", L"f2",
                                                L"f1", L"f0", L"f1", L"f2", L"f3"};
    ASSERT_GE(shown.size(), 12u);
    const std::size_t first = FirstOf(shown, L"f0");
    ASSERT_LE(first, 2u);
    // Safe because first ≤ 2 and 12 steps were recorded, so first + 10 never passes the end.
    const std::vector<std::wstring> order(shown.begin() + static_cast<std::ptrdiff_t>(first),
                                          shown.begin() + static_cast<std::ptrdiff_t>(first) + 10);
    EXPECT_EQ(order, expected);
}

TEST_F(Sequences, StartSequenceStartsFromTheFirstFrame) {
    UseFolder(
        {{"Test.xml", Markup(R"(sequencebkimage="f%d" sequencecount="3" sequencespan="5")")}});
    auto frame = Open(L"Test.xml");
    auto* label = static_cast<SkinUI::CSequenceLabelUI*>(
        frame->Find(L"progressAnLb")->GetInterface(L"SequenceLabel"));
    ASSERT_NE(label, nullptr);
    // No autostart attribute, so 30 ms of pumping must give no timer steps at all.
    PumpFor(30);
    EXPECT_EQ(TimerSteps(*frame), 0) << "a sequence without autostart ran";
    label->StartSequence();
    const std::vector<std::wstring> shown = FramesOver(*frame, 3);
    // The listener reads the background before the step runs, so the first step still sees the
    // empty background; f0 appears at the second reading.
    EXPECT_EQ(shown[0], L"") << "a frame was shown before the first step";
    EXPECT_EQ(shown[1], L"f0");
    EXPECT_EQ(shown[2], L"f1");
}

TEST_F(Sequences, StopSequenceEndsTheStepsAndKeepsTheFrameShown) {
    StopKeepsTheFrameAndStartResumes<SkinUI::CSequenceLabelUI>("SequenceLabel");
}

TEST_F(Sequences, AButtonStopsItsSequenceLikeALabel) {
    StopKeepsTheFrameAndStartResumes<SkinUI::CSequenceButtonUI>("SequenceButton");
}

// The typed FindControl returns the control for its own class and for a base class (CLabelUI). It
// returns null for an unrelated class or an unknown name.
TEST_F(Sequences, ATypedFindGivesTheControlOnlyAsItsOwnKind) {
    UseFolder({{"Test.xml", Markup(R"(sequencebkimage="f%d" sequencecount="3")")}});
    auto frame = Open(L"Test.xml");
    SkinUI::CControlUI* any = frame->FindControl(L"progressAnLb");
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(frame->FindControl<SkinUI::CSequenceLabelUI>(L"progressAnLb"), any);
    EXPECT_EQ(frame->FindControl<SkinUI::CLabelUI>(L"progressAnLb"), any) << "a base kind";
    EXPECT_EQ(frame->FindControl<SkinUI::COptionUI>(L"progressAnLb"), nullptr)
        << "a control of another kind was handed out";
    EXPECT_EQ(frame->FindControl<SkinUI::CSequenceLabelUI>(L"noSuchControl"), nullptr);
}

TEST_F(Sequences, SequencesThatCannotGoOnStopTheirTimer) {
    // `steps` is the number of timer notifications the window records in 150 ms. At a 5 ms span, a
    // timer still running would record about thirty.
    const struct {
        const char* what;
        std::string attributes;
        int steps;
    } kCases[] = {
        {"no frames", R"(sequencebkimage="f%d" sequencecount="0")", 1},
        {"a pattern that names no frame", R"(sequencebkimage="f%s" sequencecount="4")", 1},
        {"the end without looping",
         R"(sequencebkimage="f%d" sequencecount="2" sequenceloop="false")", 3},
    };
    int window = 0;
    for (const auto& c : kCases) {
        UseFolder({{"Test.xml", Markup(c.attributes + R"( sequencespan="5" autostart="true")")}});
        // Each case opens its window under a different name (SeqWnd0, SeqWnd1, SeqWnd2), so the
        // windows do not collide.
        auto frame = Open(L"Test.xml", {}, L"SeqWnd" + std::to_wstring(window++));
        PumpFor(150);
        EXPECT_EQ(TimerSteps(*frame), c.steps) << c.what;
    }
}

}  // namespace
}  // namespace quibex::test
