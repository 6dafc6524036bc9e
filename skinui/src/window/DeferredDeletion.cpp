#include "window/DeferredDeletion.h"

#include "skinui/ControlUI.h"

namespace SkinUI {

DeferredDeletion::~DeferredDeletion() {
    DeleteAll();
}

bool DeferredDeletion::Add(std::unique_ptr<CControlUI> control) {
    if (!control) {
        return false;
    }
    waiting_.push_back(std::move(control));
    return true;
}

void DeferredDeletion::DeleteAll() {
    // A control's destructor may queue more; they go in the next round.
    while (!waiting_.empty()) {
        std::vector<std::unique_ptr<CControlUI>> doomed = std::move(waiting_);
        waiting_.clear();
    }
}

}  // namespace SkinUI
