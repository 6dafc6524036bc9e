#pragma once
// The inspection file's content for the open skinned windows: one JSON
// document, UTF-8, windows front first, each with every control of its
// tree in tree order, rectangles in screen coordinates.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"

namespace SkinUI {

class CWindowUIManager;

// Whether a window counts as shown; none: as the window system says.
using WindowVisibility = std::function<bool(platform::ui::WindowHandle)>;

// `managers` in z-order, front first; each has a live native window.
std::string DescribeWindows(std::uint64_t serial, const std::vector<CWindowUIManager*>& managers,
                            const WindowVisibility& visibility = {});

}  // namespace SkinUI
