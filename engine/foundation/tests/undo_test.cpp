/*
 * Drives UndoStack through groups, merging, the step limit and callables that change the stack
 * while it runs them. Most tests record parts that append "-name" on undo and "+name" on redo to a
 * shared log, so one string shows which parts ran and in what order. The rest is read from
 * History, Position, the next labels and ChangeCounter. Parts enter either directly through Push
 * or between BeginGroup and EndGroup, where the step appears once the outermost group closes.
 */
#include "engine/foundation/undo.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk {
namespace {

// A part that logs its undo and redo under a name.
UndoStack::Action Part(std::string& log, const std::string& name) {
    // The callables hold the log by reference, so it must outlive any undo or redo of the part;
    // the name is copied into them.
    UndoStack::Action part;
    part.label = name;
    part.undo = [&log, name] { log += "-" + name; };
    part.redo = [&log, name] { log += "+" + name; };
    return part;
}

// One group holding one part.
void Group(UndoStack& stack, std::string& log, const std::string& name, bool mergeable = false,
           const std::string& merged = std::string()) {
    // Takes the label "Group " plus the name, which tells an unmerged step from one relabelled by
    // merged.
    stack.BeginGroup("Group " + name, mergeable, merged);
    stack.Record(Part(log, name));
    stack.EndGroup();
}

// The outermost group decides the label and whether the step may merge; what the inner two ask for
// is dropped. Three groups are open, so after two EndGroup calls the history is still empty and
// the third makes the step.
TEST(UndoStack, NestedGroupsMakeOneStepUndoneInReverse) {
    std::string log;
    UndoStack stack;
    stack.BeginGroup("Script: a");
    stack.BeginGroup("ignored");
    stack.BeginGroup("ignored too", true, "x {n}");
    stack.Record(Part(log, "1"));
    stack.Record(Part(log, "2"));
    stack.EndGroup();
    stack.EndGroup();
    EXPECT_TRUE(stack.History().empty());
    stack.EndGroup();
    stack.EndGroup();  // one too many does nothing

    ASSERT_EQ(stack.History().size(), 1u);
    EXPECT_EQ(stack.NextUndo().label, "Script: a");
    EXPECT_EQ(stack.NextUndo().count, 2);
    stack.Undo();
    EXPECT_EQ(log, "-2-1");
    EXPECT_TRUE(stack.Redo());
    EXPECT_EQ(log, "-2-1+1+2");
    // The surplus EndGroup must not take the depth below 0, or the next BeginGroup would not count
    // as the outermost.
    EXPECT_EQ(stack.Depth(), 0);
}

// With one part the step takes over "Move". With two there is no single label to take, so it stays
// empty.
TEST(UndoStack, AnUnlabelledGroupOfOnePartTakesThePartsLabel) {
    std::string log;
    UndoStack stack;
    stack.BeginGroup("");
    stack.Record(Part(log, "Move"));
    stack.EndGroup();
    stack.BeginGroup("");
    stack.Record(Part(log, "a"));
    stack.Record(Part(log, "b"));
    stack.EndGroup();
    EXPECT_EQ(stack.History()[0].label, "Move");
    EXPECT_EQ(stack.History()[1].label, "");
}

TEST(UndoStack, MergeableGroupsInARowBecomeOneStep) {
    std::string log;
    UndoStack stack;
    Group(stack, log, "a", true, "Moves ({n})");
    // An empty group between them neither makes a step nor moves the merge mark.
    stack.BeginGroup("empty", true, "unused");
    stack.EndGroup();
    Group(stack, log, "b", true, "Moves ({n}) {n}");

    ASSERT_EQ(stack.History().size(), 1u);
    // The text comes from the later group, with the count put in place of the first {n} only; the
    // second {n} stays as written.
    EXPECT_EQ(stack.NextUndo().label, "Moves (2) {n}");
    EXPECT_EQ(stack.NextUndo().count, 2);
    stack.Undo();
    EXPECT_EQ(log, "-b-a");
    EXPECT_TRUE(stack.Redo());
    EXPECT_EQ(log, "-b-a+a+b");

    // A merged label without "{n}" is used as it is; an empty one keeps the step's label.
    UndoStack plain;
    Group(plain, log, "c", true, "Plain");
    Group(plain, log, "d", true, "Plain");
    EXPECT_EQ(plain.NextUndo().label, "Plain");
    Group(plain, log, "e", true, "");
    EXPECT_EQ(plain.NextUndo().label, "Plain");
    EXPECT_EQ(plain.NextUndo().count, 3);
}

// The counts include "first", which is not mergeable and so never absorbs "a". With nothing
// between, "b" joins "a" and 2 steps remain. After an undo and a redo "b" stands alone, giving 3,
// and an extra step in between makes 4.
TEST(UndoStack, NoMergeAfterUndoOrWhileRedoWaitsOrForUnmergeableGroups) {
    struct Case {
        const char* name;
        void (*between)(UndoStack&, std::string&);
        size_t steps;
    };
    const Case cases[] = {
        {"nothing between", [](UndoStack&, std::string&) {}, 2},
        {"an undo and a redo", [](UndoStack& s, std::string&) { s.Undo(); s.Redo(); }, 3},
        {"a plain push", [](UndoStack& s, std::string& log) { s.Push(Part(log, "p")); }, 4},
        {"an unmergeable group", [](UndoStack& s, std::string& log) { Group(s, log, "u"); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        UndoStack stack;
        Group(stack, log, "first");
        Group(stack, log, "a", true, "{n}");
        c.between(stack, log);
        Group(stack, log, "b", true, "{n}");
        EXPECT_EQ(stack.History().size(), c.steps);
    }

    // A group that was to merge makes a new step when an undo inside it left a redo waiting.
    std::string log;
    UndoStack stack;
    stack.Push(Part(log, "x"));
    Group(stack, log, "a", true, "{n}");
    stack.BeginGroup("Group b", true, "{n}");
    // This undoes "a" while the group is open, so "a" waits as a redo. Closing the group then
    // drops it and adds "b" as a new step, leaving "x" and "Group b".
    stack.Undo();
    stack.Record(Part(log, "b"));
    stack.EndGroup();
    ASSERT_EQ(stack.History().size(), 2u);
    EXPECT_EQ(stack.History()[1].label, "Group b");
    EXPECT_EQ(stack.History()[1].count, 1);
}

TEST(UndoStack, PushDropsTheRedoTailAndKeepsAtMost500Steps) {
    std::string log;
    UndoStack stack;
    for (int i = 0; i < 4; ++i) stack.Push(Part(log, std::to_string(i)));
    // Two undos of steps 0 to 3 leave 2 and 3 waiting for redo. The next push drops both, so 0, 1
    // and "new" remain.
    stack.Undo();
    stack.Undo();
    EXPECT_EQ(stack.NextRedo().label, "2");
    stack.Push(Part(log, "new"));
    ASSERT_EQ(stack.History().size(), 3u);
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_EQ(stack.NextUndo().label, "new");

    UndoStack capped;
    // The 501st push drops the oldest step, "0", and the position stays at 500 with it. The change
    // counter still reaches 501, so it cannot be derived from the history's size.
    for (int i = 0; i < 501; ++i) capped.Push(Part(log, std::to_string(i)));
    EXPECT_EQ(capped.History().size(), 500u);
    EXPECT_EQ(capped.Position(), 500u);
    EXPECT_EQ(capped.History().front().label, "1");
    EXPECT_EQ(capped.ChangeCounter(), 501u);
}

TEST(UndoStack, UndoAndRedoAtTheEndsChangeNothing) {
    std::string log;
    UndoStack stack;
    stack.Undo();
    EXPECT_FALSE(stack.Redo());
    EXPECT_EQ(stack.ChangeCounter(), 0u);
    // Compared by address: at either end the stack hands out the one shared NoAction object, not
    // an equal copy.
    EXPECT_EQ(&stack.NextUndo(), &UndoStack::NoAction());
    EXPECT_EQ(&stack.NextRedo(), &UndoStack::NoAction());

    stack.Push(UndoStack::Action{"empty", nullptr, nullptr, 1});
    EXPECT_FALSE(stack.Redo());
    stack.Undo();  // no callable: only the position moves
    EXPECT_EQ(stack.Position(), 0u);
    EXPECT_TRUE(stack.Redo());
    // The push, the undo and the successful redo count one each; the refused redo adds nothing.
    EXPECT_EQ(stack.ChangeCounter(), 3u);
}

TEST(UndoStack, ACallableThatChangesTheHistoryRunsSafely) {
    std::string seen;
    UndoStack stack;
    UndoStack::Action step;
    step.label = "self-changing";
    // Undoing this step pushes a new one, which destroys the step being run; the callable
    // still reads what it captured afterwards.
    step.undo = [&stack, &seen, payload = std::string(64, 'x')] {
        stack.Push(UndoStack::Action{"pushed", nullptr, nullptr, 1});
        seen = payload;
    };
    stack.Push(step);
    stack.Push(UndoStack::Action{"later", nullptr, nullptr, 1});
    // The first undo only passes "later"; the second runs the self-changing step.
    stack.Undo();
    stack.Undo();
    EXPECT_EQ(seen, std::string(64, 'x'));
    // The position has to move before the callable runs. Stepping back afterwards would put
    // "pushed" among the redos.
    EXPECT_EQ(stack.NextUndo().label, "pushed");

    UndoStack::Action redoing;
    redoing.redo = [&stack, &seen, payload = std::string(64, 'y')] {
        stack.Push(UndoStack::Action{"from redo", nullptr, nullptr, 1});
        seen = payload;
    };
    // The new stack is assigned into the same object, so the address captured by the redo callable
    // stays valid.
    stack = UndoStack();
    stack.Push(redoing);
    stack.Undo();
    EXPECT_TRUE(stack.Redo());
    EXPECT_EQ(seen, std::string(64, 'y'));
    // Redo must not advance again after the callable's push, or the position would pass the end of
    // the history.
    EXPECT_EQ(stack.Position(), stack.History().size());
    EXPECT_EQ(stack.NextUndo().label, "from redo");
}

}  // namespace
}  // namespace vesk
