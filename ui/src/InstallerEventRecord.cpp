/*
 * Hands heap-allocated event records from worker threads to a window through posted messages,
 * passing each record's address as the message parameter. Post allocates and posts a record and
 * then tracks it in a set. Take, on the receiving side, claims ownership only of addresses still
 * in that set. WindowGone frees whatever is still pending and stops further posts. One mutex
 * guards the set and the flag, so a record is freed either by its taker or by WindowGone, never by
 * both.
 */
#include "ui/InstallerEventRecord.h"

#include "platform/ui/MessageLoop.h"

PostedEventRecords::~PostedEventRecords() {
    // Records whose messages were never taken are freed here.
    WindowGone();
}

bool PostedEventRecords::Post(int code, double value, const wchar_t* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (windowGone_) {
        return false;
    }
    auto record = std::make_unique<InstallerEventRecord>(
        InstallerEventRecord{code, value, text != nullptr ? text : L""});
    // The lock is held across the post and the insert, so a Take that runs at once blocks until
    // the record is in the set.
    if (!platform::ui::PostMessage(window_, WM_INSTALLER_EVENT, 0,
                                   reinterpret_cast<platform::ui::LParam>(record.get()))) {
        return false;  // the window is gone: the record dies here
    }
    pending_.insert(record.release());
    return true;
}

// Any address not in the set yields null and is never dereferenced. This covers a record already
// freed by WindowGone or taken before.
std::unique_ptr<InstallerEventRecord> PostedEventRecords::Take(platform::ui::LParam lParam) {
    auto* record = reinterpret_cast<InstallerEventRecord*>(lParam);
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.erase(record) == 0) {
        return nullptr;
    }
    return std::unique_ptr<InstallerEventRecord>(record);
}

void PostedEventRecords::WindowGone() {
    std::lock_guard<std::mutex> lock(mutex_);
    windowGone_ = true;
    for (InstallerEventRecord* record : pending_) {
        delete record;
    }
    pending_.clear();
}

std::size_t PostedEventRecords::Pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}
