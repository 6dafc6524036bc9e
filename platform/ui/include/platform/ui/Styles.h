#pragma once
// Class styles, window styles and extended window styles, with the bit values
// the installer's window code sets and clears.

#include <cstdint>

namespace platform::ui {

// Class styles.
inline constexpr std::uint32_t kClassVerticalRedraw = 0x0001;
inline constexpr std::uint32_t kClassHorizontalRedraw = 0x0002;
inline constexpr std::uint32_t kClassDoubleClicks = 0x0008;
inline constexpr std::uint32_t kClassDropShadow = 0x00020000;

// Window styles.
inline constexpr std::uint32_t kStyleOverlapped = 0x00000000;
inline constexpr std::uint32_t kStylePopup = 0x80000000;
inline constexpr std::uint32_t kStyleChild = 0x40000000;
inline constexpr std::uint32_t kStyleMinimize = 0x20000000;
inline constexpr std::uint32_t kStyleVisible = 0x10000000;
inline constexpr std::uint32_t kStyleDisabled = 0x08000000;
inline constexpr std::uint32_t kStyleClipSiblings = 0x04000000;
inline constexpr std::uint32_t kStyleClipChildren = 0x02000000;
inline constexpr std::uint32_t kStyleMaximize = 0x01000000;
inline constexpr std::uint32_t kStyleCaption = 0x00C00000;  // border and title bar
inline constexpr std::uint32_t kStyleBorder = 0x00800000;
inline constexpr std::uint32_t kStyleDialogFrame = 0x00400000;
inline constexpr std::uint32_t kStyleSysMenu = 0x00080000;
inline constexpr std::uint32_t kStyleThickFrame = 0x00040000;
inline constexpr std::uint32_t kStyleMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kStyleMaximizeBox = 0x00010000;
inline constexpr std::uint32_t kStyleTabStop = 0x00010000;
inline constexpr std::uint32_t kStyleOverlappedWindow = 0x00CF0000;
inline constexpr std::uint32_t kStylePopupWindow = 0x80880000;

// Extended window styles.
inline constexpr std::uint32_t kExStyleTopmost = 0x00000008;
inline constexpr std::uint32_t kExStyleTransparent = 0x00000020;  // clicks pass through
inline constexpr std::uint32_t kExStyleToolWindow = 0x00000080;
inline constexpr std::uint32_t kExStyleAppWindow = 0x00040000;
inline constexpr std::uint32_t kExStyleLayered = 0x00080000;
inline constexpr std::uint32_t kExStyleNoActivate = 0x08000000;

// Default position or size for window creation.
inline constexpr int kUseDefault = static_cast<int>(0x80000000u);

}  // namespace platform::ui
