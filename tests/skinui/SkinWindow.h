#pragma once
// Skinned windows on the headless backend for one test: a frame built from
// a skin of loose files, which records every notification it gets, and
// helpers to pump the thread's messages and read the window's pixels.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkinFixture.h"
#include "platform/ui/Surface.h"
#include "skinui/SkinFrame.h"

namespace quibex::test {

// "type sender" for every notification, in order.
class RecordingFrame : public SkinUI::CSkinFrame {
public:
    explicit RecordingFrame(std::wstring markupName, std::wstring className = L"TestWnd");
    explicit RecordingFrame(SkinUI::TSkinFrameRecord record);
    // Destroys the window first, so its last messages find the frame alive.
    ~RecordingFrame() override;

    void OnNotify(SkinUI::TNotifyMsg& msg) override;
    // The frame-sequence controls, as the installer's windows make them.
    std::unique_ptr<SkinUI::CControlUI> CreateCustomControl(std::wstring_view name) override;
    std::vector<std::wstring> notes;
    std::vector<SkinUI::TNotifyMsg> records;
    std::function<void(SkinUI::TNotifyMsg&)> onNotify;
    // Runs when the close message reaches the window.
    std::function<void()> onClose;
    bool destroyed = false;

    SkinUI::CControlUI* Find(const wchar_t* name) { return GetManager().FindControl(name); }
    bool Saw(const std::wstring& note) const;
    bool SawType(const std::wstring& type) const;
    int Count(const std::wstring& note) const;

protected:
    platform::ui::MessageResult OnClose(platform::ui::MessageId uMsg, platform::ui::WParam wParam,
                                        platform::ui::LParam lParam, bool& handled) override;
    void OnWindowDestroyed() override;
};

class SkinWindowFixture : public SkinFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the frame of `markupName` from the skin folder as a visible
    // popup, owned by `owner`, and pumps until it has painted.
    std::unique_ptr<RecordingFrame> Open(const std::wstring& markupName,
                                         platform::ui::WindowHandle owner = {},
                                         const std::wstring& className = L"TestWnd");
    // Dispatches ready messages until `done` holds or `limitMs` passed.
    static bool PumpUntil(const std::function<bool()>& done, int limitMs = 5000);
    // Dispatches ready messages for `ms` of real time.
    static void PumpFor(int ms);
    static int Pump();
    // The window's pixels as they are now (painted first).
    static platform::ui::Surface Pixels(platform::ui::WindowHandle window);
    // The centre of a control, in client coordinates.
    static platform::ui::Point CentreOf(SkinUI::CControlUI* control);
};

}  // namespace quibex::test
