/*
 * Mirrors the skinned windows as an ATK tree: one application node, one window node per open
 * window, and a flat list of control nodes under each window, plus a per-window hidden list for
 * controls that stopped showing. The observer callbacks drive it, and after each paint Sync
 * rebuilds a window's child list from a walk of its controls. Sync then compares each control's
 * current facts with the spokenFacts last reported and sends only the differences as ATK signals,
 * state changes and property notifications. nodes_ owns every node by address, and Drop releases a
 * node's subtree and its ATK object. Start must run first, because WindowOpened reads application_
 * without a check.
 */
#include "AccessibleTree.h"

#include <glib-object.h>

#include <algorithm>

#include "AccessibleObject.h"
#include "platform/Text.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/ProgressUI.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI::Access {

namespace ui = platform::ui;

namespace {

// Progress is spoken politely: at most this often, and always when done.
constexpr auto kProgressSpeechInterval = std::chrono::seconds(2);

GObject* Object(const AccessNode& node) {
    return G_OBJECT(node.object);
}

void SayState(const AccessNode& node, AtkStateType state, bool on) {
    atk_object_notify_state_change(node.object, state, on ? TRUE : FALSE);
}

// A polite announcement, where the toolkit library knows the signal.
void Announce(const AccessNode& node, const std::wstring& text) {
    // The lookup runs once, on the first call. The text goes out as UTF-8 because the signal takes
    // a char pointer, and empty texts are never emitted.
    static const bool known = g_signal_lookup("announcement", ATK_TYPE_OBJECT) != 0;
    if (known && !text.empty()) {
        g_signal_emit_by_name(node.object, "announcement", platform::WideToUtf8(text).c_str());
    }
}

// Controls that say nothing: labels without text.
bool SaysSomething(const CControlUI& control, const RoleEntry& role) {
    // Only a Text-kind control with no shown text is left out; a blank button still counts.
    return role.kind != AccessibleKind::Text || !control.GetShownText().empty();
}

// True while any current child is a Value-kind node. This decides whether a changing text is
// treated as progress text.
bool ShowsProgress(const AccessNode& window) {
    return std::any_of(window.children.begin(), window.children.end(),
                       [](const AccessNode* c) { return c->role->kind == AccessibleKind::Value; });
}

// Only a CProgressUI can be at its maximum, so any other Value-kind control is always rate
// limited. The comparison is exact, for example 100 against a maximum of 100.
bool AtMaximum(const AccessNode& node, const ControlFacts& facts) {
    const auto* progress = dynamic_cast<const CProgressUI*>(node.control);
    return progress != nullptr && facts.value == progress->GetMaxValue();
}

// A finished bar is always worth saying, however recently it was spoken of.
bool ProgressDone(const AccessNode& window) {
    // Fresh facts are read for each bar rather than spokenFacts, because the spoken value may lag
    // behind while the rate limit holds it back.
    const ui::WindowHandle handle = window.manager->GetPaintWindow();
    return std::any_of(window.children.begin(), window.children.end(),
                       [handle](const AccessNode* c) {
                           return c->role->kind == AccessibleKind::Value &&
                                  AtMaximum(*c, DescribeControl(handle, *c->control));
                       });
}

}  // namespace

CAccessibleTree& CAccessibleTree::Get() {
    // Never destroyed: the bridge may ask about the objects until the end.
    static auto* tree = new CAccessibleTree;
    return *tree;
}

void CAccessibleTree::Start(const AccessibleTexts& texts) {
    texts_ = texts;
    // The node gets its type before CreateAccessibleObject runs, so the object is made of the
    // application type.
    application_ = &NewNode(NodeType::Application, nullptr);
    application_->object = CreateAccessibleObject(*application_);
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    // These lambdas capture nothing, so they convert to the plain function pointers that
    // AtkUtilClass holds. The root is therefore reached through Get() on every call.
    util->get_root = [] { return Get().Application().object; };
    util->get_toolkit_name = [] { return "SkinUI"; };
    util->get_toolkit_version = [] { return "1.0"; };
    SetWindowObserver(this);
    // The windows that opened before: in the order they opened, as they look now.
    for (CWindowUIManager* manager : CWindowUIManager::GetLiveManagers()) {
        const ui::WindowHandle handle = manager->GetPaintWindow();
        if (handle == ui::WindowHandle::None) {
            continue;
        }
        WindowOpened(*manager);
        AccessNode* window = WindowNode(*manager);
        // The flag is set directly rather than through SpeakActivation, so no activate event is
        // sent for windows that were already open.
        window->active = handle == ui::GetActiveWindow();
        // A window that has not painted yet gets its children on its first Painted call.
        if (manager->HasPainted()) {
            Sync(*window);
        }
    }
}

