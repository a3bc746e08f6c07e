#pragma once
// The one command registry: where commands live and the one door through which every
// action runs. It belongs to the main thread; runs nest (a handler may run commands, add
// them or remove them) but never overlap otherwise.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands/command.h"
#include "engine/foundation/key_index.h"

namespace vesk::cmd {

class Registry {
public:
    // Told of every top-level run, as a command line, with its result; also of a run of a
    // name no command has, at any depth.
    using Observer = std::function<void(const std::string& line, const Result& result)>;

    // Runs nested deeper than this (a macro that plays itself, a command that runs itself)
    // are refused instead of exhausting the stack.
    static constexpr int kMaxDepth = 64;

    void SetObserver(Observer observer) { observer_ = std::move(observer); }

    // Sets the command's origin and stores it; a command already registered under the same
    // name is replaced in its place.
    void Add(Command command);
    // Removes every command of the owner ("plugin:<name>" for a plugin's commands).
    void RemoveOwner(std::string_view owner);

    // The command with exactly this name, or null. Valid until the next Add or RemoveOwner
    // (a run keeps the command it runs whole to its end, whatever its handler changes).
    const Command* Find(std::string_view name) const;
    const std::vector<Command>& Commands() const { return commands_; }
    // The distinct groups (the part of each name before its first '.'), sorted.
    std::vector<std::string> GroupNames() const;
    // Raised by every Add and by every RemoveOwner that removed something.
    std::uint64_t Changes() const { return changes_; }

    // Runs one command with the settings as the caller gives them (names in lower case).
    // Never throws; a handler's exception becomes a failed result.
    Result Run(std::string_view name, const SettingTexts& settings);
    // Runs one command for a script. It is run as Run does, but the macro recorder leaves it
    // out: only what the player does is written down.
    // canWait says the script can wait for an answer that comes later (it then runs in a task
    // that can be suspended); otherwise a command that would answer later is refused.
    Result RunForScript(std::string_view name, const SettingTexts& settings, bool canWait = false);
    // Runs one command for a caller from outside the player's own hands: an AI client, the
    // assistant, or a trigger one of them set. It is run as Run does; while it runs (and
    // whatever it runs in turn), OutsideCaller() is true, so that commands reaching the
    // player's files can keep to the folders such callers may use.
    Result RunForOutsideCaller(std::string_view name, const SettingTexts& settings);
    // Whether the run under way was started by an outside caller.
    bool OutsideCaller() const { return outsideRuns_ > 0; }
    // Parses and runs one command line; an empty line succeeds and runs nothing.
    Result RunLine(std::string_view line);
    // Runs a text of command lines in order until one fails; none of its runs is top level.
    Result RunMacro(std::string_view text);

    // The macro recorder: starting empties what was recorded; stopping returns a copy of it.
    // recordTime, when set, keeps the time that passes in the game with the recording: it is
    // told when recording starts (kStart) and after each recorded line (kAfter), and asked just
    // before a recordable command runs (kBefore) and when recording stops (kStop) for a line
    // to write down for the time since the last line (empty for none). The line it gives
    // before a command is written only when the command is.
    enum class RecordPoint { kStart, kBefore, kAfter, kStop };
    std::function<std::string(RecordPoint)> recordTime;
    void StartRecording();
    std::vector<std::string> StopRecording();
    bool Recording() const { return recording_; }
    const std::vector<std::string>& Recorded() const { return recorded_; }

    // How many handler runs and macros are under way; 0 means the next run is top level.
    int Depth() const { return depth_; }

    // Work that takes many frames. A handler whose work is too long for one frame asks
    // HowToRunLong; told kOverFrames, it hands its step to AnswerLater and returns
    // Result::Later. The application calls StepLater once a frame, which runs the step until
    // it gives the answer; that answer goes to every listener WhenAnswered was given, in the
    // order they were given. One such work runs at a time. A macro whose line answers later
    // goes on with its next line once that answer came (RunMacro), and answers later itself.
    //
    // The step runs one frame's share of the work, or, when stop is set, ends the work at
    // once; it returns true, with the answer filled in, when the work is over.
    using LaterStep = std::function<bool(bool stop, Result& answer)>;
    using AnswerListener = std::function<void(const Result&)>;
    enum class LongRun { kAtOnce, kOverFrames, kRefused };

    // Set by an application that calls StepLater once a frame. Without it (a tool without
    // frames) long work runs at once, as it always did there.
    bool stepsLater = false;
    // When not empty, work that would run over frames is refused with this reason: the caller
    // may start no more of it now (the rest of an AI's batch that has already started some).
    std::string laterRefusedWhy;
    // How a handler should run work too long for one frame now; why, when it is refused.
    LongRun HowToRunLong(std::string& why) const;
    void AnswerLater(LaterStep step);
    bool AnsweringLater() const { return static_cast<bool>(later_); }
    // Hears the answer of the work under way; a listener given while none runs is dropped.
    void WhenAnswered(AnswerListener listener);
    // One frame's share of the work under way, if any.
    void StepLater() { RunLaterStep(false); }
    // Ends the work under way at once (the game is closing); its answer goes out as usual.
    void StopLater() { RunLaterStep(true); }

private:
    // Marks a run under way from the look-up of its command to its end. The command is run
    // in place, by reference; a change to the list while it runs first sets the list the run
    // refers to aside (KeepRunningCommands), and what was set aside goes when the last run ends.
    class RunGuard;
    void KeepRunningCommands();

    // What one run fills in, kept between runs so that a run allocates nothing for it: the
    // name and settings a line is read into, and the handler's arguments. Runs nest, so each
    // level of nesting has its own; a run takes the next free one with NextScratch and holds
    // it with a DepthGuard on scratchUsed_.
    struct Scratch {
        std::string name;
        SettingTexts settings;
        Args args;
    };
    Scratch& NextScratch();

    Result RunFound(const Command& found, const SettingTexts& settings);
    Result CallHandler(const Command& command, const Args& args);
    void Record(const Command& command, const Args& args);
    void Tell(const std::string& line, const Result& result);
    void RunLaterStep(bool stop);
    // The macro runs shared between RunMacro and its steps after a line that answers later.
    struct MacroRun;
    Result GoOnWithMacro(MacroRun& macro);
    Result MacroLines(MacroRun& macro);

    // Makes the index of the commands' names anew, after commands left the list.
    void IndexNames();

    Observer observer_;
    std::vector<Command> commands_;
    KeyIndex names_;  // the places of the commands' names in commands_
    std::uint64_t changes_ = 0;
    bool recording_ = false;
    std::vector<std::string> recorded_;
    int depth_ = 0;
    int scriptRuns_ = 0;
    int outsideRuns_ = 0;
    int noWaitRuns_ = 0;  // runs for scripts that can't wait for a later answer
    LaterStep later_;
    std::vector<AnswerListener> listeners_;
    int runs_ = 0;              // runs under way, handlers and availability checks included
    bool runReferences_ = false;  // whether a run under way refers into commands_ as it is
    std::vector<std::vector<Command>> setAside_;  // lists runs under way may still refer into
    std::vector<std::unique_ptr<Scratch>> scratch_;  // each in a place of its own, which adding more leaves alone
    int scratchUsed_ = 0;
};

}  // namespace vesk::cmd
