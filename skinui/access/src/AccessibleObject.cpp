/*
 * Registers GObject types that subclass AtkObject, and fills in their ATK interfaces. Each
 * instance carries a pointer to its AccessNode, and every query reads the window or control live
 * through that node. Once DetachAccessibleObject clears the pointer, every call answers as defunct
 * or empty. The tree creates objects with CreateAccessibleObject, whose type is picked from the
 * node's type and its role's kind. Actions, focus and text changes are deferred to the message
 * loop and checked again before they run.
 */
#include "AccessibleObject.h"

#include <glib-object.h>

#include <algorithm>
#include <array>
#include <string>

#include "AccessibleTree.h"
#include "platform/Text.h"
#include "platform/ui/AccessibilityBus.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/EditUI.h"
#include "skinui/ProgressUI.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI::Access {

namespace ui = platform::ui;

namespace {

// The AtkObject comes first, so a pointer to the instance is also a pointer to the AtkObject. This
// lets the gpointer casts below work. `node` is null once the object is detached.
struct QxAccessible {
    AtkObject parent;
    AccessNode* node;
};

QxAccessible* Instance(gpointer object) {
    return static_cast<QxAccessible*>(object);
}

AccessNode* Node(gpointer object) {
    return Instance(object)->node;
}

// The control's facts, read now; an empty record for a gone control.
ControlFacts FactsOf(const AccessNode& node) {
    // A missing control or manager yields a default record, so callers read such a control as not
    // shown and not enabled.
    if (node.control == nullptr || node.manager == nullptr) {
        return {};
    }
    return DescribeControl(node.manager->GetPaintWindow(), *node.control);
}

ui::Rect ExtentsOf(const AccessNode& node) {
    switch (node.type) {
        case NodeType::Window:
            return ui::GetWindowRect(node.manager->GetPaintWindow());
        case NodeType::Control:
            return FactsOf(node).screenRect;
        case NodeType::Application:
            break;
    }
    return {};
}

// Finds the nearest ancestor that is a window, and returns its screen origin. The application node
// has none and gets (0, 0).
ui::Point WindowOrigin(const AccessNode& node) {
    const AccessNode* window = &node;
    while (window != nullptr && window->type != NodeType::Window) {
        window = window->parent;
    }
    return window != nullptr ? ui::GetWindowRect(window->manager->GetPaintWindow()).topLeft()
                             : ui::Point{};
}

// What a text interface reads: a label's text, an entry's contents; a
// password is read as its mask.
std::string TextOf(const AccessNode& node) {
    if (node.control == nullptr) {
        return {};
    }
    std::wstring text = node.control->GetShownText();
    if (const auto* edit = dynamic_cast<const CEditUI*>(node.control);
        edit != nullptr && edit->IsPasswordMode()) {
        // Each character is replaced by the mask, so "abc" with no password character set reads
        // "***". The length stays the same while the contents stay hidden.
        text.assign(text.size(), edit->GetPasswordChar() != 0 ? edit->GetPasswordChar() : L'*');
    }
    return platform::WideToUtf8(text);
}

// --- AtkObject ---

const gchar* GetName(AtkObject* object) {
    // A detached object has no name.
    AccessNode* node = Node(object);
    if (node == nullptr) {
        return nullptr;
    }
    // The returned pointer must stay valid after the call and is not freed by the caller, so it
    // points into the node's buffer. Each call overwrites that buffer.
    node->nameBuffer = platform::WideToUtf8(CAccessibleTree::Get().NameOf(*node));
    return node->nameBuffer.c_str();
}

AtkObject* GetParent(AtkObject* object) {
    AccessNode* node = Node(object);
    return node != nullptr && node->parent != nullptr ? node->parent->object : nullptr;
}

gint GetChildCount(AtkObject* object) {
    AccessNode* node = Node(object);
    return node != nullptr ? static_cast<gint>(node->children.size()) : 0;
}

// Returns a new reference that the caller owns, or nullptr for a detached object or an index
// outside [0, child count).
AtkObject* RefChild(AtkObject* object, gint index) {
    AccessNode* node = Node(object);
    if (node == nullptr || index < 0 || static_cast<std::size_t>(index) >= node->children.size()) {
        return nullptr;
    }
    return static_cast<AtkObject*>(
        g_object_ref(node->children[static_cast<std::size_t>(index)]->object));
}

// Returns -1 for the application node, a detached object, or a node not in its parent's children
// list, such as one moved to hidden.
gint GetIndexInParent(AtkObject* object) {
    AccessNode* node = Node(object);
    if (node == nullptr || node->parent == nullptr) {
        return -1;
    }
    const auto& siblings = node->parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), node);
    return at == siblings.end() ? -1 : static_cast<gint>(at - siblings.begin());
}

