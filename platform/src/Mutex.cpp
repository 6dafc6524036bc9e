/*
 * Named mutexes for the emulated machine: each name maps to a lock file in a "mutex" folder under
 * the system root, and holding the mutex means holding an exclusive flock on that file.
 * CreateNamedMutex opens the file and tries the lock once without blocking. Whether that try
 * succeeds decides the new object's initial ownership and whether the caller is told the name
 * already exists. The MutexObject goes into the kernel object table, where Wait polls for the lock
 * and ReleaseMutex finds it by handle to unlock it. An unnamed mutex has no file and starts owned.
 */
#include "platform/Mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "ErrnoMapping.h"
#include "KernelObjects.h"
#include "Machine.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

namespace platform {

namespace {

constexpr const char* kHexDigits = "0123456789abcdef";

// A named mutex is an advisory lock on a file under the system root: the
// kernel drops it when its process ends, however it ends.
class MutexObject : public detail::KernelObject {
public:
    MutexObject(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~MutexObject() override {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    MutexObject(const MutexObject&) = delete;
    MutexObject& operator=(const MutexObject&) = delete;

    // Ownership belongs to the object, not to a thread, and is not counted: a second Wait by an
    // owner returns at once, and one Release gives the lock up. The inner mutex is dropped before
    // each 5 ms sleep so Release can run meanwhile. With 0 ms the lock is tried once, then the
    // deadline has already passed.
    uint32_t Wait(uint32_t milliseconds) override {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (true) {
            {
                std::lock_guard lock(mutex_);
                if (owned_ || TryLock()) {
                    owned_ = true;
                    return kWaitObject0;
                }
            }
            if (milliseconds != kInfinite && std::chrono::steady_clock::now() >= deadline) {
                return kWaitTimeout;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    bool Release() {
        std::lock_guard lock(mutex_);
        if (!owned_) {
            SetLastError(kErrorNotOwner);
            return false;
        }
        if (fd_ >= 0) {
            flock(fd_, LOCK_UN);
        }
        owned_ = false;
        return true;
    }

private:
    // fd_ below zero marks an unnamed mutex, which always succeeds. flock locks belong to the open
    // file, so two handles from separate opens of one name conflict even inside one process.
    bool TryLock() { return fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) == 0; }

    int fd_;
    std::mutex mutex_;
    bool owned_;
};

// Letters, digits and "-_." as they are; every other UTF-16 unit as "%xxxx".
// Names are case-sensitive on Windows, and so are these file names.
std::string LockFileName(std::wstring_view name) {
    // Each other unit becomes four lowercase hex digits, highest first. For example, "a b" becomes
    // "a%0020b.lock".
    std::string file;
    for (wchar_t c : name) {
        const auto unit = static_cast<uint32_t>(c) & 0xFFFF;
        if ((unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'z') ||
            (unit >= 'A' && unit <= 'Z') || unit == '-' || unit == '_' || unit == '.') {
            file.push_back(static_cast<char>(unit));
        } else {
            file.push_back('%');
            for (int shift = 12; shift >= 0; shift -= 4) {
                file.push_back(kHexDigits[(unit >> shift) & 0xF]);
            }
        }
    }
    return file + ".lock";
}

}  // namespace

Handle CreateNamedMutex(std::wstring_view name, bool* alreadyExists) {
    if (alreadyExists != nullptr) {
        *alreadyExists = false;
    }
    // An unnamed mutex is local to its handle: it needs no file and nothing else can find it.
    if (name.empty()) {
        return detail::AddObject(std::make_shared<MutexObject>(-1, true));
    }
    // One emulated machine is one session: both namespaces name the same object.
    for (std::wstring_view prefix : {L"Local\\", L"Global\\"}) {
        if (name.starts_with(prefix)) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    // An empty name is checked again here, because "Local\" alone strips to nothing.
    if (name.empty() || name.size() >= kMaxPath || name.find(L'\\') != std::wstring_view::npos) {
        SetLastError(name.size() >= kMaxPath ? kErrorFilenameTooLong : kErrorBadPathname);
        return kNoHandle;
    }
    const std::string folder = detail::SystemRoot() + "/mutex";
    // The result is not checked: an existing folder is the usual case, and a real failure shows up
    // in the open below.
    mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/" + LockFileName(name);
    // O_CLOEXEC keeps a program started by exec from keeping the descriptor, and with it the lock.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        detail::SetLastErrorFromErrno();
        return kNoHandle;
    }
    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    // EWOULDBLOCK only means someone else holds the lock. Any other error ends the call.
    if (locked != 0 && errno != EWOULDBLOCK) {
        detail::SetLastErrorFromErrno();
        close(fd);
        return kNoHandle;
    }
    // A creator that did not get the lock still gets a handle; a later Wait takes the lock once it
    // is free.
    const bool owned = locked == 0;
    if (!owned) {
        if (alreadyExists != nullptr) {
            *alreadyExists = true;
        }
        SetLastError(kErrorAlreadyExists);
    } else {
        // Success is set explicitly so a caller reading the last error after a fresh creation sees
        // no stale value.
        SetLastError(kErrorSuccess);
    }
    return detail::AddObject(std::make_shared<MutexObject>(fd, owned));
}

bool ReleaseMutex(Handle mutex) {
    auto object = detail::FindObjectAs<MutexObject>(mutex);
    if (!object) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return object->Release();
}

}  // namespace platform
