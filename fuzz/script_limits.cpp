// Arbitrary bytes run as a script on a started machine with low limits: every run, and the
// tasks and handlers it leaves for the next frame, must end within its time limit (plus a
// margin for one collection of the machine's garbage) and never hold more than the memory
// cap. Time is the processor time this program spent, so that a busy machine running many
// tests at once doesn't count against a run: a run that overstays its limit spends it. Seeded with the front end's corpus and the hostile scripts in script_limits_seeds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <time.h>

#include "engine/commands/registry.h"
#include "engine/script/script_engine.h"

namespace {

constexpr double kLimit = 0.05;
constexpr double kMargin = 2.0;
constexpr std::size_t kMemoryCap = std::size_t(32) << 20;

double Now() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vesk::cmd::Registry registry;
    static vesk::script::ScriptEngine engine(&registry);
    static const bool started = [] {
        engine.memoryLimit = kMemoryCap;
        engine.pluginMemoryLimit = kMemoryCap / 4;
        engine.printHook = [](const std::string&, const std::string&) {};
        std::string message;
        if (!engine.Start(message)) {
            std::fprintf(stderr, "the machine did not start: %s\n", message.c_str());
            __builtin_trap();
        }
        return true;
    }();
    (void)started;

    const std::string text(reinterpret_cast<const char*>(data), size);
    double before = Now();
    engine.Run(text, "fuzz", kLimit);
    if (Now() - before > kLimit + kMargin) {
        std::fprintf(stderr, "a run took %.3f s past a limit of %.3f s\n", Now() - before, kLimit);
        __builtin_trap();
    }
    // What the run left behind runs once, as on the next frame, each resume with the same limit.
    const std::size_t resumes = engine.tasks.size() + engine.handlers.size() + 1;
    before = Now();
    engine.Update(1.0 / 60.0, kLimit);
    const double frame = Now() - before;
    if (frame > double(resumes) * (kLimit + kMargin)) {
        std::fprintf(stderr, "a frame took %.3f s\n", frame);
        __builtin_trap();
    }
    engine.StopAll();
    if (engine.TakeMemoryPeak() > kMemoryCap) {
        std::fprintf(stderr, "the machine held more than its cap\n");
        __builtin_trap();
    }
    return 0;
}