void AddControlStates(const AccessNode& node, AtkStateSet* states) {
    const ControlFacts facts = FactsOf(node);
    if (facts.shown) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    if (facts.enabled) {
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    }
    // Expects a control node that has a role entry.
    const AccessibleKind kind = node.role->kind;
    // Only actions and entries that accept the keyboard are focusable.
    if ((kind == AccessibleKind::Action || kind == AccessibleKind::Entry) &&
        node.control->IsKeyboardEnabled()) {
        atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    }
    if (facts.focused) {
        atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    if (CAccessibleTree::Get().IsDefaultButton(node)) {
        atk_state_set_add_state(states, ATK_STATE_DEFAULT);
    }
    // Check boxes and radio buttons are checkable, and the control's selected fact is reported as
    // checked.
    if (node.role->role == ATK_ROLE_CHECK_BOX || node.role->role == ATK_ROLE_RADIO_BUTTON) {
        atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
        if (facts.selected) {
            atk_state_set_add_state(states, ATK_STATE_CHECKED);
        }
    }
    if (kind == AccessibleKind::Entry) {
        atk_state_set_add_state(states, ATK_STATE_SINGLE_LINE);
        if (const auto* edit = dynamic_cast<const CEditUI*>(node.control);
            edit != nullptr && !edit->IsReadOnly()) {
            atk_state_set_add_state(states, ATK_STATE_EDITABLE);
        }
    }
    if (kind == AccessibleKind::Value) {
        atk_state_set_add_state(states, ATK_STATE_HORIZONTAL);
    }
}

void AddWindowStates(const AccessNode& node, AtkStateSet* states) {
    const ui::WindowHandle window = node.manager->GetPaintWindow();
    if (ui::IsWindowVisible(window)) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    if (ui::IsWindowEnabled(window)) {
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    }
    // ACTIVE is reported only for the window the platform reports as active.
    if (ui::GetActiveWindow() == window) {
        atk_state_set_add_state(states, ATK_STATE_ACTIVE);
    }
    if (node.dialog) {
        atk_state_set_add_state(states, ATK_STATE_MODAL);
    }
}

// Returns a new set owned by the caller. A detached object reports only DEFUNCT. The application
// node gets an empty set.
AtkStateSet* RefStateSet(AtkObject* object) {
    AtkStateSet* states = atk_state_set_new();
    AccessNode* node = Node(object);
    if (node == nullptr) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    if (node->type == NodeType::Control) {
        AddControlStates(*node, states);
    } else if (node->type == NodeType::Window) {
        AddWindowStates(*node, states);
    }
    return states;
}

// These virtuals are set on the base class only, and every derived type inherits them.
void InitObjectClass(gpointer klass, gpointer) {
    auto* objectClass = static_cast<AtkObjectClass*>(klass);
    objectClass->get_name = GetName;
    objectClass->get_parent = GetParent;
    objectClass->get_n_children = GetChildCount;
    objectClass->ref_child = RefChild;
    objectClass->get_index_in_parent = GetIndexInParent;
    objectClass->ref_state_set = RefStateSet;
}

// --- AtkComponent ---

void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coordinates) {
    // Screen coordinates are the default; window coordinates subtract the window's origin. A
    // control at (110, 220) in a window at (100, 200) gives (10, 20). A detached object reports
    // all zeros.
    AccessNode* node = Node(component);
    ui::Rect rect = node != nullptr ? ExtentsOf(*node) : ui::Rect{};
    if (node != nullptr && coordinates == ATK_XY_WINDOW) {
        const ui::Point origin = WindowOrigin(*node);
        rect = ui::Rect::fromSize(rect.left - origin.x, rect.top - origin.y, rect.width(),
                                  rect.height());
    }
    *x = rect.left;
    *y = rect.top;
    *width = rect.width();
    *height = rect.height();
}

