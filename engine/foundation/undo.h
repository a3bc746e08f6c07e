#pragma once
// The history of the player's changes: steps that can be undone and redone, collected
// in groups that end as one step or merge into the step before, at most 500 kept.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vesk {

class UndoStack {
public:
    // One step of the history, or one part of a group being recorded.
    struct Action {
        std::string label;           // shown after "Undo " and "Redo "
        std::function<void()> undo;  // may be empty
        std::function<void()> redo;  // may be empty
        std::int32_t count = 1;      // how many elementary changes it stands for
    };

    // The empty step that stands in when there is nothing to undo or redo.
    static const Action& NoAction();

    // Opens a group. Only the outermost group's arguments count: it may merge into the
    // previous step when it is mergeable and nothing has been pushed, undone, redone or
    // merged since the last mergeable group ended.
    void BeginGroup(const std::string& label, bool mergeable = false, const std::string& mergedLabel = std::string());
    // Closes the innermost group; the outermost one turns its parts into one step.
    void EndGroup();
    // Records one part into the open group (a change made while a group is open).
    void Record(Action part);

    // Adds a step, dropping any steps waiting to be redone and the oldest beyond the cap.
    void Push(Action step);
    // Reverts the step before the position, when there is one.
    void Undo();
    // Applies the step at the position again; false when there is none.
    bool Redo();

    // Forgets the whole history (a new game starts afresh); the change counter goes on.
    void Clear();
    // Ends the run of mergeable steps: the next mergeable group starts a step of its own.
    void EndMerging() { mergeMark_ = UINT64_MAX; }

    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < history_.size(); }
    const Action& NextUndo() const { return CanUndo() ? history_[position_ - 1] : NoAction(); }
    const Action& NextRedo() const { return CanRedo() ? history_[position_] : NoAction(); }

    int Depth() const { return depth_; }
    std::uint64_t Position() const { return position_; }
    std::uint64_t ChangeCounter() const { return changes_; }
    const std::vector<Action>& History() const { return history_; }

    static constexpr std::uint64_t kCap = 500;

private:
    std::int32_t depth_ = 0;
    std::vector<Action> parts_;
    std::string groupLabel_;
    std::string mergedLabel_;
    bool mergeable_ = false;
    bool merging_ = false;
    std::uint64_t mergeMark_ = UINT64_MAX;
    std::vector<Action> history_;
    std::uint64_t position_ = 0;
    std::uint64_t cap_ = kCap;
    std::uint64_t changes_ = 0;
};

}  // namespace vesk
