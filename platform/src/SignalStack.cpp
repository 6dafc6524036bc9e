/*
 * Gives the calling thread a 64 KiB alternate signal stack unless one is already enabled. On
 * destruction it disables and unmaps only a stack it installed itself; memory_ stays null
 * otherwise.
 */
#include "SignalStack.h"

#include <signal.h>
#include <sys/mman.h>

namespace platform::detail {

namespace {
constexpr size_t kStackBytes = 64 * 1024;
}

SignalStack::SignalStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
        return;  // the thread has one already
    }
    void* memory =
        mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return;
    }
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kStackBytes;
    if (sigaltstack(&stack, nullptr) != 0) {
        // When installing fails the mapping is released at once, leaving memory_ null.
        munmap(memory, kStackBytes);
        return;
    }
    memory_ = memory;
}

SignalStack::~SignalStack() {
    if (memory_ == nullptr) {
        return;
    }
    stack_t disable{};
    disable.ss_flags = SS_DISABLE;
    sigaltstack(&disable, nullptr);
    munmap(memory_, kStackBytes);
}

}  // namespace platform::detail
