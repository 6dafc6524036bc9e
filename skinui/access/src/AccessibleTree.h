#pragma once
// The accessible tree of the skinned windows: the application object, one
// window object per open skinned window and one object per control that
// means something to a listener (role table), flat under its window. After
// every paint it compares what its window shows with what the bus was told
// and sends the differences as events. It never moves the focus: the windows
// do, and it reports where the focus went. User-interface thread only; lives
// for the rest of the process once started.

#include <map>
#include <memory>
#include <string>

#include "AccessNode.h"
#include "skinui/WindowObserver.h"
#include "skinui/access/Accessibility.h"

namespace SkinUI::Access {

class CAccessibleTree final : public IWindowObserver {
public:
    static CAccessibleTree& Get();

    // Creates the application object and hooks the windows; the bridge is
    // loaded after this.
    void Start(const AccessibleTexts& texts);
    void SetTexts(const AccessibleTexts& texts);
    AccessNode& Application() { return *application_; }

    std::wstring NameOf(const AccessNode& node) const;
    bool IsDefaultButton(const AccessNode& node) const;

    void WindowOpened(CWindowUIManager& manager) override;
    void WindowClosing(CWindowUIManager& manager) override;
    void ControlDeleted(CWindowUIManager& manager, const CControlUI& control) override;
    void WindowMessage(CWindowUIManager& manager, unsigned message, std::uintptr_t wParam) override;
    void Painted(CWindowUIManager& manager) override;

private:
    AccessNode* WindowNode(const CWindowUIManager& manager);
    AccessNode& NewNode(NodeType type, AccessNode* parent);
    void Drop(AccessNode& node);
    void Sync(AccessNode& window);
    void SyncChildren(AccessNode& window);
    void SpeakChanges(AccessNode& window, AccessNode& node);
    void SpeakLastChange(AccessNode& window, AccessNode& node, bool progressShown);
    void SpeakProgressText(AccessNode& node, const std::wstring& name);
    void Retire(AccessNode& window, AccessNode& node);
    AccessNode* Revive(AccessNode& window, CControlUI& control);
    // A node for a control the window shows for the first time.
    AccessNode& AddControlNode(AccessNode& window, CControlUI& control);
    void SpeakActivation(AccessNode& window, bool active);

    AccessibleTexts texts_;
    AccessNode* application_ = nullptr;
    std::map<AccessNode*, std::unique_ptr<AccessNode>> nodes_;
};

}  // namespace SkinUI::Access
