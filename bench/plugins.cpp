// Scanning the plugin folders at start-up: 100 plugins made from the template, each with
// its menu item, panel and event handler, found, read, checked and loaded. The goal is a
// scan of 100 plugins in under 100 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/commands/registry.h"
#include "engine/script/plugins/plugins.h"
#include "engine/script/script_engine.h"

namespace {

struct Folders {
    explicit Folders(int count)
        : root(std::filesystem::temp_directory_path() / ("vesk_bench_plugins_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "own");
        vesk::script::ScriptEngine engine(&registry);
        vesk::script::Plugins maker(engine, registry);
        for (int i = 0; i < count; ++i) {
            std::string reason;
            if (maker.Create(root / "own", "Plugin " + std::to_string(i), reason).empty()) {
                throw std::runtime_error(reason);
            }
        }
    }
    ~Folders() { std::filesystem::remove_all(root); }
    vesk::cmd::Registry registry;
    std::filesystem::path root;
};

void ScanPlugins(benchmark::State& state) {
    Folders folders(int(state.range(0)));
    vesk::cmd::Registry registry;
    vesk::script::ScriptEngine engine(&registry);
    std::string message;
    if (!engine.Start(message)) throw std::runtime_error(message);
    vesk::script::Plugins plugins(engine, registry);
    for (auto _ : state) {
        plugins.Scan(folders.root / "own", {}, {});
        if (plugins.List().size() != std::size_t(state.range(0)) || !plugins.List().back().loaded) {
            state.SkipWithError("a plugin didn't load");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ScanPlugins)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
