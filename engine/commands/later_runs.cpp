// Work that goes on over frames: the one step under way, and who waits for its answer.
#include <exception>

#include "engine/commands/registry.h"

namespace vesk::cmd {

Registry::LongRun Registry::HowToRunLong(std::string& why) const {
    if (!stepsLater) return LongRun::kAtOnce;
    if (!laterRefusedWhy.empty()) {
        why = laterRefusedWhy;
        return LongRun::kRefused;
    }
    if (later_) {
        why = "another command is still running on; wait for its answer";
        return LongRun::kRefused;
    }
    if (noWaitRuns_ > 0) {
        why = "a script can wait for it only where it may wait (not in a coroutine of its own, a plugin panel or "
              "a function the game calls, such as table.sort)";
        return LongRun::kRefused;
    }
    return LongRun::kOverFrames;
}

void Registry::AnswerLater(LaterStep step) { later_ = std::move(step); }

void Registry::WhenAnswered(AnswerListener listener) {
    if (later_) listeners_.push_back(std::move(listener));
}

void Registry::RunLaterStep(bool stop) {
    if (!later_) return;
    // Taken out while it runs: a macro going on after a line may hand over new work of its own.
    LaterStep step = std::move(later_);
    later_ = nullptr;
    Result answer;
    bool done = true;
    try {
        done = step(stop, answer);
    } catch (const std::exception& e) {
        answer = Result::Error(std::string("It went wrong: ") + e.what());
    } catch (...) {
        answer = Result::Error("It went wrong.");
    }
    if (!done && !stop) {
        later_ = std::move(step);
        return;
    }
    if (!done) answer = Result::Error("Stopped.");  // a step that didn't end when told to
    std::vector<AnswerListener> listeners;
    listeners.swap(listeners_);
    for (const AnswerListener& listener : listeners) {
        try {
            listener(answer);
        } catch (...) {
            // A listener only hears the answer; what it throws must not keep it from the others.
        }
    }
}

}  // namespace vesk::cmd
