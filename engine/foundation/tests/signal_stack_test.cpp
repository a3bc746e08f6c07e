#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <thread>

#include "engine/foundation/signal_stack.h"

namespace vesk {
namespace {

// The calling thread's alternate signal stack: its size, 0 when it has none.
size_t AltStackSize() {
    stack_t now{};
    if (sigaltstack(nullptr, &now) != 0 || (now.ss_flags & SS_DISABLE) != 0) return 0;
    return now.ss_size;
}

TEST(SignalStack, AThreadHasOursWhileItRunsAndItsOwnAfter) {
    size_t during = 0, after = 1, bare = 1;
    std::thread([&] {
        bare = AltStackSize();
        {
            const SignalStack stack;
            EXPECT_TRUE(stack.Installed());
            during = AltStackSize();
        }
        after = AltStackSize();
    }).join();
    EXPECT_GE(during, 64u * 1024);
    EXPECT_EQ(after, bare);  // whatever it had before (a sanitizer's own, or none) is back
}

TEST(SignalStack, WrappedThreadBodiesAndTasksRunOnOne) {
    size_t seen = 0;
    std::thread(WithSignalStack([&seen] { seen = AltStackSize(); })).join();
    EXPECT_GE(seen, 64u * 1024);
    auto task = std::async(std::launch::async, WithSignalStack([](int n) { return n + int(AltStackSize() > 0); }), 41);
    EXPECT_EQ(task.get(), 42);
}

}  // namespace
}  // namespace vesk
