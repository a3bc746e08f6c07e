// Reading and writing a 1 MiB document of game-like JSON with the engine's reader and
// writer, and reading the same text with nlohmann-json and RapidJSON for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include "engine/foundation/json.h"

namespace {

using vesk::json::Value;

// A deterministic stand-in for the game's data: levels with shapes, targets and names,
// and a replay log of inputs, repeated until the indented text reaches 1 MiB.
const std::string& Document() {
    static const std::string text = [] {
        std::uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        // The arrays are filled on their own and copied into a fresh document to measure it:
        // a reference into the document would not survive the document's next Set.
        Value levels = Value::Array();
        Value inputs = Value::Array();
        auto assemble = [&] {
            Value root = Value::Object();
            root.Set("format", "game-pack-1");
            root.Set("levels", levels);
            root.Set("replay", inputs);
            return root;
        };
        for (int n = 0; vesk::json::ToText(assemble(), 2).size() < 1024 * 1024; ++n) {
            for (int k = 0; k < 20; ++k, ++n) {
                Value level = Value::Object();
                level.Set("id", n);
                level.Set("name", "Level " + std::to_string(n) + " \u2014 gl\u00f6rbits \"in a row\"");
                level.Set("seed", double(next()));
                level.Set("speed", 1.0 + (next() % 1000) / 997.0);
                level.Set("logic", next() % 5 == 0);
                Value& targets = level.Set("targets", Value::Object());
                targets.Set("score", std::int32_t(next() % 100000));
                targets.Set("moves", std::int32_t(next() % 40));
                targets.Set("collect", Value::Array()).Append(std::int32_t(next() % 7));
                Value& shape = level.Set("shape", Value::Array());
                for (int y = 0; y < 9; ++y) {
                    Value& row = shape.Append(Value::Array());
                    for (int x = 0; x < 7; ++x) row.Append(std::int32_t(next() % 8));
                }
                level.Set("hint", next() % 3 == 0 ? Value("Draw a long line.\nThen wait.") : Value());
                levels.Append(std::move(level));
                Value input = Value::Object();
                input.Set("tick", std::int32_t(n * 17));
                input.Set("x", std::int32_t(next() % (7 * 256)));
                input.Set("y", std::int32_t(next() % (9 * 256)));
                input.Set("kind", next() % 2 ? "touch" : "release");
                inputs.Append(std::move(input));
            }
        }
        return vesk::json::ToText(assemble(), 2);
    }();
    return text;
}

void BM_ReadVesk(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        Value value;
        const auto result = vesk::json::Parse(text, value);
        if (!result.ok) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadVesk)->Unit(benchmark::kMicrosecond);

void BM_ReadNlohmann(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadNlohmann)->Unit(benchmark::kMicrosecond);

void BM_ReadRapidJson(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        rapidjson::Document value;
        value.Parse(text.data(), text.size());
        if (value.HasParseError()) state.SkipWithError("rapidjson refused the document");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadRapidJson)->Unit(benchmark::kMicrosecond);

void Write(benchmark::State& state, int indent) {
    Value value;
    vesk::json::Parse(Document(), value);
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
