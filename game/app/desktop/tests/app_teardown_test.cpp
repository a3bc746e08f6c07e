// The application object's own end, as at the process's exit of a program that never called
// Shutdown (a benchmark or a tool that drives the game itself): the render worker may be
// drawing a frame then, and must be ended before the parts it draws with go.
#include <gtest/gtest.h>

#include <memory>

#include "game/app/desktop/app.h"

namespace qz {
namespace {

// Held by one of the application's parts; as it goes with that part, it notes whether the
// render worker was still running.
class WorkerWatch {
public:
    WorkerWatch(const vesk::RenderThread& worker, bool& stillRunning) : worker_(worker), stillRunning_(stillRunning) {}
    WorkerWatch(const WorkerWatch&) = delete;
    WorkerWatch& operator=(const WorkerWatch&) = delete;
    ~WorkerWatch() { stillRunning_ = worker_.Running(); }

private:
    const vesk::RenderThread& worker_;
    bool& stillRunning_;
};

TEST(AppTeardownTest, TheRenderWorkerEndsBeforeThePartsItDrawsWithGo) {
    bool stillRunning = true;
    {
        App app;
        app.renderThread.hardwareThreads = 2;
        app.renderThread.Start(true);
        ASSERT_TRUE(app.renderThread.Running());
        // The worker calls this hook once each frame is drawn: it is one of the parts the
        // worker draws with, and goes with the others.
        const auto watch = std::make_shared<WorkerWatch>(app.renderThread, stillRunning);
        app.frameDrawn = [watch](vesk::gpu::Device&) {};
    }
    EXPECT_FALSE(stillRunning);
}

}  // namespace
}  // namespace qz
