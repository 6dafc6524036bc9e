/*
 * Draws a layered, click-through popup owned by a real window and keeps it positioned, drawn and
 * shown in step with that window. Create makes the popup and registers with CWndShadowFollower,
 * which then feeds the window's messages to Follow; Follow moves, redraws, hides or shows the
 * popup. Update computes the picture either from an image drawn as a nine-grid or from
 * ComputeShadow, then pushes it with UpdateLayeredWindow. The setters check a value, store it and
 * redraw only while the shadow is visible.
 */
#include "skinui/WndShadow.h"

#include <memory>
#include <utility>

#include "draw/NineGrid.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "shadow/ShadowFollower.h"
#include "shadow/ShadowPixels.h"
#include "skinui/WindowUIManager.h"

using namespace platform::ui;

namespace {

constexpr int kMaxSize = 20;
constexpr int kMaxSharpness = 20;
constexpr int kMaxDarkness = 255;
constexpr int kMaxOffset = 20;

// Both bounds are inclusive.
bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

}  // namespace

CWndShadow::CWndShadow() = default;

CWndShadow::~CWndShadow() {
    Detach();
}

bool CWndShadow::Initialize(std::uintptr_t instance) {
    return CWndShadowFollower::Initialize(instance);
}

bool CWndShadow::IsAvailable() {
    return CWndShadowFollower::IsAvailable();
}

bool CWndShadow::Create(WindowHandle parent) {
    // Refuses a second popup for this object and a window that another shadow already follows.
    if (!IsAvailable() || !IsWindow(parent) || IsWindow(shadow_) ||
        CWndShadowFollower::IsFollowed(parent)) {
        return false;
    }
    shadow_ = CreateWindowEx(kExStyleLayered | kExStyleTransparent, CWndShadowFollower::kClassName,
                             L"", kStylePopupWindow, 0, 0, 0, 0, parent, 0, nullptr);
    if (shadow_ == WindowHandle::None) {
        return false;
    }
    parent_ = parent;
    const bool visible = (GetWindowStyle(parent) & kStyleVisible) != 0;
    // A hidden parent only enables the shadow; a maximized or minimized one is marked visible but
    // the popup stays hidden until a size or show message; otherwise the popup is drawn and shown
    // without activation right away.
    if (!visible) {
        status_ = kStatusEnabled;
    } else if (IsZoomed(parent) || IsIconic(parent)) {
        status_ = kStatusEnabled | kStatusParentVisible;
    } else {
        status_ = kStatusEnabled | kStatusVisible | kStatusParentVisible;
        Update(parent);
        ShowWindow(shadow_, kShowNA);
    }
    // Subclassing happens last, so no message reaches Follow before the status bits are set.
    CWndShadowFollower::Follow(parent, this);
    return true;
}

void CWndShadow::Detach() {
    if (parent_ != WindowHandle::None) {
        // Forget ignores the call when another shadow owns the parent's entry.
        CWndShadowFollower::Forget(parent_, this);
    }
    if (IsWindow(shadow_)) {
        // The popup is closed by a posted message, so it goes away only once the message loop
        // runs.
        PostMessage(shadow_, kMsgClose, 0, 0);
    }
    image_.reset();
}

template <typename Field>
bool CWndShadow::SetInRange(Field& field, int value, int low, int high) {
    // A refused value leaves the field and the picture unchanged.
    if (!InRange(value, low, high)) {
        return false;
    }
    field = static_cast<Field>(value);
    RedrawIfVisible();
    return true;
}

bool CWndShadow::SetSize(int size) {
    return SetInRange(size_, size, -kMaxSize, kMaxSize);
}

bool CWndShadow::SetSharpness(int sharpness) {
    return SetInRange(sharpness_, sharpness, 0, kMaxSharpness);
}

bool CWndShadow::SetDarkness(int darkness) {
    return SetInRange(darkness_, darkness, 0, kMaxDarkness);
}

bool CWndShadow::SetPosition(int x, int y) {
    // Both offsets must pass or neither is stored; the ±20 range fits the int8 fields.
    if (!InRange(x, -kMaxOffset, kMaxOffset) || !InRange(y, -kMaxOffset, kMaxOffset)) {
        return false;
    }
    xOffset_ = static_cast<std::int8_t>(x);
    yOffset_ = static_cast<std::int8_t>(y);
    RedrawIfVisible();
    return true;
}

bool CWndShadow::SetColor(std::uint32_t color) {
    color_ = color;
    RedrawIfVisible();
    return true;
}

bool CWndShadow::SetImage(std::wstring_view image, const Rect& margins, const Rect& corners) {
    SkinUI::ImagePtr picture = SkinUI::CWindowUIManager::LoadImage(image, L"", 0);
    // A failed load keeps the current image, if any.
    if (!picture || picture->bitmap.isEmpty()) {
        return false;
    }
    image_ = std::move(picture);
    imageMargins_ = margins;
    imageCorners_ = corners;
    RedrawIfVisible();
    return true;
}

void CWndShadow::RedrawIfVisible() {
    if ((status_ & kStatusVisible) != 0 && IsWindow(parent_)) {
        Update(parent_);
    }
}

// Image mode grows the window by the margins and ignores size and offsets. Otherwise, example:
// window (100,100)-(300,200), size 4, offsets 5 gives a 208x108 rectangle at (101,101).
Rect CWndShadow::ShadowRect(const Rect& window) const {
    if (image_) {
        return Rect{window.left - imageMargins_.left, window.top - imageMargins_.top,
                    window.right + imageMargins_.right, window.bottom + imageMargins_.bottom};
    }
    return Rect::fromSize(window.left + xOffset_ - size_, window.top + yOffset_ - size_,
                          window.width() + 2 * size_, window.height() + 2 * size_);
}

