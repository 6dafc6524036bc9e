#pragma once
// What the child installer reported about the installation it made, and the
// finish of a successful installation built on it: the installation record,
// "set.ini" and the start of the product. The main window and the
// unattended mode keep one each and feed it the events on their own thread.

#include <cstdint>
#include <functional>
#include <string>

struct InstallationFacts {
    std::wstring folder;                // the chosen folder, replaced by IST_CODE_INST_PATH
    std::wstring productExePath;        // IST_CODE_EXE_PATH
    std::wstring uninstallEntryPoint;   // IST_CODE_UNINST_EP
    std::wstring startAddress;          // IST_CODE_START_URL
    int32_t startupStyle = 0;           // 0 never, 1 when installation ends, 2 on request
    uint32_t bringToFrontDelay = 3000;  // milliseconds
    uint32_t closeDelay = 0xFFFFFFFF;   // milliseconds

    // Keeps the fact an event carries; other events change nothing.
    void Take(int code, double value, const std::wstring& text);
};

// Installation record and "set.ini" of a finished installation.
void WriteFinishRecords(const InstallationFacts& facts);

// Opens the start address (when longer than 5 characters) and starts the
// product when its executable exists; `beforeProductStart` runs right before
// (the window dispatches its messages there). True when the product was started.
bool RunProduct(const InstallationFacts& facts, const std::function<void()>& beforeProductStart);
