#pragma once
// A session-wide named mutex that keeps a second installer out. The native
// name is kMutexNamePrefix followed by the given name. Released when the
// object is destroyed or its process ends.

#include <string>

#include "platform/Handles.h"

namespace Utils {

inline constexpr wchar_t kMutexNamePrefix[] = L"D1A547DB89C0BC61_";

class ProcessMutex {
public:
    explicit ProcessMutex(std::wstring name);
    ~ProcessMutex() { Release(); }
    ProcessMutex(const ProcessMutex&) = delete;
    ProcessMutex& operator=(const ProcessMutex&) = delete;

    // Creates the mutex owned from the start; when it already existed, keeps
    // no handle. Does nothing when a handle is held already. Returns IsHeld().
    [[nodiscard]] bool Acquire();
    bool IsHeld() const { return handle_ != platform::kNoHandle; }
    // Gives up ownership and closes the handle.
    void Release();

    std::wstring NativeName() const { return kMutexNamePrefix + name_; }

private:
    std::wstring name_;
    platform::Handle handle_ = platform::kNoHandle;
};

}  // namespace Utils
