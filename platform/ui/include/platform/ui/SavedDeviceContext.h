#pragma once
// Keeps a device context's clip and text state for one scope: the state is
// saved on construction and restored when the scope ends, however it ends.
#include "platform/ui/DeviceContext.h"

namespace platform::ui {

class SavedDeviceContext {
public:
    explicit SavedDeviceContext(DeviceContext& dc) : dc_(dc), id_(dc.save()) {}
    ~SavedDeviceContext() { dc_.restore(id_); }
    SavedDeviceContext(const SavedDeviceContext&) = delete;
    SavedDeviceContext& operator=(const SavedDeviceContext&) = delete;

private:
    DeviceContext& dc_;
    int id_;
};

}  // namespace platform::ui