// Tests only direct children, in list order, and returns a new reference to the first whose
// extents contain the point. Window-relative points are first moved to screen coordinates.
// Descendants are not searched.
AtkObject* RefAccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType coordinates) {
    AccessNode* node = Node(component);
    if (node == nullptr) {
        return nullptr;
    }
    ui::Point point{x, y};
    if (coordinates == ATK_XY_WINDOW) {
        const ui::Point origin = WindowOrigin(*node);
        point = ui::Point{x + origin.x, y + origin.y};
    }
    for (AccessNode* child : node->children) {
        if (ExtentsOf(*child).contains(point)) {
            return static_cast<AtkObject*>(g_object_ref(child->object));
        }
    }
    return nullptr;
}

// Only what a sighted user could reach is operated: a control kept readable
// after it went out of sight does nothing.
bool Operable(const AccessNode& node) {
    const ControlFacts facts = FactsOf(node);
    return facts.shown && facts.enabled;
}

// Runs `action` on the node's control from the message loop, when the
// control is still there and operable by then.
template <typename Action>
void Later(AtkObject* object, Action action) {
    // The extra reference keeps the object alive until the callback runs. The node is looked up
    // again at that time, because the object may have been detached or the control hidden or
    // disabled in the meantime.
    g_object_ref(object);
    ui::RunFromMessageLoop([object, action] {
        if (AccessNode* node = NodeOf(object); node != nullptr && Operable(*node)) {
            action(*node);
        }
        g_object_unref(object);
    });
}

// TRUE means the focus change was queued; it does not mean the focus has already moved.
gboolean GrabFocus(AtkComponent* component) {
    AccessNode* node = Node(component);
    if (node == nullptr || node->type != NodeType::Control || !Operable(*node)) {
        return FALSE;
    }
    Later(reinterpret_cast<AtkObject*>(component),
          [](AccessNode& target) { target.manager->SetFocus(target.control); });
    return TRUE;
}

