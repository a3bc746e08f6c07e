// Reading and writing JSON with the engine's reader and writer, beside nlohmann-json and
// RapidJSON reading the same text, on two documents of about 1 MiB:
// - "game": indented game-like data (levels with shapes and targets, a replay log of inputs);
// - "mixed": compact text with every kind of value (texts short and long with escapes and
//   characters beyond ASCII, whole and fractional numbers with exponents, deep nesting).
// - "keys": one object of 100,000 members (about 1.5 MB), where every key must be checked
//   against the ones before it; beside it, command settings with as many keys.
// Each reader is timed warm (many reads in one process) and on the first read in a fresh
// process (BM_FirstRead: a new copy of this program reads the document once and reports the
// processor time), where the memory the reader asks for is new to the process.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include "bench/json_documents.h"
#include "engine/ai/mcp_server.h"
#include "engine/commands/command_line.h"
#include "engine/foundation/json.h"

namespace {

using vesk::json::Value;
using qz::bench::GameDocument;
using qz::bench::KeysDocument;
using qz::bench::MixedDocument;

using DocumentFn = const std::string& (*)();

// Each reader reads the text once into a fresh value and says whether it understood it.
bool ReadVesk(const std::string& text) {
    Value value;
    const bool ok = vesk::json::Parse(text, value).ok;
    benchmark::DoNotOptimize(value);
    return ok;
}

bool ReadNlohmann(const std::string& text) {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    benchmark::DoNotOptimize(value);
    return !value.is_discarded();
}

bool ReadRapidJson(const std::string& text) {
    rapidjson::Document value;
    value.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(value);
    return !value.HasParseError();
}

using ReaderFn = bool (*)(const std::string&);

// Warm reads keep the memory they free in the process. Without this the general allocator gives
// the top of its heap back to the system after a read whenever nothing of its own lies above it,
// which depends on what the benchmarks before left there, and the next read pays for new pages.
void KeepFreedMemory() {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

void BM_Read(benchmark::State& state, ReaderFn read, DocumentFn document) {
    KeepFreedMemory();
    const std::string& text = document();
    for (auto _ : state) {
        if (!read(text)) state.SkipWithError("the reader refused the document");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

// The first read in a fresh process. The copy of this program started for it finds the reader
// and the document's file in this variable, reads once, prints the processor time it took in
// nanoseconds and ends before the benchmarks start.
constexpr const char* kFirstReadVariable = "VESK_BENCH_JSON_FIRST_READ";

ReaderFn ReaderNamed(const std::string& name) {
    if (name == "Vesk") return ReadVesk;
    if (name == "Nlohmann") return ReadNlohmann;
    if (name == "RapidJson") return ReadRapidJson;
    return nullptr;
}

// The processor time of this process, the kernel's work for it (new pages) included, so that
// other programs running at the same time do not count.
long long CpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

[[maybe_unused]] const bool kFirstReadChild = [] {
    const char* request = std::getenv(kFirstReadVariable);
    if (!request) return false;
    std::istringstream words(request);
    std::string reader;
    std::string path;
    words >> reader >> path;
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ReaderFn read = ReaderNamed(reader);
    const long long start = CpuNanoseconds();
    const bool ok = read && !text.empty() && read(text);
    const long long took = CpuNanoseconds() - start;
    std::printf("%lld\n", ok ? took : -1LL);
    std::fflush(stdout);
    std::_Exit(0);
}();

// The document's text in a file of its own for the fresh processes, removed at exit.
const std::string& DocumentFile(const std::string& name, DocumentFn document) {
    static std::string paths[2];
    std::string& path = paths[name == "game" ? 0 : 1];
    if (path.empty()) {
        char pattern[] = "/tmp/bench_json_XXXXXX";
        const int fd = mkstemp(pattern);
        const std::string& text = document();
        if (fd < 0 || write(fd, text.data(), text.size()) != ssize_t(text.size())) std::abort();
        close(fd);
        path = pattern;
        std::atexit([] {
            for (const std::string& p : paths) {
                if (!p.empty()) unlink(p.c_str());
            }
        });
    }
    return path;
}

// Starts a fresh copy of this program that reads the file once; its time in seconds, or -1.
double FirstReadSeconds(const std::string& reader, const std::string& path) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::string variable = std::string(kFirstReadVariable) + "=" + reader + " " + path;
    char* argv[] = {const_cast<char*>("bench_json"), nullptr};
    char* envp[] = {variable.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[64];
    for (ssize_t n; !failed && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    if (failed || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    const long long nanoseconds = std::atoll(output.c_str());
    return nanoseconds > 0 ? double(nanoseconds) * 1e-9 : -1;
}

void BM_FirstRead(benchmark::State& state, const char* reader, const char* name, DocumentFn document) {
    const std::string& path = DocumentFile(name, document);
    for (auto _ : state) {
        const double seconds = FirstReadSeconds(reader, path);
        if (seconds < 0) {
            state.SkipWithError("the fresh process did not read the document");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(document().size()));
}

// With repetitions, the fastest one is reported too: on a busy machine it is the figure least
// disturbed by other programs (--benchmark_repetitions=15 --benchmark_enable_random_interleaving).
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// Each reader on each document, warm and in a fresh process.
#define VESK_READER(reader, name, document)                                                       \
    BENCHMARK_CAPTURE(BM_Read, reader##_##name, Read##reader, document)                           \
        ->ComputeStatistics("min", Fastest)                                                       \
        ->Unit(benchmark::kMicrosecond);                                                          \
    BENCHMARK_CAPTURE(BM_FirstRead, reader##_##name, #reader, #name, document)                    \
        ->UseManualTime()                                                                         \
        ->Iterations(30)                                                                          \
        ->ComputeStatistics("min", Fastest)                                                       \
        ->Unit(benchmark::kMicrosecond)
VESK_READER(Vesk, game, GameDocument);
VESK_READER(Nlohmann, game, GameDocument);
VESK_READER(RapidJson, game, GameDocument);
VESK_READER(Vesk, mixed, MixedDocument);
VESK_READER(Nlohmann, mixed, MixedDocument);
VESK_READER(RapidJson, mixed, MixedDocument);
VESK_READER(Vesk, keys, KeysDocument);
VESK_READER(Nlohmann, keys, KeysDocument);
VESK_READER(RapidJson, keys, KeysDocument);

// Settings with many keys, beside the object with many members: a command line of N settings
// read as every macro line and trigger line is, and a tool call's arguments of N members made
// into settings. Both take time in step with N (the reported complexity).
std::string ManySettingsLine(std::int64_t count) {
    std::string line = "game.touch";
    for (std::int64_t i = 0; i < count; ++i) line += " member_" + std::to_string(i) + "=" + std::to_string(i % 1000);
    return line;
}

void BM_SettingsLine(benchmark::State& state) {
    const std::string line = ManySettingsLine(state.range(0));
    std::string name, error;
    vesk::cmd::SettingTexts settings;
    for (auto _ : state) {
        if (!vesk::cmd::ParseLine(line, name, settings, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(settings);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SettingsLine)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_SettingsArguments(benchmark::State& state) {
    Value arguments = Value::Object();
    for (std::int64_t i = 0; i < state.range(0); ++i) arguments.Members().push_back({"member_" + std::to_string(i), Value(double(i % 1000))});
    std::string error;
    for (auto _ : state) {
        vesk::cmd::SettingTexts settings;
        if (!vesk::mcp::ArgumentsToSettings(arguments, settings, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(settings);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SettingsArguments)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void Write(benchmark::State& state, int indent) {
    Value value;
    vesk::json::Parse(GameDocument(), value);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = vesk::json::ToText(value, indent);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

void BM_WriteCompact(benchmark::State& state) { Write(state, -1); }
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMicrosecond);

void BM_WriteIndented(benchmark::State& state) { Write(state, 2); }
BENCHMARK(BM_WriteIndented)->Unit(benchmark::kMicrosecond);

}  // namespace
