/*
 * Wraps one C file opened with "a+", guarded by mutex_. Opening the path already open does
 * nothing, and a new path replaces the old file only once it has opened.
 */
#include "analytics/tracker/TrackLogger.h"

#include "platform/Files.h"

namespace kelto::usage {

NativeTrackLogger::~NativeTrackLogger() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool NativeTrackLogger::open(const std::string& ansiPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_ != nullptr && ansiPath == path_) {
        return true;
    }
    // If this open fails, the earlier file stays open and current.
    std::FILE* file = platform::OpenFile(ansiPath.c_str(), "a+");
    if (file == nullptr) {
        return false;
    }
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    file_ = file;
    path_ = ansiPath;
    return true;
}

bool NativeTrackLogger::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return file_ != nullptr;
}

}  // namespace kelto::usage
