// "vesk-dev plugins": scans plugin folders and shows what each plugin registered, runs a
// plugin's menu command, draws its panels once as text, and makes a new plugin from the
// template; always against the game's own commands, events and script API.
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "engine/script/plugins/plugins.h"
#include "engine/script/script_engine.h"
#include "tools/vesk-dev/dev_tool.h"
#include "tools/vesk-dev/game_commands.h"

namespace vesk::dev {
namespace {

// Writes every widget call as one line, and answers as if nobody touched anything.
class PrintingUi : public script::PluginUi {
public:
    // Line's false means nothing to widgets without an answer, so it's dropped here and in the
    // other void ones.
    void Text(const std::string& text) override { Line("text", text); }
    void Heading(const std::string& text) override { Line("heading", text); }
    // False says the button wasn't pressed, so drawing a panel doesn't set off what a press would
    // do.
    bool Button(const std::string& label) override { return Line("button", label); }
    // The value is shown but not written, in step with the answer that it didn't change. The same
    // holds for the slider, the input and the choice.
    bool Checkbox(const std::string& label, bool& value) override {
        return Line("checkbox", label + (value ? " [x]" : " [ ]"));
    }
    // A stream prints numbers in short form, 2 rather than 2.000000: a whole slider "Size" at 2
    // from 1 to 8 gives "Size = 2 (1 to 8, whole)".
    bool Slider(const std::string& label, double& value, double minimum, double maximum, bool whole) override {
        std::ostringstream text;
        text << label << " = " << value << " (" << minimum << " to " << maximum << (whole ? ", whole)" : ")");
        return Line("slider", text.str());
    }
    bool Input(const std::string& label, std::string& text) override { return Line("input", label + " = " + text); }
    // Puts the chosen option in brackets: index 1 of a, b and c under the label "Mode" gives "Mode
    // = a [b] c". An index outside the list brackets nothing.
    bool Choice(const std::string& label, std::int32_t& index, const std::vector<std::string>& options) override {
        std::string text = label + " =";
        for (std::size_t i = 0; i < options.size(); ++i) {
            text += std::int32_t(i) == index ? " [" + options[i] + "]" : " " + options[i];
        }
        return Line("choice", text);
    }
    void Separator() override { Line("separator", ""); }
    void SameLine() override { Line("same line", ""); }
    void Progress(double fraction, const std::string& overlay) override {
        std::ostringstream text;
        text << fraction << (overlay.empty() ? "" : " " + overlay);
        Line("progress", text.str());
    }

private:
    // The one place that prints a widget and the one source of the "nobody touched it" answer. The
    // four spaces set widgets off from the panel titles that Draw prints.
    static bool Line(const char* widget, const std::string& text) {
        std::printf("    %s %s\n", widget, text.c_str());
        return false;
    }
};

// The game's commands and a started engine with a manager over the folders, scanned once,
// so plugins load as they would in the game.
struct Session {
    // Must stay ahead of plugins, which is built from its engine and registry. Members are
    // constructed in this order and destroyed in reverse, so the engine also outlives the manager.
    GameCommands game;
    script::Plugins plugins{game.engine, game.registry};
    // The constructor can't return a failure, so callers test this before they use the plugins.
    bool started = false;

