#pragma once
// The native single-line edit a CEditUI opens while it has the focus: a
// superclass of the system edit placed over the control's text area. It
// copies its text into the control, sends "textchanged" and "return", and
// closes itself when it loses the focus; it deletes itself when its window
// is gone. Used on the user-interface thread.
#include <optional>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/Geometry.h"
#include "skinui/WindowWnd.h"

namespace SkinUI {

class CEditUI;

class CEditWnd : public CWindowWnd {
public:
    explicit CEditWnd(CEditUI& owner);

    // Creates and focuses the native window; false when it could not be made
    // (the object then deletes itself).
    bool Init();
    // The control's text area, a band of the font's height when the font is
    // shorter, clipped by every ancestor; empty under a hidden ancestor.
    platform::ui::Rect CalPos() const;
    // The control is going away: the window closes without telling it.
    void DetachOwner();

protected:
    std::wstring_view GetWindowClassName() const override;
    std::wstring_view GetSuperClassName() const override;
    MessageResult HandleMessage(MessageId uMsg, WParam wParam, LParam lParam) override;
    void OnWindowDestroyed() override;

private:
    MessageResult OnControlColor(WParam wParam);

    CEditUI* m_pOwner;
    std::optional<platform::ui::Brush> m_brush;
};

}  // namespace SkinUI
