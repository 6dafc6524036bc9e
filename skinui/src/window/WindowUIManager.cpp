// The manager's tree half: attaching the root, names, layout and painting.
#include "skinui/WindowUIManager.h"

#include <algorithm>

#include "archive/FontTable.h"
#include "archive/ImageTable.h"
#include "platform/Time.h"
#include "skinui/ContainerUI.h"
#include "skinui/ControlUI.h"

namespace SkinUI {

CWindowUIManager::CWindowUIManager()
    : images_(std::make_unique<CImageTable>()), fonts_(std::make_unique<CFontTable>()) {}

CWindowUIManager::~CWindowUIManager() {
    // Controls may ask the manager for fonts while they go.
    root_.reset();
}

void CWindowUIManager::AttachRoot(std::unique_ptr<CControlUI> root) {
    root_ = std::move(root);
    names_.clear();
    layoutNeeded_ = true;
    if (root_) {
        root_->SetManager(this, nullptr, true);
        RegisterNames(root_.get());
    }
}

void CWindowUIManager::RegisterNames(CControlUI* control) {
    if (!control->GetName().empty()) {
        names_.insert_or_assign(control->GetName(), control);
    }
    if (auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            RegisterNames(container->GetItemAt(i));
        }
    }
    if (control->GetCover() != nullptr) {
        RegisterNames(control->GetCover());
    }
}

CControlUI* CWindowUIManager::FindControl(std::wstring_view name) const {
    const auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
}

CControlUI* CWindowUIManager::FindControl(platform::ui::Point point) const {
    return root_ ? root_->FindControlAt(point) : nullptr;
}

void CWindowUIManager::Layout(const platform::ui::Rect& client) {
    if (root_ && !client.isEmpty()) {
        root_->SetPos(client, false);
    }
    layoutNeeded_ = false;
}

void CWindowUIManager::Paint(platform::ui::DeviceContext& dc, const platform::ui::Rect& client,
                             const platform::ui::Rect& area) {
    if (!root_) {
        return;
    }
    if (layoutNeeded_ || root_->IsUpdateNeeded()) {
        Layout(client);
    }
    root_->DoPaint(dc, area);
}

void CWindowUIManager::AddNotifier(INotifyUI* notifier) {
    if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end()) {
        notifiers_.push_back(notifier);
    }
}

void CWindowUIManager::RemoveNotifier(INotifyUI* notifier) {
    notifiers_.erase(std::remove(notifiers_.begin(), notifiers_.end(), notifier), notifiers_.end());
}

void CWindowUIManager::SendNotify(CControlUI* sender, std::wstring_view type, std::uintptr_t wParam,
                                  std::intptr_t lParam) {
    TNotifyMsg msg;
    msg.sType = type;
    msg.pSender = sender;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.dwTimestamp = platform::TickCount();
    // A receiver may unregister itself while it is told.
    const std::vector<INotifyUI*> receivers = notifiers_;
    for (INotifyUI* receiver : receivers) {
        receiver->OnNotify(msg);
    }
}

}  // namespace SkinUI
