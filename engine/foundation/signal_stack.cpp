/*
 * Gives the calling thread an alternate signal stack of at least 64 KiB, and on destruction, which
 * must happen on that same thread, restores or disables it before the memory is freed.
 */
#include "engine/foundation/signal_stack.h"

#include <unistd.h>

#include <algorithm>

namespace vesk {
namespace {

// Room for the crash report's handler and what it calls, whatever the system's minimum.
size_t StackSize() {
    const long minimum = sysconf(_SC_SIGSTKSZ);
    return std::max<size_t>(64 * 1024, minimum > 0 ? static_cast<size_t>(minimum) : 0);
}

}  // namespace

SignalStack::SignalStack() {
    const size_t size = StackSize();
    memory_.reset(new char[size]);
    stack_t stack{};
    stack.ss_sp = memory_.get();
    stack.ss_size = size;
    installed_ = sigaltstack(&stack, &previous_) == 0;
    if (!installed_) memory_.reset();
}

SignalStack::~SignalStack() {
    if (!installed_) return;
    if ((previous_.ss_flags & SS_DISABLE) != 0 || previous_.ss_sp == nullptr) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    } else {
        // The saved flags describe the earlier stack's state; zero asks for it to be enabled
        // again.
        previous_.ss_flags = 0;
        sigaltstack(&previous_, nullptr);
    }
}

}  // namespace vesk
