/*
 * Lets plugin tests work with real folders on disk and no screen. A test writes plugins with
 * AddPlugin, calls Scan to have the manager load them, and looks at them through Get. Results come
 * back as text: reports collects what the manager says, and RecordingUi keeps a line for each
 * widget call. SetUp has to run before folders are written, so a fixture that overrides it calls
 * this one first.
 */
#pragma once
// A started script engine with a plugin manager over two fresh plugin folders, helpers that
// write plugin folders, and a widget set that records what panels draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/script/plugins/plugins.h"
#include "engine/script/tests/script_fixture.h"

namespace vesk::script::testing {

// Records each widget call as one line and answers with the values a test sets.
class RecordingUi : public PluginUi {
public:
    // Grows over draws until a test clears it.
    std::vector<std::string> calls;
    bool pressButtons = false;
    std::int32_t choose = -1;       // an option to choose, or -1
    std::string typed;              // text typed into every input, when not empty

    void Text(const std::string& text) override { calls.push_back("text " + text); }
    void Heading(const std::string& text) override { calls.push_back("heading " + text); }
    bool Button(const std::string& label) override {
        calls.push_back("button " + label);
        return pressButtons;
    }
    bool Checkbox(const std::string& label, bool& value) override {
        // Notes the value it was given and leaves it alone, as if the player did nothing. Slider
        // does the same.
        calls.push_back("checkbox " + label + " " + (value ? "on" : "off"));
        return false;
    }
    bool Slider(const std::string& label, double& value, double minimum, double maximum, bool whole) override {
        calls.push_back("slider " + label + " " + Num(value) + " " + Num(minimum) + ".." + Num(maximum) +
                        (whole ? " whole" : ""));
        return false;
    }
    bool Input(const std::string& label, std::string& text) override {
        // The line is written before typed replaces the text, so it shows what the script passed
        // in, not what it gets back.
        calls.push_back("input " + label + " [" + text + "]");
        if (typed.empty()) return false;
        text = typed;
        return true;
    }
    bool Choice(const std::string& label, std::int32_t& index, const std::vector<std::string>& options) override {
        std::string line = "choice " + label + " " + std::to_string(index);
        for (const std::string& option : options) line += " " + option;
        calls.push_back(line);
        // choose counts from 0 and isn't checked against the options, so a test must pick one that
        // exists.
        if (choose < 0) return false;
        index = choose;
        return true;
    }
    void Separator() override { calls.push_back("separator"); }
    void SameLine() override { calls.push_back("same_line"); }
    void Progress(double fraction, const std::string& overlay) override {
        calls.push_back("progress " + Num(fraction) + " [" + overlay + "]");
    }

private:
    static std::string Num(double value) {
        // Default stream output keeps six significant digits and drops trailing zeros, so 3.0 is
        // recorded as "3" and 0.25 as "0.25".
        std::ostringstream out;
        out << value;
        return out.str();
    }
};

class PluginTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep tests running at the same time out of each
        // other's folders.
        root = std::filesystem::temp_directory_path() /
               ("vesk_plugins_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(::getpid()));
        // Process ids come round again, so a folder left by a run that never reached TearDown is
        // removed first.
        std::filesystem::remove_all(root);
        own = root / "own";
        shared = root / "shared";
        std::filesystem::create_directories(own);
        std::filesystem::create_directories(shared);
        // Set before a test can scan, so failures while loading are caught too. The flag passed
        // with the text is ignored.
        plugins.report = [this](const std::string& text, bool) { reports.push_back(text); };
    }

    void TearDown() override {
        // Plugins are unloaded while their folders and the base fixture's engine are still there.
        plugins.UnloadAll();
        std::filesystem::remove_all(root);
        ScriptTest::TearDown();
    }

    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps line ends as written, and the temporary stream closes at the end of
        // the statement, so the file is complete when this returns.
        std::ofstream(path, std::ios::binary) << text;
    }

    // A plugin folder with plugin.json (none when json is null) and main.luau (none when null).
    std::filesystem::path AddPlugin(const std::filesystem::path& in, const std::string& folder, const char* json,
                                    const char* main = "") {
        const std::filesystem::path path = in / folder;
        std::filesystem::create_directories(path);
        if (json != nullptr) WriteFile(path / "plugin.json", json);
        if (main != nullptr) WriteFile(path / "main.luau", main);
        return path;
    }

    // off holds the ids of plugins that are listed but not to be run.
    void Scan(const std::set<std::string>& off = {}) { plugins.Scan(own, shared, off); }

    Plugin& Get(const std::string& id) {
        Plugin* plugin = plugins.Find(id);
        // An unknown id fails the test but still returns a usable reference, to one empty Plugin
        // shared by later misses, so callers needn't check for null.
        EXPECT_NE(plugin, nullptr) << id;
        static Plugin none;
        return plugin != nullptr ? *plugin : none;
    }

    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        // The suffix tells a shared plugin from one in the game's own folder.
        for (const Plugin& plugin : plugins.List()) ids.push_back(plugin.id + (plugin.shared ? " (shared)" : ""));
        return ids;
    }

    std::filesystem::path root, own, shared;
    // Built from the base fixture's engine and registry, which are constructed before it and
    // destroyed after it.
    Plugins plugins{engine, registry};
    std::vector<std::string> reports;
};

}  // namespace vesk::script::testing