void CWndShadow::Update(WindowHandle parent) {
    if (!IsWindow(shadow_) || !IsWindow(parent)) {
        return;
    }
    const Rect window = GetWindowRect(parent);
    const Rect placed = ShadowRect(window);
    Surface pixels;
    if (image_) {
        pixels = DrawPicture(placed.size());
    } else {
        Region region;
        if (GetWindowRegion(parent, region) == RegionKind::Error) {
            // An empty region gives empty rows, so the picture stays fully transparent.
            region = Region();  // no region, no shadow
        }
        SkinUI::shadow::ShadowLook look{size_, sharpness_, darkness_, xOffset_, yOffset_, color_};
        pixels = SkinUI::shadow::ComputeShadow(region, window.size(), look);
    }
    if (pixels.isEmpty()) {
        // Nothing to show (a window smaller than a shrinking shadow).
        pixels = Surface(1, 1, RowOrder::BottomUp);
        UpdateLayeredWindow(shadow_, placed.topLeft(), Size{1, 1}, pixels, Point{0, 0},
                            BlendFunction{255, true});
        return;
    }
    UpdateLayeredWindow(shadow_, placed.topLeft(), pixels.size(), pixels, Point{0, 0},
                        BlendFunction{255, true});
}

Surface CWndShadow::DrawPicture(Size shadow) const {
    Surface pixels(shadow.width, shadow.height, RowOrder::BottomUp);
    if (shadow.width <= 0 || shadow.height <= 0) {
        return pixels;
    }
    const Surface& source = image_->bitmap;
    // Each fixed corner of the source image is its margin plus its corner size on that side.
    const Rect corners{
        imageMargins_.left + imageCorners_.left, imageMargins_.top + imageCorners_.top,
        imageMargins_.right + imageCorners_.right, imageMargins_.bottom + imageCorners_.bottom};
    const Rect dest{0, 0, shadow.width, shadow.height};
    const Rect sourceRect{0, 0, source.width(), source.height()};
    DeviceContext dc(pixels);
    for (const SkinUI::GridCell& cell : SkinUI::NineGridCells(
             dest, sourceRect, SkinUI::FitCorners(corners, dest, sourceRect), true)) {
        dc.alphaBlend(cell.dest, source, cell.source, BlendFunction{255, true});
    }
    return pixels;
}

void CWndShadow::MoveToParent(WindowHandle parent) {
    const Rect placed = ShadowRect(GetWindowRect(parent));
    // Only moves the popup; its size and stacking order are kept and nothing is activated.
    SetWindowPos(shadow_, kInsertTop, placed.left, placed.top, 0, 0,
                 kPosNoSize | kPosNoZOrder | kPosNoActivate);
}

void CWndShadow::Follow(WindowHandle parent, MessageId message, WParam wParam, LParam lParam) {
    if (!IsWindow(shadow_)) {
        return;
    }
    switch (message) {
        case kMsgPaint:
            // Draws the update deferred by FollowSize or FollowShow once the window paints.
            if (updatePending_) {
                Update(parent);
                updatePending_ = false;
            }
            break;
        case kMsgDestroy:
            // The popup is destroyed together with the window it follows.
            DestroyWindow(shadow_);
            break;
        case kMsgMove:
            if ((status_ & kStatusVisible) != 0) {
                MoveToParent(parent);
            }
            break;
        case kMsgSize:
            FollowSize(parent, wParam, lParam);
            break;
        case kMsgActivate:
        case kMsgExitSizeMove:
            if ((status_ & kStatusVisible) != 0) {
                Update(parent);
            }
            break;
        case kMsgShowWindow:
            FollowShow(wParam);
            break;
        default:
            break;
    }
}

void CWndShadow::FollowSize(WindowHandle parent, WParam kind, LParam clientSize) {
    if ((status_ & kStatusEnabled) == 0) {
        return;
    }
    // lParam carries the new client width in its low word and the height in its high word.
    const auto width = static_cast<std::uint16_t>(LowWord(static_cast<std::uintptr_t>(clientSize)));
    const auto height =
        static_cast<std::uint16_t>(HighWord(static_cast<std::uintptr_t>(clientSize)));
    // Maximized or minimized windows get no shadow; restoring them sends another size message that
    // shows it again.
    if (kind == kSizeMaximized || kind == kSizeMinimized) {
        ShowWindow(shadow_, kShowHide);
        status_ &= static_cast<std::uint8_t>(~kStatusVisible);
    } else if ((status_ & kStatusParentVisible) != 0) {
        // Growing waits for the paint that fills the new area, so the
        // shadow never shows around pixels the window has not drawn yet.
        if (width > lastWidth_ || height > lastHeight_) {
            updatePending_ = true;
        } else {
            Update(parent);
        }
        // Shows the popup again after a maximize or minimize hid it.
        if ((status_ & kStatusVisible) == 0) {
            ShowWindow(shadow_, kShowNA);
            status_ |= kStatusVisible;
        }
    }
    // Recorded even while hidden, so the next size message compares against the latest client
    // size.
    lastWidth_ = width;
    lastHeight_ = height;
}

void CWndShadow::FollowShow(WParam showing) {
    if ((status_ & kStatusEnabled) == 0) {
        return;
    }
    // Hiding clears both bits, so a later show runs the branch below.
    if (showing == 0) {
        ShowWindow(shadow_, kShowHide);
        status_ &= static_cast<std::uint8_t>(~(kStatusVisible | kStatusParentVisible));
    } else if ((status_ & kStatusParentVisible) == 0) {
        // The picture is redrawn at the window's first paint, not while it is being shown.
        updatePending_ = true;
        ShowWindow(shadow_, kShowNA);
        status_ |= kStatusVisible | kStatusParentVisible;
    }
}