AtkLayer GetLayer(AtkComponent* component) {
    AccessNode* node = Node(component);
    return node != nullptr && node->type == NodeType::Window ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

void InitComponent(gpointer iface, gpointer) {
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = GetExtents;
    component->ref_accessible_at_point = RefAccessibleAtPoint;
    component->grab_focus = GrabFocus;
    component->get_layer = GetLayer;
}

// --- AtkAction ---

gint GetActionCount(AtkAction*) {
    // Every object with the action interface offers exactly one action, index 0, named by its role
    // entry.
    return 1;
}

const gchar* GetActionName(AtkAction* action, gint index) {
    AccessNode* node = Node(action);
    return node != nullptr && index == 0 ? node->role->actionName : nullptr;
}

gboolean DoAction(AtkAction* action, gint index) {
    AccessNode* node = Node(action);
    if (node == nullptr || index != 0 || !Operable(*node)) {
        return FALSE;
    }
    Later(reinterpret_cast<AtkObject*>(action),
          [](AccessNode& target) { target.control->Activate(); });
    return TRUE;
}

void InitAction(gpointer iface, gpointer) {
    auto* action = static_cast<AtkActionIface*>(iface);
    action->get_n_actions = GetActionCount;
    action->get_name = GetActionName;
    action->do_action = DoAction;
}

// --- AtkText ---

gchar* GetText(AtkText* text, gint start, gint end) {
    // Offsets count characters, not bytes. An end of -1 means the end of the text, and the range
    // is clamped. For "héllo", (1, 3) gives "él". The caller frees the result with g_free.
    AccessNode* node = Node(text);
    const std::string all = node != nullptr ? TextOf(*node) : std::string();
    const glong length = g_utf8_strlen(all.c_str(), -1);
    const glong from = std::clamp<glong>(start, 0, length);
    const glong to = end < 0 ? length : std::clamp<glong>(end, from, length);
    return g_utf8_substring(all.c_str(), from, to);
}

gint GetCharacterCount(AtkText* text) {
    AccessNode* node = Node(text);
    return node != nullptr ? static_cast<gint>(g_utf8_strlen(TextOf(*node).c_str(), -1)) : 0;
}

gunichar GetCharacterAt(AtkText* text, gint offset) {
    // An offset outside the text yields an empty string, reported as character 0.
    gchar* one = GetText(text, offset, offset + 1);
    const gunichar c = *one != '\0' ? g_utf8_get_char(one) : 0;
    g_free(one);
    return c;
}

gint GetCaretOffset(AtkText* text) {
    // The caret is always reported at the end of the text.
    return GetCharacterCount(text);
}

// Single-line texts: every granularity above a character is the whole text.
gchar* GetStringAtOffset(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start,
                         gint* end) {
    // For characters, the start is clamped to [0, count], so offset 7 in a 5-character text gives
    // the empty range (5, 5).
    const gint count = GetCharacterCount(text);
    if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
        *start = std::clamp(offset, 0, count);
        *end = std::min(*start + 1, count);
    } else {
        *start = 0;
        *end = count;
    }
    return GetText(text, *start, *end);
}

gchar* GetTextAtOffset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
                       gint* end) {
    // A character boundary stays a character; every other boundary reads the whole text, the same
    // as a line.
    return GetStringAtOffset(
        text, offset,
        boundary == ATK_TEXT_BOUNDARY_CHAR ? ATK_TEXT_GRANULARITY_CHAR : ATK_TEXT_GRANULARITY_LINE,
        start, end);
}

void InitText(gpointer iface, gpointer) {
    auto* text = static_cast<AtkTextIface*>(iface);
    text->get_text = GetText;
    text->get_character_count = GetCharacterCount;
    text->get_character_at_offset = GetCharacterAt;
    text->get_caret_offset = GetCaretOffset;
    text->get_string_at_offset = GetStringAtOffset;
    text->get_text_at_offset = GetTextAtOffset;
}

// --- AtkEditableText: setting the contents is typing them ---

void ReplaceContents(AtkEditableText* editable, const std::string& utf8) {
    // Nothing happens for a non-edit control, a read-only one, or one out of sight or disabled.
    // Otherwise the new text is followed by the same textchanged notification that typing sends.
    AccessNode* node = Node(editable);
    auto* edit = node != nullptr ? dynamic_cast<CEditUI*>(node->control) : nullptr;
    if (edit == nullptr || edit->IsReadOnly() || !Operable(*node)) {
        return;
    }
    edit->SetText(platform::Utf8ToWide(utf8));
    node->manager->SendNotify(edit, L"textchanged", 0, 0, true);
}

void SetTextContents(AtkEditableText* editable, const gchar* text) {
    // A null text clears the entry.
    ReplaceContents(editable, text != nullptr ? text : "");
}

