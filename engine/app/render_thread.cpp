#include "engine/app/render_thread.h"
#include "engine/foundation/signal_stack.h"

#include <chrono>

namespace vesk {

void RenderThread::Start(bool on) {
    if (!on) {
        Stop();
        return;
    }
    if (worker_.joinable()) return;
    const unsigned threads = hardwareThreads ? hardwareThreads : std::thread::hardware_concurrency();
    if (threads < 2) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = false;
    }
    worker_ = std::thread([this] {
        const SignalStack signalStack;
        Body();
    });
    workerId_ = worker_.get_id();
}

void RenderThread::Stop() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    jobReady_.notify_all();
    worker_.join();
    worker_ = std::thread();
    workerId_ = std::thread::id();
}

void RenderThread::Wait() {
    if (!worker_.joinable() || std::this_thread::get_id() == workerId_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    jobDone_.wait(lock, [this] { return !busy_; });
}

void RenderThread::Submit(std::function<void()> job) {
    const auto start = std::chrono::steady_clock::now();
    Wait();
    lastWaitMs_ = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!worker_.joinable()) {
        if (job) job();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(job);
        busy_ = true;
    }
    jobReady_.notify_one();
}

void RenderThread::Body() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        jobReady_.wait(lock, [this] { return stop_ || static_cast<bool>(pending_); });
        if (!pending_ && stop_) return;
        std::function<void()> job = std::move(pending_);
        pending_ = nullptr;
        lock.unlock();
        if (job) job();
        lock.lock();
        busy_ = false;
        lock.unlock();
        jobDone_.notify_all();
        lock.lock();
    }
}

void DrawDataCopy::Clear() {
    for (ImDrawList* list : lists_) IM_DELETE(list);
    lists_.clear();
    data_.Valid = false;
    data_.CmdLists = nullptr;
    data_.CmdListsCount = 0;
    data_.TotalIdxCount = 0;
    data_.TotalVtxCount = 0;
    data_.DisplayPos = ImVec2(0, 0);
    data_.DisplaySize = ImVec2(0, 0);
    data_.FramebufferScale = ImVec2(0, 0);
    valid_ = false;
}

void DrawDataCopy::CopyFrom(const ImDrawData* source) {
    Clear();
    if (!source || !source->Valid) return;
    data_.Valid = true;
    data_.DisplayPos = source->DisplayPos;
    data_.DisplaySize = source->DisplaySize;
    data_.FramebufferScale = source->FramebufferScale;
    for (int i = 0; i < source->CmdListsCount; ++i) {
        ImDrawList* clone = source->CmdLists[i]->CloneOutput();
        lists_.push_back(clone);
        data_.TotalVtxCount += clone->VtxBuffer.Size;
        data_.TotalIdxCount += clone->IdxBuffer.Size;
    }
    data_.CmdLists = lists_.data();
    data_.CmdListsCount = static_cast<int>(lists_.size());
    valid_ = true;
}

}  // namespace vesk
