/*
 * Waits on handles from the kernel-object table and closes them. A single-handle wait hands the
 * call to the object's own Wait. A wait on several builds a poll() set from each object's
 * descriptor, and asks objects that have no descriptor through Wait(0) at least every
 * kAskAgainMilliseconds. Every call holds its own shared_ptr to each object, so closing a handle
 * during a wait does not destroy the object under that wait.
 */
#include "platform/Handles.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <vector>

#include "KernelObjects.h"
#include "platform/Errors.h"

namespace platform {

namespace {

// Objects without a descriptor are asked again after this long.
constexpr int kAskAgainMilliseconds = 10;

}  // namespace

bool CloseHandle(Handle handle) {
    // Fails, with the last error set by RemoveObject, when the handle is unknown. The object
    // itself goes only when the last reference held by a running call is dropped.
    return detail::RemoveObject(handle) != nullptr;
}

uint32_t WaitForHandle(Handle handle, uint32_t milliseconds) {
    auto object = detail::FindObject(handle);
    if (!object) {
        return kWaitFailed;
    }
    return object->Wait(milliseconds);
}

// Returns kWaitObject0 plus the index of the signalled handle. When several are signalled, the
// lowest index wins, because the scan runs in order.
uint32_t WaitForAnyHandle(std::span<const Handle> handles, uint32_t milliseconds) {
    if (handles.empty()) {
        SetLastError(kErrorInvalidParameter);
        return kWaitFailed;
    }
    std::vector<std::shared_ptr<detail::KernelObject>> objects;
    std::vector<pollfd> descriptors;
    bool someWithoutDescriptor = false;
    for (Handle handle : handles) {
        auto object = detail::FindObject(handle);
        if (!object) {
            // One unknown handle fails the whole wait, and FindObject has already set the last
            // error.
            return kWaitFailed;
        }
        const int fd = object->PollDescriptor();
        descriptors.push_back(pollfd{fd, POLLIN, 0});  // poll() skips a negative fd
        someWithoutDescriptor = someWithoutDescriptor || fd < 0;
        objects.push_back(std::move(object));
    }
    const auto start = std::chrono::steady_clock::now();
    while (true) {
        int timeout = detail::PollTimeout(milliseconds);
        if (milliseconds != kInfinite) {
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
            // Each pass polls only for the time still left. For example, with 100 ms asked and 30
            // ms spent, timeout is 70. It never goes below 0, so an overdue pass polls once
            // without blocking.
            timeout = static_cast<int>(std::max<int64_t>(0, timeout - spent));
        }
        if (someWithoutDescriptor && (timeout < 0 || timeout > kAskAgainMilliseconds)) {
            // An infinite wait (-1) or a long one is cut to 10 ms so that objects without a
            // descriptor are asked again. Example: one such object with kInfinite wakes every 10
            // ms.
            timeout = kAskAgainMilliseconds;
        }
        const int ready = poll(descriptors.data(), descriptors.size(), timeout);
        // On EINTR the loop carries on with the remaining time recomputed. ready is then negative,
        // so no descriptor counts as signalled on that pass.
        if (ready < 0 && errno != EINTR) {
            SetLastError(kErrorInvalidHandle);
            return kWaitFailed;
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            const bool signalled = descriptors[i].fd >= 0 ? ready > 0 && descriptors[i].revents != 0
                                                          : objects[i]->Wait(0) == kWaitObject0;
            if (signalled) {
                return kWaitObject0 + static_cast<uint32_t>(i);
            }
        }
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
        // The deadline is checked after the scan, so an object signalled exactly at the deadline
        // is still reported instead of a time-out.
        if (milliseconds != kInfinite && spent >= static_cast<int64_t>(milliseconds)) {
            return kWaitTimeout;
        }
    }
}

}  // namespace platform
