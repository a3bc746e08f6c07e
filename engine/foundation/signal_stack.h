#pragma once
// A thread's own alternate signal stack. A crash on a thread whose stack has run out (a
// runaway recursion) can only be reported when its signal handler runs on another stack,
// and that stack is per thread: every thread the program starts makes one of these first.
// Whatever stack the thread had before (a sanitizer's) is put back when it ends.
#include <csignal>
#include <memory>
#include <utility>

namespace vesk {

class SignalStack {
public:
    SignalStack();
    ~SignalStack();
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

    // Whether the stack was installed for the calling thread.
    bool Installed() const { return installed_; }

private:
    std::unique_ptr<char[]> memory_;
    stack_t previous_{};  // the thread's stack before, put back at the end
    bool installed_ = false;
};

// Runs a thread's body with its own signal stack; for lambdas handed to std::thread and
// std::async: std::thread(vesk::WithSignalStack([..] { ... })).
template <typename Body>
auto WithSignalStack(Body body) {
    return [body = std::move(body)](auto&&... arguments) mutable {
        const SignalStack stack;
        return body(std::forward<decltype(arguments)>(arguments)...);
    };
}

}  // namespace vesk
