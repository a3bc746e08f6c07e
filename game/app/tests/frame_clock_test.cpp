// The frame's smoothed time step, the application clock and the autosave's schedule.
#include <gtest/gtest.h>

#include "game/app/frame_clock.h"

namespace qz {
namespace {

TEST(FrameClock, AStallRefillsTheHistoryAndNormalFramesShiftItOut) {
    FrameClock clock;
    EXPECT_DOUBLE_EQ(clock.Step(2.0, true), 0.25);  // a 2 s stall is cut to 0.25 s
    for (double entry : clock.history) EXPECT_DOUBLE_EQ(entry, 0.25);
    EXPECT_DOUBLE_EQ(clock.Step(0.02, true), (0.25 * 3 + 0.02) / 4);
    EXPECT_DOUBLE_EQ(clock.Step(0.02, true), (0.25 * 2 + 0.02 * 2) / 4);
    EXPECT_DOUBLE_EQ(clock.clock, 0.25 + (0.25 * 3 + 0.02) / 4 + (0.25 * 2 + 0.02 * 2) / 4);
}

TEST(FrameClock, WithoutSmoothingTheStepIsTheRawStepClamped) {
    FrameClock clock;
    for (const double raw : {0.016, 0.05, 0.0, 0.3}) {
        const double step = clock.Step(raw, false);
        EXPECT_DOUBLE_EQ(step, raw < 0.0001 ? 0.0001 : raw > 0.25 ? 0.25 : raw);
    }
}

TEST(FrameClock, MinimisedStepsKeepTheClockGoing) {
    FrameClock clock;
    clock.IdleStep(1.0);
    clock.IdleStep(0.0);
    EXPECT_DOUBLE_EQ(clock.clock, 0.25);
    EXPECT_DOUBLE_EQ(clock.smoothed, 0.0001);
    EXPECT_DOUBLE_EQ(clock.history[0], 1.0 / 60);
}

TEST(AutosaveTimer, TheFirstLookSavesThenEveryThirtySecondsOfClock) {
    AutosaveTimer timer;
    FrameClock clock;
    int saves = 0;
    // A paused game still saves: the clock runs whatever the game's speed.
    for (int frame = 0; frame < 61 * 60; ++frame) {
        clock.Step(1.0 / 60, true);
        if (timer.Due(clock.clock)) ++saves;
    }
    EXPECT_EQ(saves, 3);  // at the start, at 30 s and at 60 s
}

}  // namespace
}  // namespace qz
