#pragma once
// The size of the primary screen: QUIBEX_SCREEN_SIZE ("WxH"), else the X
// display's first screen when one can be opened, else 1920x1080.

namespace platform::detail {

struct ScreenSize {
    int width = 1920;
    int height = 1080;
};

ScreenSize PrimaryScreenSize();

}  // namespace platform::detail
