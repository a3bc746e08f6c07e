#pragma once

namespace vesk::cmd {

// Raises a depth counter for as long as it lives, so that it comes down again however a
// run ends, by a return or by an exception.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

}  // namespace vesk::cmd