void CAccessibleTree::SetTexts(const AccessibleTexts& texts) {
    // Only an application rename is notified here. New control names reach listeners on the next
    // Sync, where NameOf is compared with spokenName.
    const bool renamed = texts.applicationName != texts_.applicationName;
    texts_ = texts;
    if (renamed && application_ != nullptr) {
        g_object_notify(Object(*application_), "accessible-name");
    }
}

// The name is chosen in order: shown text (except for entries), then the controlNames entry for
// the control's name, then the tooltip. For example, a button showing "Next" gives "Next", while a
// bare icon button falls back to its mapped name or its tooltip.
std::wstring CAccessibleTree::NameOf(const AccessNode& node) const {
    switch (node.type) {
        case NodeType::Application:
            return texts_.applicationName;
        case NodeType::Window:
            return ui::GetWindowText(node.manager->GetPaintWindow());
        case NodeType::Control:
            break;
    }
    // ControlDeleted clears control before Drop, so a deleted control yields an empty name.
    if (node.control == nullptr) {
        return {};
    }
    // An entry's text is its contents, not its name.
    if (node.role->kind != AccessibleKind::Entry) {
        if (std::wstring shown = node.control->GetShownText(); !shown.empty()) {
            return shown;
        }
    }
    if (const auto named = texts_.controlNames.find(node.control->GetName());
        named != texts_.controlNames.end()) {
        return named->second;
    }
    return node.control->GetToolTip();
}

// The button must have the push-button role and its control name must be in the defaultButtons
// set.
bool CAccessibleTree::IsDefaultButton(const AccessNode& node) const {
    return node.control != nullptr && node.role->role == ATK_ROLE_PUSH_BUTTON &&
           texts_.defaultButtons.contains(node.control->GetName());
}

// A linear search of the open windows. It returns nullptr before Start or for a manager with no
// node.
AccessNode* CAccessibleTree::WindowNode(const CWindowUIManager& manager) {
    if (application_ == nullptr) {
        return nullptr;
    }
    for (AccessNode* window : application_->children) {
        if (window->manager == &manager) {
            return window;
        }
    }
    return nullptr;
}

// The node's own address is the map key, so the pointers held in children and hidden stay valid
// until erase. The caller fills in the rest and links the node into a list.
AccessNode& CAccessibleTree::NewNode(NodeType type, AccessNode* parent) {
    auto owned = std::make_unique<AccessNode>();
    AccessNode& node = *owned;
    node.type = type;
    node.parent = parent;
    nodes_.emplace(&node, std::move(owned));
    return node;
}

// The caller must already have unlinked the node from its parent's list. The object is detached
// before unref so any other holder sees it as defunct, and the final erase destroys the node.
void CAccessibleTree::Drop(AccessNode& node) {
    for (AccessNode* child : node.children) {
        Drop(*child);
    }
    for (AccessNode* child : node.hidden) {
        Drop(*child);
    }
    node.children.clear();
    node.hidden.clear();
    if (node.object != nullptr) {
        DetachAccessibleObject(node.object);
        g_object_unref(node.object);
    }
    nodes_.erase(&node);
}

void CAccessibleTree::WindowOpened(CWindowUIManager& manager) {
    if (WindowNode(manager) != nullptr) {
        return;
    }
    // The first window is the wizard's frame; every later one is a prompt.
    const bool dialog = !application_->children.empty();
    AccessNode& window = NewNode(NodeType::Window, application_);
    window.manager = &manager;
    window.dialog = dialog;
    window.object = CreateAccessibleObject(window);
    application_->children.push_back(&window);
    // The new window is last, so its index is size minus one.
    g_signal_emit_by_name(application_->object, "children-changed::add",
                          static_cast<guint>(application_->children.size() - 1), window.object);
    g_signal_emit_by_name(window.object, "create");
}