void InsertText(AtkEditableText* editable, const gchar* text, gint length, gint* position) {
    AccessNode* node = Node(editable);
    if (node == nullptr || text == nullptr || position == nullptr) {
        return;
    }
    const std::string all = TextOf(*node);
    const glong count = g_utf8_strlen(all.c_str(), -1);
    // The position counts characters, while length counts bytes, with -1 meaning up to the
    // terminating NUL. Inserting "X" at 1 into "abc" gives "aXbc" and moves the position to 2.
    const glong at = std::clamp<glong>(*position, 0, count);
    const std::string inserted = length < 0 ? std::string(text) : std::string(text, length);
    const auto byte =
        static_cast<std::size_t>(g_utf8_offset_to_pointer(all.c_str(), at) - all.c_str());
    ReplaceContents(editable, all.substr(0, byte) + inserted + all.substr(byte));
    *position = static_cast<gint>(at + g_utf8_strlen(inserted.c_str(), -1));
}

void DeleteText(AtkEditableText* editable, gint start, gint end) {
    AccessNode* node = Node(editable);
    if (node == nullptr) {
        return;
    }
    const std::string all = TextOf(*node);
    const glong count = g_utf8_strlen(all.c_str(), -1);
    const glong from = std::clamp<glong>(start, 0, count);
    // An end of -1 deletes to the end of the text. Deleting (1, 3) from "abcde" leaves "ade".
    const glong to = end < 0 ? count : std::clamp<glong>(end, from, count);
    gchar* head = g_utf8_substring(all.c_str(), 0, from);
    gchar* tail = g_utf8_substring(all.c_str(), to, count);
    ReplaceContents(editable, std::string(head) + tail);
    g_free(head);
    g_free(tail);
}

void InitEditableText(gpointer iface, gpointer) {
    auto* editable = static_cast<AtkEditableTextIface*>(iface);
    editable->set_text_contents = SetTextContents;
    editable->insert_text = InsertText;
    editable->delete_text = DeleteText;
}

// --- AtkValue ---

const CProgressUI* ProgressOf(gpointer object) {
    // Only progress controls have values; every other node reports 0 and no range.
    AccessNode* node = Node(object);
    return node != nullptr ? dynamic_cast<const CProgressUI*>(node->control) : nullptr;
}

void SetDouble(GValue* value, double number) {
    g_value_init(value, G_TYPE_DOUBLE);
    g_value_set_double(value, number);
}

void GetCurrentValue(AtkValue* object, GValue* value) {
    const CProgressUI* progress = ProgressOf(object);
    SetDouble(value, progress != nullptr ? progress->GetValue() : 0.0);
}

void GetMinimumValue(AtkValue* object, GValue* value) {
    const CProgressUI* progress = ProgressOf(object);
    SetDouble(value, progress != nullptr ? progress->GetMinValue() : 0.0);
}

void GetMaximumValue(AtkValue* object, GValue* value) {
    const CProgressUI* progress = ProgressOf(object);
    SetDouble(value, progress != nullptr ? progress->GetMaxValue() : 0.0);
}

void GetValueAndText(AtkValue* object, gdouble* value, gchar** text) {
    const CProgressUI* progress = ProgressOf(object);
    *value = progress != nullptr ? progress->GetValue() : 0.0;
    // No text form of the value is given.
    if (text != nullptr) {
        *text = nullptr;
    }
}

AtkRange* GetRange(AtkValue* object) {
    const CProgressUI* progress = ProgressOf(object);
    // The range is newly allocated for the caller, with no description.
    return progress != nullptr
               ? atk_range_new(progress->GetMinValue(), progress->GetMaxValue(), nullptr)
               : nullptr;
}

void InitValue(gpointer iface, gpointer) {
    auto* value = static_cast<AtkValueIface*>(iface);
    value->get_current_value = GetCurrentValue;
    value->get_minimum_value = GetMinimumValue;
    value->get_maximum_value = GetMaximumValue;
    value->get_value_and_text = GetValueAndText;
    value->get_range = GetRange;
}

void InitWindow(gpointer, gpointer) {}  // the window interface has signals only

// --- the types ---

