/*
 * An anonymous pipe whose two ends can be closed one at a time. A child process can then receive
 * one end while the parent keeps the other.
 */
#include "utils/Pipe.h"

#include "platform/Process.h"
#include "utils/Exception.h"

namespace Utils {

namespace {
// Clearing the handle makes a second close do nothing.
void CloseEnd(platform::Handle& end) {
    if (end != platform::kNoHandle) {
        platform::CloseHandle(end);
        end = platform::kNoHandle;
    }
}
}  // namespace

Pipe::Pipe() {
    if (!platform::CreateAnonymousPipe(&readEnd_, &writeEnd_, true)) {
        Close();
        // Failure closes any end already made before throwing.
        throw Exception();
    }
}

void Pipe::CloseRead() {
    CloseEnd(readEnd_);
}

void Pipe::CloseWrite() {
    CloseEnd(writeEnd_);
}

void Pipe::Close() {
    CloseWrite();
    CloseRead();
}

}  // namespace Utils