void CAccessibleTree::WindowClosing(CWindowUIManager& manager) {
    AccessNode* window = WindowNode(manager);
    if (window == nullptr) {
        return;
    }
    // The index is taken before the erase, so the remove event carries the position the window
    // had.
    auto& windows = application_->children;
    const auto at = std::find(windows.begin(), windows.end(), window);
    const auto index = static_cast<guint>(at - windows.begin());
    windows.erase(at);
    g_signal_emit_by_name(window->object, "destroy");
    g_signal_emit_by_name(application_->object, "children-changed::remove", index, window->object);
    Drop(*window);
}

void CAccessibleTree::ControlDeleted(CWindowUIManager& manager, const CControlUI& control) {
    AccessNode* window = WindowNode(manager);
    if (window == nullptr) {
        return;
    }
    // A hidden node is removed without an event, because listeners were already told it left when
    // it was retired.
    if (const auto hidden =
            std::find_if(window->hidden.begin(), window->hidden.end(),
                         [&control](const AccessNode* c) { return c->control == &control; });
        hidden != window->hidden.end()) {
        AccessNode* gone = *hidden;
        window->hidden.erase(hidden);
        // control is cleared before Drop, so nothing reads the deleted control afterwards.
        gone->control = nullptr;
        Drop(*gone);
        return;
    }
    auto& children = window->children;
    const auto at = std::find_if(children.begin(), children.end(), [&control](const AccessNode* c) {
        return c->control == &control;
    });
    if (at == children.end()) {
        return;
    }
    AccessNode* gone = *at;
    const auto index = static_cast<guint>(at - children.begin());
    children.erase(at);
    gone->control = nullptr;
    g_signal_emit_by_name(window->object, "children-changed::remove", index, gone->object);
    Drop(*gone);
}

void CAccessibleTree::WindowMessage(CWindowUIManager& manager, unsigned message,
                                    std::uintptr_t wParam) {
    // WindowClosing looks the window up itself, so destroy is handled before the lookup.
    if (message == ui::kMsgDestroy) {
        WindowClosing(manager);
        return;
    }
    AccessNode* window = WindowNode(manager);
    if (window == nullptr) {
        return;
    }
    if (message == ui::kMsgActivate) {
        // Only the low word is tested, and any value other than kActivateInactive counts as
        // active. For example, 0x00010002 gives 2, which is active.
        SpeakActivation(*window, (wParam & 0xFFFF) != ui::kActivateInactive);
    } else if (message == ui::kMsgSetText) {
        g_object_notify(Object(*window), "accessible-name");
    }
}

void CAccessibleTree::Painted(CWindowUIManager& manager) {
    if (AccessNode* window = WindowNode(manager)) {
        Sync(*window);
    }
}

void CAccessibleTree::SpeakActivation(AccessNode& window, bool active) {
    // The early return means repeated activate messages produce one event.
    if (window.active == active) {
        return;
    }
    window.active = active;
    SayState(window, ATK_STATE_ACTIVE, active);
    g_signal_emit_by_name(window.object, active ? "activate" : "deactivate");
    if (!active) {
        return;
    }
    // The window has put its main button under the focus by now; a prompt
    // is also read out: its texts.
    Sync(window);
    if (!window.dialog) {
        return;
    }
    // The names of the Text children are joined with single spaces in child order. For example,
    // "Delete file?" and "Undo is impossible." become "Delete file? Undo is impossible." With no
    // texts the string stays empty and Announce sends nothing.
    std::wstring text;
    for (const AccessNode* child : window.children) {
        if (child->role->kind == AccessibleKind::Text) {
            text += (text.empty() ? L"" : L" ") + NameOf(*child);
        }
    }
    Announce(window, text);
}