    Session(const std::filesystem::path& own, const std::filesystem::path& shared) {
        // Both hooks are set before Start and Scan, so that what plugins print or get wrong while
        // loading is shown too.
        game.engine.printHook = [](const std::string& owner, const std::string& line) {
            std::printf("[%s] %s\n", owner.c_str(), line.c_str());
        };
        game.engine.errorHook = [](const std::string& owner, const std::string& message) {
            std::fprintf(stderr, "%s: %s\n", owner.c_str(), message.c_str());
        };
        started = game.Start();
        // Without a running script machine nothing is scanned and the plugin list isn't filled.
        if (started) plugins.Scan(own, shared, {});
    }
};

// Puts the comma before an item once there's some text, so there's none at either end: "a" and "b"
// give "a, b", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& texts) {
    std::string text;
    for (const std::string& item : texts) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// Also describes a plugin that didn't load: the word "loaded" is left out and its error gets a
// line of its own.
void Describe(const script::Plugin& plugin) {
    std::printf("%s%s: %s %s%s\n", plugin.id.c_str(), plugin.shared ? " (shared)" : "", plugin.name.c_str(),
                plugin.version.c_str(), plugin.loaded ? " loaded" : "");
    if (!plugin.error.empty()) std::printf("  error: %s\n", plugin.error.c_str());
    for (const script::PluginMenuItem& item : plugin.menuItems) {
        std::printf("  menu %s -> %s\n", item.label.c_str(), item.commandId.c_str());
    }
    for (const script::PluginPanel& panel : plugin.panels) {
        std::printf("  panel %s%s\n", panel.title.c_str(), panel.open ? "" : " (closed)");
    }
    std::printf("  shareable: %s\n", plugin.shareable ? "yes" : "no");
    if (!plugin.uses.empty()) std::printf("  uses: %s\n", Joined(plugin.uses).c_str());
}

int List(const Args& args) {
    if (args.empty() || args.size() > 2) return 2;
    // Without SHARED the shared folder is an empty path. The return code tells only whether the
    // session started; plugins with errors are shown by Describe and don't change it.
    Session session(args[0], args.size() > 1 ? args[1] : std::string());
    if (!session.started) return 1;
    for (const script::Plugin& plugin : session.plugins.List()) Describe(plugin);
    return 0;
}

int RunMenu(const Args& args) {
    if (args.size() != 2) return 2;
    Session session(args[0], {});
    if (!session.started) return 1;
    // The line goes through the registry the plugin manager was built with, not through the
    // manager itself, so it can name a game command as well as a plugin's.
    const cmd::Result result = session.game.registry.RunLine(args[1]);
    std::printf("%s%s\n", result.ok ? "" : "failed: ", result.text.c_str());
    return result.ok ? 0 : 1;
}

int Draw(const Args& args) {
    if (args.size() != 2) return 2;
    Session session(args[0], {});
    if (!session.started) return 1;
    script::Plugin* plugin = session.plugins.Find(args[1]);
    // An unknown id and a plugin that was found but failed to load end the same way, since neither
    // has panels to draw.
    if (plugin == nullptr || !plugin->loaded) {
        std::fprintf(stderr, "vesk-dev plugins: no loaded plugin %s\n", args[1].c_str());
        return 1;
    }
    PrintingUi ui;
    for (std::size_t i = 0; i < plugin->panels.size(); ++i) {
        std::printf("panel %s\n", plugin->panels[i].title.c_str());
        session.plugins.DrawPanel(*plugin, plugin->panels[i], ui);
        // Read after the draw, because drawing is what may set it. A panel that stopped doesn't
        // keep the next ones from being drawn, and the result stays 0.
        if (!plugin->panels[i].error.empty()) std::printf("  stopped: %s\n", plugin->panels[i].error.c_str());
    }
    return 0;
}

// Makes its own manager instead of a Session: the script machine isn't started and no folder is
// scanned to create a plugin.
int New(const Args& args) {
    if (args.size() != 2) return 2;
    GameCommands game;
    script::Plugins plugins(game.engine, game.registry);
    std::string reason;
    // The command line gives NAME and then DIR, while Create takes the folder first. An empty path
    // back means failure, with the reason filled in.
    const std::filesystem::path made = plugins.Create(args[1], args[0], reason);
    if (made.empty()) {
        std::fprintf(stderr, "vesk-dev plugins: %s\n", reason.c_str());
        return 1;
    }
    std::printf("%s\n", made.string().c_str());
    return 0;
}

int Move(const Args& args) {
    // The destination word is checked before the session exists, so a misspelt one is refused
    // without loading any plugin.
    if (args.size() != 4 || (args[3] != "shared" && args[3] != "own")) return 2;
    Session session(args[0], args[1]);
    if (!session.started) return 1;
    std::string reason;
    if (!session.plugins.Move(args[2], args[3] == "shared", reason)) {
        std::fprintf(stderr, "vesk-dev plugins: %s\n", reason.c_str());
        return 1;
    }
    std::printf("moved %s\n", args[2].c_str());
    return 0;
}

int Run(const Args& args) {
    const std::string first = args.empty() ? "" : args[0];
    // With no arguments the offset is 0, giving an empty range; begin() + 1 would lie past the
    // end.
    const Args rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    // 2 stands for an unknown action as well as for wrong arguments reported by an action, so a
    // single hint below serves both.
    int code = 2;
    if (first == "list") code = List(rest);
    else if (first == "run") code = RunMenu(rest);
    else if (first == "draw") code = Draw(rest);
    else if (first == "new") code = New(rest);
    else if (first == "move") code = Move(rest);
    if (code == 2) std::fprintf(stderr, "vesk-dev plugins: see \"vesk-dev help\" for the usage\n");
    return code;
}

const Register kRegister({
    "plugins",
    "vesk-dev plugins list OWN [SHARED]        scan the plugin folders, load the plugins and show each one\n"
    "vesk-dev plugins run OWN LINE             load the plugins of OWN and run a command line (a menu item)\n"
    "vesk-dev plugins draw OWN ID              draw each panel of a plugin once, as text\n"
    "vesk-dev plugins new NAME DIR             make a new plugin from the template in DIR\n"
    "vesk-dev plugins move OWN SHARED ID shared|own   move a plugin between the two folders",
    Run,
});

}  // namespace
}  // namespace vesk::dev
