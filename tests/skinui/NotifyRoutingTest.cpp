// Where a notification goes once a control sends it: the virtual window the
// control names, the control's own listeners, the window's receivers; and
// the messages of native child windows reflected back to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SkinWindow.h"
#include "platform/Text.h"
#include "platform/ui/Headless.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/NotifyPump.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;
namespace headless = platform::ui::headless;

const char kWindowMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200">
  <HorizontalLayout bkcolor="#FFFFFFFF">
    <Button name="pageBtn" width="60" height="40" virtualwnd="Page" bkcolor="#FF0000FF" />
    <Button name="plainBtn" width="60" height="40" bkcolor="#FF00FF00" />
    <Button name="strayBtn" width="60" height="40" virtualwnd="nowhere" bkcolor="#FFFF0000" />
    <Control />
  </HorizontalLayout>
</Window>)";

// A page of the window with its own "click" handler, as a sub-pump.
class PagePump : public SkinUI::CNotifyPump {
public:
    const SkinUI::TNotifyMap* GetNotifyMap() const override { return &kMap; }
    void OnClick(SkinUI::TNotifyMsg& msg) { clicked.push_back(msg.pSender->GetName()); }
    std::vector<std::wstring> clicked;

    static const SkinUI::TNotifyMapEntry kEntries[];
    static const SkinUI::TNotifyMap kMap;
};
const SkinUI::TNotifyMapEntry PagePump::kEntries[] = {
    SkinUI::NotifyOnRecord<PagePump, &PagePump::OnClick>(L"click"),
};
const SkinUI::TNotifyMap PagePump::kMap{&SkinUI::CNotifyPump::kNotifyMap, kEntries};

// The window's own "click" handler records instead of closing anything.
class RoutingFrame : public RecordingFrame {
public:
    using RecordingFrame::RecordingFrame;
    std::vector<std::wstring> clicked;

protected:
    void OnClick(SkinUI::TNotifyMsg& msg) override { clicked.push_back(msg.pSender->GetName()); }
};

class NotifyRouting : public SkinWindowFixture {
protected:
    void SetUp() override {
        SkinWindowFixture::SetUp();
        UseFolder({{"Test.xml", kWindowMarkup}});
    }
    std::unique_ptr<RoutingFrame> OpenRouting() {
        auto frame = std::make_unique<RoutingFrame>(L"Test.xml", L"RoutingWnd");
        EXPECT_NE(frame->Create({}, L"routing", ui::kStylePopup | ui::kStyleVisible, 0, 100, 100,
                                300, 200),
                  ui::WindowHandle::None);
        ui::SetFocus(frame->GetHWND());
        RoutingFrame* raw = frame.get();
        EXPECT_TRUE(PumpUntil([raw] { return raw->SawType(L"windowinit"); }));
        return frame;
    }
    static const SkinUI::TNotifyMsg* LastOf(const RecordingFrame& frame, const std::wstring& type) {
        for (auto it = frame.records.rbegin(); it != frame.records.rend(); ++it) {
            if (it->sType == type) {
                return &*it;
            }
        }
        return nullptr;
    }
};

TEST_F(NotifyRouting, AControlsVirtualWindowGetsItsNotificationsFirst) {
    PagePump page;  // outlives the window, which may notify while it closes
    auto frame = OpenRouting();
    // Virtual window names compare ignoring case.
    ASSERT_TRUE(frame->AddVirtualWnd(L"page", &page));

    struct Case {
        const wchar_t* button;
        const wchar_t* virtualWnd;
        bool pageHandles;
    };
    const Case kCases[] = {
        {L"pageBtn", L"Page", true},
        {L"plainBtn", L"", false},
        // A virtual window nobody registered leaves the record to the window's map.
        {L"strayBtn", L"nowhere", false},
    };
    for (const Case& c : kCases) {
        page.clicked.clear();
        frame->clicked.clear();
        headless::Click(frame->GetHWND(), CentreOf(frame->Find(c.button)));
        Pump();
        const SkinUI::TNotifyMsg* click = LastOf(*frame, L"click");
        ASSERT_NE(click, nullptr) << "no click from " << platform::WideToUtf8(c.button);
        EXPECT_EQ(click->sVirtualWnd, c.virtualWnd)
            << "the click of " << platform::WideToUtf8(c.button)
            << " named the wrong virtual window";
        const std::vector<std::wstring> byButton{c.button};
        EXPECT_EQ(page.clicked, c.pageHandles ? byButton : std::vector<std::wstring>{})
            << platform::WideToUtf8(c.button);
        EXPECT_EQ(frame->clicked, c.pageHandles ? std::vector<std::wstring>{} : byButton)
            << platform::WideToUtf8(c.button);
    }

    // A queued notification carries the name too.
    frame->GetManager().SendNotify(frame->Find(L"pageBtn"), L"later", 0, 0, true);
    ASSERT_TRUE(PumpUntil([&] { return frame->SawType(L"later"); }));
    EXPECT_EQ(LastOf(*frame, L"later")->sVirtualWnd, L"Page");
}

