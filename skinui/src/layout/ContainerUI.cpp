/*
 * Holds child controls it owns through unique pointers in m_items, in paint order, and keeps each
 * child on the container's manager and in step with its visibility. SetPos gives every visible
 * non-floating child the whole content rectangle (the item less the inset, rounded in logical
 * pixels) and places floating ones from percentages or from a fixed offset in the item rectangle.
 * Subclasses reuse ContentRect and SetFloatPos. DoPaint paints the container, then its children in
 * list order under clips, while FindControlAt searches the children last to first.
 */
#include "skinui/ContainerUI.h"
#include "skinui/LogicalPixels.h"

#include <initializer_list>
#include <utility>

#include "controls/AttributeTable.h"
#include "draw/RenderClip.h"
#include "markup/AttributeValues.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

CContainerUI::CContainerUI() = default;
CContainerUI::~CContainerUI() = default;

std::wstring_view CContainerUI::GetClass() const {
    return L"Container";
}

void* CContainerUI::GetInterface(std::wstring_view name) {
    if (name == L"IContainer") {
        return static_cast<IContainerUI*>(this);
    }
    if (name == L"Container") {
        return this;
    }
    return CControlUI::GetInterface(name);
}

// Any index out of range, including -1 from GetItemIndex, gives nullptr rather than touching
// m_items.
CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(index)].get();
}

// Compares pointers only, and gives -1 when the control is not a direct child.
int CContainerUI::GetItemIndex(CControlUI* control) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == control) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CContainerUI::GetCount() const {
    return static_cast<int>(m_items.size());
}

bool CContainerUI::Add(std::unique_ptr<CControlUI> control) {
    return AddAt(std::move(control), GetCount());
}

// The index may equal GetCount() to append. On false nothing is inserted, and the control passed
// in is destroyed with the parameter.
bool CContainerUI::AddAt(std::unique_ptr<CControlUI> control, int index) {
    if (!control || index < 0 || index > GetCount()) {
        return false;
    }
    // The child joins the manager, with init false, before it is stored. In a hidden container the
    // new child is marked hidden internally instead of a layout being requested.
    control->SetManager(m_pManager, this, false);
    if (IsVisible()) {
        NeedUpdate();
    } else {
        control->SetInternVisible(false);
    }
    m_items.insert(m_items.begin() + index, std::move(control));
    return true;
}

bool CContainerUI::Remove(CControlUI* control) {
    return RemoveAt(GetItemIndex(control));
}

// Erasing the unique pointer destroys the child and its subtree. Remove with a control that is not
// found passes -1 and returns false.
bool CContainerUI::RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    m_items.erase(m_items.begin() + index);
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    m_items.clear();
    NeedUpdate();
}

void CContainerUI::SetManager(CWindowUIManager* manager, CControlUI* parent, bool init) {
    for (auto& item : m_items) {
        item->SetManager(manager, this, init);
    }
    CControlUI::SetManager(manager, parent, init);
}

// An unchanged value returns early. Otherwise each child's internal visibility follows the
// container's resulting IsVisible().
void CContainerUI::SetVisible(bool visible) {
    if (m_bVisible == visible) {
        return;
    }
    CControlUI::SetVisible(visible);
    for (auto& item : m_items) {
        item->SetInternVisible(IsVisible());
    }
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    for (auto& item : m_items) {
        item->SetInternVisible(IsVisible());
    }
}

Rect CContainerUI::ContentRect() const {
    // In logical pixels, scaled once: an inner edge lands where the markup's
    // logical edge does.
    const double scale = GetDisplayScale();
    // Example at scale 1.5: an item right edge of 151 becomes logical 101, and an inset of 5
    // device pixels (markup 3) becomes 3. The content's right edge is then logical 98, which is
    // device 147.
    const Rect item = LogicalRect(m_rcItem, scale);
    const Rect inset = LogicalRect(m_rcInset, scale);
    return ScaleRect(Rect{item.left + inset.left, item.top + inset.top, item.right - inset.right,
                          item.bottom - inset.bottom},
                     scale);
}

// Each visible non-floating child gets the same content rectangle. Hidden children keep their old
// position.
void CContainerUI::SetPos(Rect rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    const Rect content = ContentRect();
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* child = GetItemAt(i);
        if (!child->IsVisible()) {
            continue;
        }
        if (child->IsFloat()) {
            SetFloatPos(i);
        } else {
            child->SetPos(content, false);
        }
    }
}

