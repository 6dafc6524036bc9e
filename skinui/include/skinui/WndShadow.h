#pragma once
// The soft drop shadow of a borderless skinned window: a layered,
// click-through popup owned by the real window, placed behind and around it
// and filled from the real window's region with per-pixel alpha. The shadow
// follows the real window by subclassing its window procedure: it moves,
// resizes, hides and shows with it, and a maximised or minimised window has
// none. User-interface thread only. `Initialize` runs once at start-up;
// without layered windows `Create` makes nothing and the window simply has
// no shadow. The object may die before or after its real window: either way
// the real window's procedure chain stays sound.

#include <cstdint>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Surface.h"
#include "skinui/ImageData.h"

class CWndShadow {
public:
    // Status bits.
    static constexpr std::uint8_t kStatusEnabled = 1;
    static constexpr std::uint8_t kStatusVisible = 2;
    static constexpr std::uint8_t kStatusParentVisible = 4;

    CWndShadow();
    virtual ~CWndShadow();
    CWndShadow(const CWndShadow&) = delete;
    CWndShadow& operator=(const CWndShadow&) = delete;

    // Once per process: true when layered windows exist; then the window class
    // "SkinShadowWnd" is registered and shadows can be created.
    static bool Initialize(std::uintptr_t instance);
    static bool IsAvailable();

    // Makes the shadow window over `parent` and starts following it. False
    // when shadows are unavailable, this object already follows a window, or
    // `parent` already has a shadow.
    bool Create(platform::ui::WindowHandle parent);

    // Each returns false and changes nothing when the value is out of range;
    // otherwise stores it and redraws a visible shadow at once.
    bool SetSize(int size);              // -20 to 20
    bool SetSharpness(int sharpness);    // 0 to 20
    bool SetDarkness(int darkness);      // 0 to 255
    bool SetPosition(int x, int y);      // -20 to 20 each
    bool SetColor(std::uint32_t color);  // 0x00BBGGRR; the high byte is ignored
    // Covers the shadow window with a picture of the skin, nine-grid with a
    // hollow centre; `margins` reach beyond the real window, `corners` add to
    // them for the nine-grid corners. False when the picture cannot be loaded.
    bool SetImage(std::wstring_view image, const platform::ui::Rect& margins,
                  const platform::ui::Rect& corners);

    // Redraws the shadow for the real window's current region and rectangle.
    void Update(platform::ui::WindowHandle parent);

    platform::ui::WindowHandle GetShadowWindow() const { return shadow_; }
    platform::ui::WindowHandle GetParentWindow() const { return parent_; }
    std::uint8_t GetStatus() const { return status_; }
    int GetSize() const { return size_; }
    int GetSharpness() const { return sharpness_; }
    int GetDarkness() const { return darkness_; }
    platform::ui::Point GetPosition() const { return {xOffset_, yOffset_}; }
    std::uint32_t GetColor() const { return color_; }

private:
    friend class CWndShadowFollower;

    // The real window's messages, before its own procedure sees them.
    void Follow(platform::ui::WindowHandle parent, platform::ui::MessageId message,
                platform::ui::WParam wParam, platform::ui::LParam lParam);
    void FollowSize(platform::ui::WindowHandle parent, platform::ui::WParam kind,
                    platform::ui::LParam clientSize);
    void FollowShow(platform::ui::WParam showing);
    void MoveToParent(platform::ui::WindowHandle parent);
    void RedrawIfVisible();
    // Stores `value` in `field` and redraws when it lies in [low, high];
    // false, with nothing changed, otherwise.
    template <typename Field>
    bool SetInRange(Field& field, int value, int low, int high);
    // Where the shadow window goes for a real window at `window` (screen).
    platform::ui::Rect ShadowRect(const platform::ui::Rect& window) const;
    platform::ui::Surface DrawPicture(platform::ui::Size shadow) const;
    void Detach();

    platform::ui::WindowHandle shadow_ = platform::ui::WindowHandle::None;
    platform::ui::WindowHandle parent_ = platform::ui::WindowHandle::None;
    std::uint8_t status_ = 0;
    std::uint8_t darkness_ = 150;
    std::uint8_t sharpness_ = 5;
    std::int8_t size_ = 0;
    std::int8_t xOffset_ = 5;
    std::int8_t yOffset_ = 5;
    std::uint16_t lastWidth_ = 0;
    std::uint16_t lastHeight_ = 0;
    bool updatePending_ = false;
    std::uint32_t color_ = 0;
    SkinUI::ImagePtr image_;
    platform::ui::Rect imageMargins_;
    platform::ui::Rect imageCorners_;
};

namespace SkinUI {
// The frame owns its shadow by this name too.
using ::CWndShadow;
}  // namespace SkinUI