void CAccessibleTree::Sync(AccessNode& window) {
    // The child list is brought up to date first. SpeakChanges reports every lost focus before the
    // second loop reports any gain, so listeners never see two focused controls at once.
    SyncChildren(window);
    // Focus leaves before it arrives.
    for (AccessNode* node : window.children) {
        SpeakChanges(window, *node);
    }
    for (AccessNode* node : window.children) {
        const bool focused =
            DescribeControl(window.manager->GetPaintWindow(), *node->control).focused;
        if (focused && !node->spokenFacts.focused) {
            node->spokenFacts.focused = true;
            SayState(*node, ATK_STATE_FOCUSED, true);
        }
    }
}

AccessNode& CAccessibleTree::AddControlNode(AccessNode& window, CControlUI& control) {
    AccessNode& node = NewNode(NodeType::Control, &window);
    node.manager = window.manager;
    node.control = &control;
    node.role = FindRole(control);
    // The name and facts are seeded with the current state, so a new node raises no change events
    // on its first Sync other than focus. spokenAt starting now makes a new bar's first value
    // change wait out the interval unless it is at its maximum.
    node.spokenName = NameOf(node);
    node.spokenFacts = DescribeControl(window.manager->GetPaintWindow(), control);
    node.spokenFacts.focused = false;  // said by the caller, as a focus event
    node.spokenAt = std::chrono::steady_clock::now();
    node.object = CreateAccessibleObject(node);
    return node;
}

void CAccessibleTree::SyncChildren(AccessNode& window) {
    const CControlUI* root = window.manager->GetRoot();
    const ui::WindowHandle handle = window.manager->GetPaintWindow();
    std::vector<CControlUI*> shown;
    if (root != nullptr) {
        // Shown controls are collected in walk order, and that order becomes the child order.
        WalkControls(*root, [&](const CControlUI& control) {
            const ControlFacts facts = DescribeControl(handle, control);
            const RoleEntry* role = FindRole(control);
            if (facts.shown && role != nullptr && SaysSomething(control, *role)) {
                shown.push_back(const_cast<CControlUI*>(&control));
            }
        });
    }
    auto& children = window.children;
    // This is computed before any removal, so a bar that vanishes in the same paint still counts
    // for the texts beside it.
    const bool progressShown = ShowsProgress(window);
    // The loop walks backwards so that each erase leaves the indices still to visit unchanged and
    // each remove event matches the list at that moment. For example, with [A,B,C] and A and C
    // gone, C is removed at 2 and then A at 0.
    for (std::size_t i = children.size(); i-- > 0;) {
        AccessNode* node = children[i];
        if (std::find(shown.begin(), shown.end(), node->control) == shown.end()) {
            SpeakLastChange(window, *node, progressShown);
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            g_signal_emit_by_name(window.object, "children-changed::remove", static_cast<guint>(i),
                                  node->object);
            // The node is kept in hidden instead of being dropped, so the same object comes back
            // if the control shows again.
            Retire(window, *node);
        }
    }
    std::vector<AccessNode*> ordered;
    std::vector<AccessNode*> added;
    for (CControlUI* control : shown) {
        const auto kept =
            std::find_if(children.begin(), children.end(),
                         [control](const AccessNode* c) { return c->control == control; });
        // A node is kept only while its role is unchanged; a control with a new role gets a new
        // node.
        if (kept != children.end() && (*kept)->role == FindRole(*control)) {
            ordered.push_back(*kept);
            continue;
        }
        if (AccessNode* back = Revive(window, *control)) {
            ordered.push_back(back);
            added.push_back(back);
            continue;
        }
        AccessNode& node = AddControlNode(window, *control);
        ordered.push_back(&node);
        added.push_back(&node);
    }
    // The old node of a control whose role changed is not in ordered, so it is released here and
    // its replacement takes its place.
    for (AccessNode* node : children) {  // a control whose role changed
        if (std::find(ordered.begin(), ordered.end(), node) == ordered.end()) {
            Drop(*node);
        }
    }
    children = ordered;
    // Add events are sent after the whole list is replaced, so each index refers to the final
    // order.
    for (AccessNode* node : added) {
        const auto index = std::find(children.begin(), children.end(), node) - children.begin();
        g_signal_emit_by_name(window.object, "children-changed::add", static_cast<guint>(index),
                              node->object);
    }
}

