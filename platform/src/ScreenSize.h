#pragma once
// The size of the primary screen: QUIBEX_SCREEN_SIZE ("WxH"), else the X
// display's first screen when one can be opened, else 1920x1080.

namespace platform::detail {

struct ScreenSize {
    int width = 1920;
    int height = 1080;
};

ScreenSize PrimaryScreenSize();
// The size of the display named by DISPLAY, as a connection already open found it.
void NoteDisplaySize(const ScreenSize& size);

}  // namespace platform::detail
