#pragma once
// The tracker's event log. This installer only opens it: the file is created
// when absent and kept open for reading and appending until the log goes.

#include <cstdio>
#include <mutex>
#include <string>

namespace kelto::usage {

class TrackLogger {
public:
    virtual ~TrackLogger() = default;
    // Opens (creating) the log file; opening the same path again does nothing.
    virtual bool open(const std::string& ansiPath) = 0;
    virtual bool isOpen() const = 0;
};

class NativeTrackLogger : public TrackLogger {
public:
    NativeTrackLogger() = default;
    ~NativeTrackLogger() override;
    NativeTrackLogger(const NativeTrackLogger&) = delete;
    NativeTrackLogger& operator=(const NativeTrackLogger&) = delete;

    bool open(const std::string& ansiPath) override;
    bool isOpen() const override;
    const std::string& path() const { return path_; }

private:
    mutable std::mutex mutex_;
    std::string path_;
    std::FILE* file_ = nullptr;
};

}  // namespace kelto::usage
