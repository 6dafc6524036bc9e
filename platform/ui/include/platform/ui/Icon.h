#pragma once
// The program's icons: pictures compiled into the executable as resources of
// type "ICON" (the installer's is 145), decoded by the guarded picture
// decoder (PictureDecoder.h) and scaled to the sizes the window system shows.

#include <cstdint>

#include "platform/ui/Messages.h"
#include "platform/ui/Surface.h"

namespace platform::ui {

inline constexpr int kSmallIconPixels = 16;
inline constexpr int kBigIconPixels = 32;

// The icon resource `id` scaled to size × size, premultiplied; an empty
// surface when there is no such resource or it is not a picture.
Surface LoadIconResource(std::uint32_t id, int size);

// Sets the window's small (16 pixels) and big (32 pixels) icons from the
// icon resource `id`; false, and nothing changed, when it cannot be loaded.
bool SetWindowIconFromResource(WindowHandle window, std::uint32_t id);

}  // namespace platform::ui
