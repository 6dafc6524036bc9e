#pragma once
// Message handling of a skinned, borderless window: its skin is loaded when
// the window is created, its client area is the control tree of its own
// manager, the caption band drags it, "sizebox" borders resize it, rounded
// corners shape it, and "click" notifications of closebtn, minbtn, maxbtn
// and restorebtn do what their names say. Derived windows name their class
// and skin. Used on the user-interface thread; the object outlives its
// native window and is deleted by its owner.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "skinui/ControlUI.h"
#include "skinui/MessageFilterUI.h"
#include "skinui/NotifyPump.h"
#include "skinui/NotifyUI.h"
#include "skinui/SkinBuilder.h"
#include "skinui/WindowUIManager.h"
#include "skinui/WindowWnd.h"

namespace SkinUI {

// Where a window's skin comes from: loose files under the resource path; a
// 7z archive file there; an "xml" resource of the executable whose id is the
// markup name read as a number; a 7z archive in a "ZIPRES" resource.
inline constexpr int kSkinSourceFolder = 1;
inline constexpr int kSkinSourceArchiveFile = 2;
inline constexpr int kSkinSourceXmlResource = 3;
inline constexpr int kSkinSourceArchiveResource = 4;

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
public:
    WindowImplBase();
    ~WindowImplBase() override;

    CWindowUIManager& GetManager() { return m_PaintManager; }
    const CWindowUIManager& GetManager() const { return m_PaintManager; }
    // The control of that name when it is a T; null when there is none or
    // it is of another kind, so a skin that changed a control's element
    // loses that control instead of handing out a wrong one.
    template <typename T = CControlUI>
    T* FindControl(std::wstring_view name) const {
        return dynamic_cast<T*>(m_PaintManager.FindControl(name));
    }

    // INotifyUI: hands the record to the notify maps.
    void OnNotify(TNotifyMsg& msg) override;
    // IMessageFilterUI: Return and Escape key downs reach OnDefaultKey; never
    // claims the message.
    MessageResult FilterMessage(MessageId uMsg, WParam wParam, LParam lParam,
                                bool& handled) override;
    // IDialogBuilderCallback: no controls of its own.
    std::unique_ptr<CControlUI> CreateCustomControl(std::wstring_view name) override;
    const TNotifyMap* GetNotifyMap() const override;

protected:
    using MessageHandler = MessageResult (WindowImplBase::*)(MessageId, WParam, LParam, bool&);
    // The derived window's own virtual handler of a message; none for the rest.
    static MessageHandler HandlerFor(MessageId uMsg);

    std::wstring_view GetSuperClassName() const override;
    std::uint32_t GetClassStyle() const override;
    MessageResult HandleMessage(MessageId uMsg, WParam wParam, LParam lParam) override;
    void OnWindowDestroyed() override;

    virtual void OnInitWindow();
    virtual void OnClick(TNotifyMsg& msg);
    virtual std::wstring GetSkinDir() const = 0;
    virtual std::wstring GetSkinMarkupName() const = 0;
    virtual MessageResult OnDefaultKey(WParam wParam);
    virtual int GetSkinSource() const;
    virtual std::wstring GetSkinArchiveName() const;
    // The integer id of the skin's resource; 0: none.
    virtual std::intptr_t GetSkinResourceId() const;

    virtual MessageResult OnClose(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnDestroy(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnNcActivate(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnNcCalcSize(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnNcPaint(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnNcHitTest(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnGetMinMaxInfo(MessageId uMsg, WParam wParam, LParam lParam,
                                          bool& handled);
    virtual MessageResult OnMouseWheel(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnMouseHover(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnSize(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnChar(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnSysCommand(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnCreate(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnKeyDown(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnKillFocus(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnSetFocus(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnLButtonDown(MessageId uMsg, WParam wParam, LParam lParam,
                                        bool& handled);
    virtual MessageResult OnLButtonUp(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnMouseMove(MessageId uMsg, WParam wParam, LParam lParam, bool& handled);
    virtual MessageResult OnOtherMessage(MessageId uMsg, WParam wParam, LParam lParam,
                                         bool& handled);
    virtual std::uint32_t GetWindowStyle() const;

    // "click" of any control → OnClick, chained to CNotifyPump's empty map.
    static const TNotifyMapEntry kNotifyEntries[];
    static const TNotifyMap kNotifyMap;

    CWindowUIManager m_PaintManager;
};

}  // namespace SkinUI
