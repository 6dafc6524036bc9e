// The manager's tree half: attaching the root, names, layout and painting.
#include "skinui/WindowUIManager.h"

#include <algorithm>

#include "archive/FontTable.h"
#include "archive/ImageTable.h"
#include "platform/Time.h"
#include "platform/ui/Window.h"
#include "skinui/ContainerUI.h"
#include "skinui/ControlUI.h"
#include "skinui/DrawEngine.h"
#include "skinui/UiInspection.h"
#include "skinui/WindowObserver.h"
#include "window/ControlNameTable.h"
#include "window/DeferredDeletion.h"
#include "window/InputRouter.h"
#include "window/LiveManagers.h"
#include "window/ManagerInputSink.h"
#include "window/NotifyQueue.h"
#include "window/PictureDecodeAhead.h"
#include "window/TimerTable.h"

namespace SkinUI {

namespace {

// The outline colour drawn around each repainted area when "showdirty" is on.
constexpr std::uint32_t kDirtyOutlineColor = 0xFFFF0000;

}  // namespace

// The router receives *inputSink_ and settings_ by reference, so both must already be constructed.
// The manager registers itself as live only after every helper exists.
CWindowUIManager::CWindowUIManager()
    : inputSink_(std::make_unique<ManagerInputSink>(*this)),
      router_(std::make_unique<InputRouter>(*inputSink_, this, settings_)),
      timers_(std::make_unique<TimerTable>()),
      queue_(std::make_unique<NotifyQueue>()),
      deferredDeletion_(std::make_unique<DeferredDeletion>()),
      images_(std::make_unique<ImageTable>()),
      decodeAhead_(std::make_unique<PictureDecodeAhead>()),
      fonts_(std::make_unique<FontTable>()),
      names_(std::make_unique<ControlNameTable>()) {
    RegisterLiveManager(this);
}

// Observers hear of the close while the manager is still complete. Only after that are the
// deferred controls, the tree, the timers and the queued notifications released, in that order.
CWindowUIManager::~CWindowUIManager() {
    CUiInspection::WindowClosed(*this);
    if (IWindowObserver* observer = GetWindowObserver()) {
        observer->WindowClosing(*this);
    }
    UnregisterLiveManager(this);
    // Controls may ask the manager for fonts while they go, and tell it to
    // forget them.
    deferredDeletion_->DeleteAll();
    root_.reset();
    RemoveAllTimers();
    queue_->Clear();
}

// Replacing a tree clears everything tied to the old one: deferred deletions, queued
// notifications, names and timers. The old root is detached from this manager and handed to
// delayed cleanup rather than deleted here. A null root simply leaves the manager without a tree.
void CWindowUIManager::AttachRoot(std::unique_ptr<CControlUI> root) {
    router_->AttachTree(root.get());
    if (root_) {
        deferredDeletion_->DeleteAll();
        queue_->Clear();
        names_->ClearNames();
        RemoveAllTimers();
        std::unique_ptr<CControlUI> old = std::move(root_);
        old->SetManager(nullptr, nullptr, false);
        AddDelayedCleanup(std::move(old));
    }
    root_ = std::move(root);
    layoutNeeded_ = true;
    // A pending first layout makes the next Paint send "windowinit" and blocks LayOutPendingNow
    // until then.
    firstLayout_ = true;
    // The new tree waits for the user to choose a control: one focused by
    // itself would take Return and Space, and the windows' Return does nothing.
    if (root_) {
        root_->SetManager(this, nullptr, true);
        names_->RegisterTree(root_.get());
    }
    NeedUpdate();
}

CControlUI* CWindowUIManager::FindControl(std::wstring_view name) const {
    return names_->Find(name);
}

CControlUI* CWindowUIManager::FindControl(platform::ui::Point point) const {
    return root_ ? root_->FindControlAt(point) : nullptr;
}

// An empty client rectangle leaves positions untouched but still clears layoutNeeded_.
void CWindowUIManager::Layout(const platform::ui::Rect& client) {
    if (root_ && !client.isEmpty()) {
        root_->SetPos(client, false);
    }
    layoutNeeded_ = false;
}

// Lays out outside a paint when work is pending. It never runs during a paint, before the first
// paint has sent "windowinit", without a root or without a window. painting_ is set around the
// layout so the invalidations it raises are handled like those of a paint.
void CWindowUIManager::LayOutPendingNow() {
    if (painting_ || firstLayout_ || !root_ || hWndPaint_ == platform::ui::WindowHandle::None ||
        !(layoutNeeded_ || root_->IsUpdateNeeded())) {
        return;
    }
    const platform::ui::Rect client = platform::ui::GetClientRect(hWndPaint_);
    if (!client.isEmpty()) {
        painting_ = true;
        Layout(client);
        painting_ = false;
    }
}

// Lays out first when needed. The first layout sends "windowinit", whose handlers may remove the
// root, so the root is checked again before drawing.
void CWindowUIManager::Paint(platform::ui::DeviceContext& dc, const platform::ui::Rect& client,
                             const platform::ui::Rect& area) {
    if (!root_) {
        return;
    }
    // Layout and painting invalidate as they go; that is no change to describe.
    struct PaintingScope {
        bool& flag;
        bool was;
        // Restores the previous value rather than false, so a nested paint does not clear the flag
        // of the paint around it.
        explicit PaintingScope(bool& f) : flag(f), was(f) { flag = true; }
        ~PaintingScope() { flag = was; }
    } scope(painting_);
    if ((layoutNeeded_ || root_->IsUpdateNeeded()) && !client.isEmpty()) {
        Layout(client);
        if (firstLayout_) {
            firstLayout_ = false;
            SendNotify(root_.get(), L"windowinit");
            if (!root_) {
                return;
            }
        }
    }
    root_->DoPaint(dc, area);
    PaintFocusRing(dc);
    if (settings_.showDirty) {
        // "showdirty": outlines what this paint redrew, to see what repaints.
        CDrawEngine::DrawRect(dc, area, 1, kDirtyOutlineColor);
    }
    router_->RestoreFocusAfterPaint();
}

// Duplicates are ignored, so each notifier is held at most once.
void CWindowUIManager::AddNotifier(INotifyUI* notifier) {
    if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end()) {
        notifiers_.push_back(notifier);
    }
}

// Removes every occurrence. A notifier that was never added is ignored.
void CWindowUIManager::RemoveNotifier(INotifyUI* notifier) {
    notifiers_.erase(std::remove(notifiers_.begin(), notifiers_.end(), notifier), notifiers_.end());
}

}  // namespace SkinUI
