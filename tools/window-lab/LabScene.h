#pragma once
// What the lab window shows: its pictures and the painting of its parts.

#include "platform/ui/DeviceContext.h"
#include "platform/ui/Picture.h"

namespace quibex::windowlab {

inline constexpr int kWidth = 600;
inline constexpr int kHeight = 400;
inline constexpr int kCaptionHeight = 30;
inline constexpr int kCorner = 10;
inline const platform::ui::Rect kCloseBox{560, 0, 600, 30};
inline const platform::ui::Rect kButton{30, 220, 170, 256};
inline const platform::ui::Rect kModalButton{190, 220, 330, 256};
inline const platform::ui::Rect kEditBox{30, 280, 330, 308};
inline const platform::ui::Rect kSpinner{400, 190, 480, 270};
inline const platform::ui::Rect kProgress{30, 350, 570, 362};

enum class ButtonLook { Normal, Hot, Pushed };

struct SceneState {
    ButtonLook button = ButtonLook::Normal;
    ButtonLook modalButton = ButtonLook::Normal;
    int frame = 0;
    int progress = 0;  // percent
};

// A 64x64 round logo with soft, translucent edges.
platform::ui::Picture MakeLogo(int size = 64);
// An opaque 48x48 checker board.
platform::ui::Picture MakeChecker();

void PaintScene(platform::ui::DeviceContext& dc, const SceneState& state);
void PaintButton(platform::ui::DeviceContext& dc, const platform::ui::Rect& rect,
                 const wchar_t* text, ButtonLook look);

}  // namespace quibex::windowlab
