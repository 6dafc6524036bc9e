#pragma once
// A label that reacts to the pointer: state pictures for normal, hot,
// pushed, focused and disabled, state background and text colours, and
// pictures drawn over the state picture (fore pictures).
#include "skinui/ControlLook.h"
#include "skinui/LabelUI.h"

namespace SkinUI {

class CButtonUI : public CLabelUI {
public:
    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    unsigned GetControlFlags() const override;
    // Sends "click" when the button is visible and enabled.
    bool Activate() override;
    // Pointer and keys: hot while the pointer is over it, pushed while the
    // left button is held inside, "click" on a release inside or on Space or
    // Return while focused.
    void DoEvent(TEventMsg& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    Size EstimateSize(Size available) override;
    void PaintStatusImage(DeviceContext& dc) override;
    void PaintText(DeviceContext& dc) override;

    // State changes the pointer will drive; each repaints when it changes.
    unsigned GetButtonState() const { return m_look.state; }
    void SetHot(bool hot);
    void SetPushed(bool pushed);
    bool IsHot() const { return m_look.Has(UISTATE_HOT); }
    bool IsPushed() const { return m_look.Has(UISTATE_PUSHED); }

    void SetNormalImage(std::wstring_view image) { SetPicture(m_look.normal, image); }
    const std::wstring& GetNormalImage() const { return m_look.normal.sDrawString; }
    void SetHotImage(std::wstring_view image) { SetPicture(m_look.hot, image); }
    void SetPushedImage(std::wstring_view image) { SetPicture(m_look.pushed, image); }
    void SetFocusedImage(std::wstring_view image) { SetPicture(m_look.focused, image); }
    void SetDisabledImage(std::wstring_view image) { SetPicture(m_look.disabled, image); }
    void SetForeImage(std::wstring_view image) { SetPicture(m_diFore, image); }
    void SetHotForeImage(std::wstring_view image) { SetPicture(m_diHotFore, image); }
    void SetPushedForeImage(std::wstring_view image) { SetPicture(m_diPushedFore, image); }
    void SetHotTextColor(std::uint32_t color);
    std::uint32_t GetHotTextColor() const { return m_dwHotTextColor; }

protected:
    // Button painting for a given state, so an option can mask bits off.
    void PaintButtonStatus(DeviceContext& dc, unsigned state);
    void PaintButtonText(DeviceContext& dc, unsigned state);
    // Draws a state picture; a five-state strip picture is cut first.
    bool DrawStatePicture(DeviceContext& dc, TImageDraw& draw, int strip);
    // A state's background colour when set, then its picture, or the normal
    // picture when it has none.
    void PaintState(DeviceContext& dc, std::uint32_t bkColor, TImageDraw& draw, int strip);
    void RefreshFocusAndDisabledBits();
    void PaintTextIn(DeviceContext& dc, const Rect& area, std::uint32_t color);
    std::uint32_t ResolvedTextColor() const;
    // One step of the hot fade; false when it has reached its end.
    bool StepFade();
    void StartFade();
    // The phases of DoEvent that change the hot and pushed states.
    void EnterHot(const TEventMsg& event, bool inside);
    void LeaveHot(const TEventMsg& event, bool inside);
    void ReleasePushed(bool inside);
    void OnFadeTimer();

    ControlLook m_look;
    std::uint32_t m_dwHotBkColor = 0;
    std::uint32_t m_dwPushedBkColor = 0;
    std::uint32_t m_dwDisabledBkColor = 0;
    std::uint32_t m_dwHotTextColor = 0;
    std::uint32_t m_dwPushedTextColor = 0;
    std::uint32_t m_dwFocusedTextColor = 0;
    std::uint8_t m_uFadeAlpha = 0;
    std::uint8_t m_uFadeAlphaDelta = 0;
    // The fade timer runs.
    bool m_bFading = false;
    std::wstring m_sFiveStatusImage;
    TImageDraw m_diHotFore;
    TImageDraw m_diPushedFore;
    TImageDraw m_diFore;

    friend struct ButtonAttributes;
};

}  // namespace SkinUI