void CAccessibleTree::SpeakLastChange(AccessNode& window, AccessNode& node, bool progressShown) {
    const ControlFacts facts = DescribeControl(window.manager->GetPaintWindow(), *node.control);
    // A bar that finished as its page went still says where it ended, and
    // the progress text beside it its last words.
    if (node.role->kind == AccessibleKind::Value && facts.value != node.spokenFacts.value) {
        node.spokenFacts.value = facts.value;
        g_object_notify(Object(node), "accessible-value");
    }
    if (const std::wstring name = NameOf(node);
        progressShown && node.role->kind == AccessibleKind::Text && name != node.spokenName) {
        SpeakProgressText(node, name);
    }
}

void CAccessibleTree::SpeakProgressText(AccessNode& node, const std::wstring& name) {
    node.spokenName = name;
    // spokenAt is reset, so the text's next change waits a full interval unless a bar is done.
    node.spokenAt = std::chrono::steady_clock::now();
    g_object_notify(Object(node), "accessible-name");
    Announce(node, name);
}

void CAccessibleTree::Retire(AccessNode& window, AccessNode& node) {
    // Focus is taken away before the node stops showing. The node keeps its object but leaves
    // children.
    if (node.spokenFacts.focused) {
        node.spokenFacts.focused = false;
        SayState(node, ATK_STATE_FOCUSED, false);
    }
    SayState(node, ATK_STATE_SHOWING, false);
    window.hidden.push_back(&node);
}

AccessNode* CAccessibleTree::Revive(AccessNode& window, CControlUI& control) {
    const auto at =
        std::find_if(window.hidden.begin(), window.hidden.end(),
                     [&control](const AccessNode* c) { return c->control == &control; });
    if (at == window.hidden.end()) {
        return nullptr;
    }
    AccessNode* node = *at;
    window.hidden.erase(at);
    // A role mismatch discards the hidden node and returns nullptr, so the caller creates a fresh
    // node.
    if (node->role != FindRole(control)) {
        Drop(*node);
        return nullptr;
    }
    SayState(*node, ATK_STATE_SHOWING, true);
    return node;
}

void CAccessibleTree::SpeakChanges(AccessNode& window, AccessNode& node) {
    const ControlFacts facts = DescribeControl(window.manager->GetPaintWindow(), *node.control);
    ControlFacts& spoken = node.spokenFacts;
    const auto now = std::chrono::steady_clock::now();
    // For example, a value spoken at t=0 that changes at t=1.5 is held back and spoken stays old.
    // At the next paint after t=2 the latest value is reported, but reaching the maximum at t=1.8
    // is reported at once.
    const bool speakProgressNow = now - node.spokenAt >= kProgressSpeechInterval;
    if (const std::wstring name = NameOf(node); name != node.spokenName) {
        // A text that changes beside a progress bar is the progress text.
        const bool progressText = node.role->kind == AccessibleKind::Text && ShowsProgress(window);
        // Names that are not progress text are notified at once. A held-back progress text keeps
        // its old spokenName, so the next Sync tries again.
        if (!progressText) {
            node.spokenName = name;
            g_object_notify(Object(node), "accessible-name");
        } else if (speakProgressNow || ProgressDone(window)) {
            SpeakProgressText(node, name);
        }
    }
    if (facts.enabled != spoken.enabled) {
        // Enabled is reported as both the ENABLED and the SENSITIVE state.
        spoken.enabled = facts.enabled;
        SayState(node, ATK_STATE_ENABLED, facts.enabled);
        SayState(node, ATK_STATE_SENSITIVE, facts.enabled);
    }
    if (facts.selected != spoken.selected) {
        spoken.selected = facts.selected;
        SayState(node, ATK_STATE_CHECKED, facts.selected);
    }
    // Only the loss of focus is handled here; Sync reports gains after all losses.
    if (!facts.focused && spoken.focused) {
        spoken.focused = false;
        SayState(node, ATK_STATE_FOCUSED, false);
    }
    if (facts.value != spoken.value) {
        if (speakProgressNow || AtMaximum(node, facts)) {
            spoken.value = facts.value;
            node.spokenAt = now;
            g_object_notify(Object(node), "accessible-value");
        }
    }
}

}  // namespace SkinUI::Access