GType BaseType() {
    // Registered once, on first use. The class size is that of AtkObjectClass because no new
    // virtuals are added. The instance size makes room for the node pointer.
    static const GType type = g_type_register_static_simple(
        ATK_TYPE_OBJECT, "QuibexAccessible", sizeof(AtkObjectClass), InitObjectClass,
        sizeof(QxAccessible), nullptr, static_cast<GTypeFlags>(0));
    return type;
}

// Which ATK interfaces a derived type gets, in the order DerivedType adds them.
struct InterfaceSet {
    bool component, action, text, editable, value, window;
};

// Each call registers a new type, so each name may be used only once. The function-local statics
// in TypeFor make sure of that.
GType DerivedType(const char* name, const InterfaceSet& set) {
    const GType type =
        g_type_register_static_simple(BaseType(), name, sizeof(AtkObjectClass), nullptr,
                                      sizeof(QxAccessible), nullptr, static_cast<GTypeFlags>(0));
    auto add = [type](bool wanted, GType iface, GInterfaceInitFunc init) {
        if (wanted) {
            const GInterfaceInfo info{init, nullptr, nullptr};
            g_type_add_interface_static(type, iface, &info);
        }
    };
    add(set.component, ATK_TYPE_COMPONENT, InitComponent);
    add(set.action, ATK_TYPE_ACTION, InitAction);
    add(set.text, ATK_TYPE_TEXT, InitText);
    add(set.editable, ATK_TYPE_EDITABLE_TEXT, InitEditableText);
    add(set.value, ATK_TYPE_VALUE, InitValue);
    add(set.window, ATK_TYPE_WINDOW, InitWindow);
    return type;
}

GType TypeFor(const AccessNode& node) {
    static const GType window =
        DerivedType("QuibexAccessibleWindow", {true, false, false, false, false, true});
    // This array is indexed by the numeric value of role->kind, so its five entries must follow
    // the order of AccessibleKind's enumerators. Every type has the component interface.
    static const std::array<GType, 5> controls = {
        DerivedType("QuibexAccessiblePlain", {true, false, false, false, false, false}),
        DerivedType("QuibexAccessibleAction", {true, true, false, false, false, false}),
        DerivedType("QuibexAccessibleText", {true, false, true, false, false, false}),
        DerivedType("QuibexAccessibleEntry", {true, false, true, true, false, false}),
        DerivedType("QuibexAccessibleValue", {true, false, false, false, true, false}),
    };
    switch (node.type) {
        case NodeType::Application:
            return BaseType();
        case NodeType::Window:
            return window;
        case NodeType::Control:
            break;
    }
    return controls[static_cast<std::size_t>(node.role->kind)];
}

}  // namespace

AtkObject* CreateAccessibleObject(AccessNode& node) {
    // The new object starts with one reference, and that reference passes to the caller, the tree.
    // The node pointer is set before anything can query the object.
    auto* object = static_cast<AtkObject*>(g_object_new(TypeFor(node), nullptr));
    Instance(object)->node = &node;
    switch (node.type) {
        case NodeType::Application:
            atk_object_set_role(object, ATK_ROLE_APPLICATION);
            break;
        case NodeType::Window:
            // A window marked as a dialog is published as a dialog; all other windows are frames.
            atk_object_set_role(object, node.dialog ? ATK_ROLE_DIALOG : ATK_ROLE_FRAME);
            break;
        case NodeType::Control:
            atk_object_set_role(object, node.role->role);
            break;
    }
    return object;
}

void DetachAccessibleObject(AtkObject* object) {
    // The pointer is cleared before the notification, so a listener reacting to it already finds
    // the object defunct and empty.
    Instance(object)->node = nullptr;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

// Returns nullptr once the object is detached; Later relies on this to skip actions on a gone
// control.
AccessNode* NodeOf(AtkObject* object) {
    return Node(object);
}

}  // namespace SkinUI::Access
