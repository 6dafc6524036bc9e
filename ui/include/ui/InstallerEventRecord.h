#pragma once
// One pipeline event on its way from a worker thread to the main window:
// copied into a heap record and posted as WM_INSTALLER_EVENT (lParam = the
// record). The window takes each record back from `PostedEventRecords`
// when it handles the message; the records still on their way when the
// window goes are freed with the ledger, and a record whose window is
// already gone is never made (or freed at once when the post fails). A
// 2024 message whose lParam is not a record of this ledger is ignored.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "platform/ui/Messages.h"

inline constexpr platform::ui::MessageId WM_INSTALLER_EVENT = 2024;  // WM_USER + 1000

struct InstallerEventRecord {
    std::int32_t code = 0;
    double value = 0.0;
    std::wstring text;
};

// Shared by the window and the callbacks of its pipeline; thread-safe.
class PostedEventRecords {
public:
    explicit PostedEventRecords(platform::ui::WindowHandle window) : window_(window) {}
    ~PostedEventRecords();
    PostedEventRecords(const PostedEventRecords&) = delete;
    PostedEventRecords& operator=(const PostedEventRecords&) = delete;

    // Any thread: copies the event and posts it to the window. False (and
    // nothing kept) when the window is gone or the post failed.
    bool Post(int code, double value, const wchar_t* text);
    // Main thread, on WM_INSTALLER_EVENT: the record behind `lParam`, now
    // the caller's; null when `lParam` is no record of this ledger.
    std::unique_ptr<InstallerEventRecord> Take(platform::ui::LParam lParam);
    // The window is going: later posts make nothing; records still queued are freed.
    void WindowGone();
    // Records posted and not yet taken.
    std::size_t Pending() const;

private:
    mutable std::mutex mutex_;
    platform::ui::WindowHandle window_;
    bool windowGone_ = false;
    std::unordered_set<InstallerEventRecord*> pending_;
};