// Works from the item rectangle and ignores the inset. Any positive percent selects the percent
// form, with integer division: width 200 with left and right percents of 25 and 75 gives left+50
// and left+150. When all four are zero, it falls back to the fixed offset and fixed size.
void CContainerUI::SetFloatPos(int index) {
    CControlUI* child = GetItemAt(index);
    if (child == nullptr || !child->IsVisible() || !child->IsFloat()) {
        return;
    }
    const Rect& percent = child->GetFloatPercent();
    const int width = m_rcItem.width();
    const int height = m_rcItem.height();
    Rect pos;
    if (percent.left > 0 || percent.top > 0 || percent.right > 0 || percent.bottom > 0) {
        pos = Rect{m_rcItem.left + width * percent.left / 100,
                   m_rcItem.top + height * percent.top / 100,
                   m_rcItem.left + width * percent.right / 100,
                   m_rcItem.top + height * percent.bottom / 100};
    } else {
        const Size xy = child->GetFixedXY();
        pos = Rect::fromSize(m_rcItem.left + xy.width, m_rcItem.top + xy.height,
                             child->GetFixedWidth(), child->GetFixedHeight());
    }
    child->SetPos(pos, false);
}

struct ContainerAttributes {
    using C = CContainerUI;
    using V = std::wstring_view;
    // The value `v` names exactly; any other word changes nothing.
    template <typename Value>
    static void SetByWord(Value& target, V v, std::initializer_list<std::pair<V, Value>> words) {
        for (const auto& [word, value] : words) {
            if (v == word) {
                target = value;
            }
        }
    }
    static void Align(C& c, V v) {
        SetByWord(c.m_iChildAlign, v,
                  {{L"left", ChildAlign::Left},
                   {L"center", ChildAlign::Center},
                   {L"right", ChildAlign::Right}});
    }
    static void VAlign(C& c, V v) {
        SetByWord(c.m_iChildVAlign, v,
                  {{L"top", ChildVAlign::Top},
                   {L"vcenter", ChildVAlign::Center},
                   {L"bottom", ChildVAlign::Bottom}});
    }
    static constexpr AttributeEntry<C> kTable[] = {
        {L"inset",
         [](C& c, V v) {
             // Markup lengths are logical. They are scaled to device pixels when parsed, stored,
             // and then a layout is requested.
             c.m_rcInset = ScaleRect(ParseRect(v));
             c.NeedUpdate();
         }},
        {L"mousechild", [](C& c, V v) { c.m_bMouseChildEnabled = ParseBool(v); }},
        {L"childpadding",
         [](C& c, V v) {
             c.m_iChildPadding = ScaleLength(ParseInt(v));
             c.NeedUpdate();
         }},
        {L"childalign", &Align},
        {L"childvalign", &VAlign},
    };
};

// Names the table does not take go on to the base control's attributes.
void CContainerUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (!ApplyFromTable<CContainerUI>(ContainerAttributes::kTable, *this, name, value)) {
        CControlUI::SetAttribute(name, value);
    }
}

// A paint area that misses the item returns true, so painting of the rest goes on. False from any
// child stops the whole paint.
bool CContainerUI::DoPaint(DeviceContext& dc, const Rect& paint) {
    const Rect own = paint.intersected(m_rcItem);
    if (own.isEmpty()) {
        return true;
    }
    std::optional<CRenderClip> roundClip;
    if (m_cxyBorderRound.width > 0 || m_cxyBorderRound.height > 0) {
        // The rounded outline clips the children too.
        roundClip.emplace(dc, m_rcItem, m_cxyBorderRound.width, m_cxyBorderRound.height);
    }
    {
        // Scoped so that the background clip ends before the children are painted; roundClip lasts
        // until the return.
        CRenderClip clip(dc, own);
        CControlUI::DoPaint(dc, paint);
    }
    if (m_items.empty()) {
        return true;
    }
    const Rect content = ContentRect();
    const Rect inside = paint.intersected(content);
    for (auto& item : m_items) {
        CControlUI* child = item.get();
        if (!child->IsVisible()) {
            continue;
        }
        const bool floating = child->IsFloat();
        if (inside.isEmpty() && !floating) {
            continue;
        }
        if (!paint.intersects(child->GetPos())) {
            continue;
        }
        // Non-floating children are clipped to the content within the paint area. Floating ones
        // are clipped only to the container's own area, so they may cover the inset.
        CRenderClip clip(dc, floating ? own : inside);
        if (!child->DoPaint(dc, paint)) {
            return false;
        }
    }
    return true;
}

CControlUI* CContainerUI::FindControlAt(Point point) {
    if (!IsVisible() || !m_rcItem.contains(point)) {
        return nullptr;
    }
    if (m_bMouseChildEnabled) {
        // Goes last to first: the child painted last lies on top and is found first.
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            if (CControlUI* found = (*it)->FindControlAt(point)) {
                return found;
            }
        }
    }
    // Its children still take the mouse when the container itself does not.
    return m_bMouseEnabled ? this : nullptr;
}

}  // namespace SkinUI
