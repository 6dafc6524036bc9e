#include "draw/RenderClip.h"

namespace SkinUI {

using platform::ui::Region;

CRenderClip::CRenderClip(platform::ui::DeviceContext& dc, const platform::ui::Rect& rc)
    : saved_(dc) {
    dc.intersectClipRect(rc);
}

CRenderClip::CRenderClip(platform::ui::DeviceContext& dc, const platform::ui::Rect& rc,
                         int roundWidth, int roundHeight)
    : saved_(dc) {
    // The rounded region leaves out the last column and row, as the border
    // drawn over it does; grow it by one so the corners match the border.
    Region clip = dc.clipRegion();
    clip.intersect(Region::roundRect(
        platform::ui::Rect{rc.left, rc.top, rc.right + 1, rc.bottom + 1}, roundWidth, roundHeight));
    clip.intersect(Region::fromRect(rc));
    dc.setClipRegion(&clip);
}

void CRenderClip::UseOldClipBegin(platform::ui::DeviceContext& dc, const platform::ui::Rect& rc) {
    const Region clip = Region::fromRect(rc);
    dc.setClipRegion(&clip);
}

}  // namespace SkinUI
