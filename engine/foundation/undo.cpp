/*
 * Keeps a linear history in which position_ divides the steps that can be undone, below it, from
 * those that can be redone, at it and above. Parts recorded while a group is open become one step
 * when the outermost group ends, either pushed or folded into the last step. Pushes, merges,
 * undos, redos and clears all advance changes_, so comparing it with mergeMark_ shows whether a
 * run of mergeable groups is still unbroken.
 */
#include "engine/foundation/undo.h"

#include <algorithm>
#include <memory>

namespace vesk {
namespace {

// Runs a copy of a callable: running it may change the history that holds the original.
void RunCopy(const std::function<void()>& callable) {
    if (!callable) return;
    std::function<void()> copy = callable;
    copy();
}

// Joins two callables into one that runs them in order; either may be empty.
std::function<void()> Then(std::function<void()> first, std::function<void()> second) {
    if (!first) return second;
    if (!second) return first;
    return [first = std::move(first), second = std::move(second)] {
        first();
        second();
    };
}

}  // namespace

const UndoStack::Action& UndoStack::NoAction() {
    static const Action none;
    return none;
}

void UndoStack::BeginGroup(const std::string& label, bool mergeable, const std::string& mergedLabel) {
    if (depth_++ > 0) return;
    parts_.clear();
    groupLabel_ = label;
    mergedLabel_ = mergedLabel;
    mergeable_ = mergeable;
    merging_ = mergeable && changes_ == mergeMark_;
}

void UndoStack::Record(Action part) { parts_.push_back(std::move(part)); }

void UndoStack::EndGroup() {
    if (depth_ == 0) return;
    if (--depth_ > 0) return;
    // An empty group leaves changes_ and mergeMark_ alone, so it doesn't break a run of merging.
    if (parts_.empty()) return;

    // Both callables share this one list, so copying them is cheap and a running copy keeps its
    // parts alive even if the history is cleared meanwhile.
    auto parts = std::make_shared<std::vector<Action>>(std::move(parts_));
    parts_.clear();
    std::int32_t total = 0;
    for (const Action& part : *parts) total += part.count;
    std::function<void()> undo = [parts] {
        for (auto it = parts->rbegin(); it != parts->rend(); ++it) RunCopy(it->undo);
    };
    std::function<void()> redo = [parts] {
        for (const Action& part : *parts) RunCopy(part.redo);
    };

    // merging_ was decided when the group opened; the position is checked here because back() must
    // exist and be the step applied last.
    if (merging_ && position_ > 0 && position_ == history_.size()) {
        Action& last = history_.back();
        // The newer changes are undone first and redone last.
        last.undo = Then(std::move(undo), std::move(last.undo));
        last.redo = Then(std::move(last.redo), std::move(redo));
        // A step of count 2 merged with parts totalling 1 gets count 3, and "{n}" in the label
        // becomes "3".
        last.count += total;
        if (!mergedLabel_.empty()) {
            std::string label = mergedLabel_;
            const size_t at = label.find("{n}");
            if (at != std::string::npos) label.replace(at, 3, std::to_string(last.count));
            last.label = std::move(label);
        }
        ++changes_;
    } else {
        Action step;
        step.label = groupLabel_.empty() && parts->size() == 1 ? (*parts)[0].label : groupLabel_;
        step.undo = std::move(undo);
        step.redo = std::move(redo);
        step.count = total;
        Push(std::move(step));
    }
    if (mergeable_) mergeMark_ = changes_;
}

void UndoStack::Push(Action step) {
    ++changes_;
    // With 5 steps and position 3, the last two go before the new one becomes the fourth.
    history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(position_), history_.end());
    history_.push_back(std::move(step));
    position_ = history_.size();
    if (history_.size() > cap_) {
        const std::uint64_t dropped = history_.size() - cap_;
        history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(dropped));
        position_ -= dropped;
    }
}

void UndoStack::Clear() {
    history_.clear();
    parts_.clear();
    depth_ = 0;
    position_ = 0;
    mergeMark_ = UINT64_MAX;
    ++changes_;
}

void UndoStack::Undo() {
    if (position_ == 0) return;
    // The position moves before the callable runs, so a step pushed from inside it replaces the
    // undone one.
    --position_;
    ++changes_;
    RunCopy(history_[position_].undo);
}

bool UndoStack::Redo() {
    if (position_ >= history_.size()) return false;
    RunCopy(history_[position_].redo);
    // A redo that pushed a step of its own has already moved the position to the end.
    position_ = std::min<std::uint64_t>(position_ + 1, history_.size());
    ++changes_;
    return true;
}

}  // namespace vesk
