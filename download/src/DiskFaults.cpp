/*
 * Flips all eight bits of one byte of a file in place, reading the byte and writing back its
 * complement at the same offset, to fake a disk fault in tests.
 */
#include "DiskFaults.h"

#include <cstdio>

#include "platform/Files.h"

void SpoilByteOnDiskForTesting(const std::string& ansiPath, int64_t offset) {
    FILE* file = platform::OpenFile(ansiPath.c_str(), "rb+");
    if (file == nullptr) {
        return;
    }
    int byte = EOF;
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0) {
        byte = std::fgetc(file);
    }
    // The second seek puts the position back on the byte that fgetc passed, and C requires a seek
    // between a read and a write on an update stream.
    if (byte != EOF && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0) {
        std::fputc(byte ^ 0xFF, file);
    }
    std::fclose(file);
}
