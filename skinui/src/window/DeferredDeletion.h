#pragma once
// Controls that must outlive the message being handled (a tree replaced
// from one of its own notifications) and are deleted when the window's
// deferred work runs. User-interface thread only.
#include <memory>
#include <vector>

namespace SkinUI {

class CControlUI;

class DeferredDeletion {
public:
    DeferredDeletion() = default;
    DeferredDeletion(const DeferredDeletion&) = delete;
    DeferredDeletion& operator=(const DeferredDeletion&) = delete;
    ~DeferredDeletion();

    // False when there was nothing to keep.
    bool Add(std::unique_ptr<CControlUI> control);
    // Deletes every waiting control, and those their deletion queued.
    void DeleteAll();
    bool IsEmpty() const { return waiting_.empty(); }

private:
    std::vector<std::unique_ptr<CControlUI>> waiting_;
};

}  // namespace SkinUI