TEST_F(NotifyRouting, AListenerThatRefusesStopsTheLaterListenersButNotTheWindow) {
    auto frame = OpenRouting();
    SkinUI::CControlUI* button = frame->Find(L"plainBtn");
    std::vector<std::string> heard;
    button->AddNotifyListener([&heard](SkinUI::TNotifyMsg& msg) {
        heard.push_back("first " + platform::WideToUtf8(msg.sType));
        return msg.sType != L"click";
    });
    button->AddNotifyListener([&heard](SkinUI::TNotifyMsg& msg) {
        heard.push_back("second " + platform::WideToUtf8(msg.sType));
        return true;
    });
    frame->notes.clear();
    heard.clear();

    headless::Click(frame->GetHWND(), CentreOf(button));
    Pump();

    const auto heardOnce = [&heard](const std::string& what) {
        return std::count(heard.begin(), heard.end(), what) == 1;
    };
    EXPECT_TRUE(heardOnce("first setfocus") && heardOnce("second setfocus"))
        << "an accepted record did not reach every listener";
    EXPECT_TRUE(heardOnce("first click"));
    EXPECT_FALSE(heardOnce("second click")) << "a refused record went on to the next listener";
    EXPECT_TRUE(frame->Saw(L"click plainBtn")) << "the window's receivers lost the refused click";
    EXPECT_EQ(frame->clicked, std::vector<std::wstring>{L"plainBtn"});
}

// A native child window that answers the messages reflected to it.
struct ReflectedMessage {
    ui::MessageId message;
    ui::WParam wParam;
    ui::LParam lParam;
};
std::vector<ReflectedMessage>& Reflected() {
    static std::vector<ReflectedMessage> seen;
    return seen;
}
constexpr ui::MessageResult kChildAnswer = 0x5A;

ui::MessageResult ChildProc(ui::WindowHandle w, ui::MessageId m, ui::WParam wp, ui::LParam lp) {
    if (m >= ui::kMsgReflectBase && m < ui::kMsgReflectBase + ui::kMsgUser) {
        Reflected().push_back({m, wp, lp});
        return kChildAnswer;
    }
    return ui::DefWindowProc(w, m, wp, lp);
}

TEST_F(NotifyRouting, MessagesOfNativeChildWindowsAreReflectedToThem) {
    auto frame = OpenRouting();
    ui::WindowClass childClass;
    childClass.name = L"ReflectProbe";
    childClass.procedure = &ChildProc;
    ASSERT_NE(ui::RegisterWindowClass(childClass), ui::RegisterResult::Invalid);
    const ui::WindowHandle child =
        ui::CreateWindowEx(0, L"ReflectProbe", L"", ui::kStyleChild | ui::kStyleVisible, 200, 50,
                           40, 20, frame->GetHWND(), 7, nullptr);
    ASSERT_NE(child, ui::WindowHandle::None);
    const auto childWord = static_cast<ui::LParam>(child);
    const ui::NotifyHeader header{child, 7, 12};
    const auto headerWord = reinterpret_cast<ui::LParam>(&header);

    struct Case {
        const char* what;
        ui::MessageId message;
        ui::WParam wParam;
        ui::LParam lParam;
    };
    const Case kCases[] = {
        {"command", ui::kMsgCommand, ui::MakeWParam(7, 0x0300), childWord},
        {"notify", ui::kMsgNotify, 7, headerWord},
        {"edit colour", ui::kMsgCtlColorEdit, 0x1234, childWord},
        {"static colour", ui::kMsgCtlColorStatic, 0x1234, childWord},
    };
    for (const Case& c : kCases) {
        Reflected().clear();
        const ui::MessageResult answer =
            ui::SendMessage(frame->GetHWND(), c.message, c.wParam, c.lParam);
        ASSERT_EQ(Reflected().size(), 1u) << c.what << " was not reflected to the child";
        EXPECT_EQ(Reflected()[0].message, c.message + ui::kMsgReflectBase) << c.what;
        EXPECT_EQ(Reflected()[0].wParam, c.wParam) << c.what;
        EXPECT_EQ(Reflected()[0].lParam, c.lParam) << c.what;
        EXPECT_EQ(answer, kChildAnswer) << c.what << ": the child's answer did not come back";
    }

    // A notification record naming no live window reaches nobody.
    Reflected().clear();
    const ui::NotifyHeader stale{ui::WindowHandle{0x7FFFFFF0}, 7, 12};
    ui::SendMessage(frame->GetHWND(), ui::kMsgNotify, 7, reinterpret_cast<ui::LParam>(&stale));
    ui::SendMessage(frame->GetHWND(), ui::kMsgNotify, 7, 0);
    EXPECT_TRUE(Reflected().empty());
}

}  // namespace
}  // namespace quibex::test
