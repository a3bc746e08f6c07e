// The controller poll on SDL's real game-controller code, driven by SDL's virtual joysticks
// under the dummy video driver: no hardware, but the same opening, mapping, reading,
// hot-plugging and rumble as a pad in the player's hands.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/app/pad_input.h"
#include "engine/app/tests/virtual_pad.h"

namespace vesk::app {
namespace {

using testing::VirtualPad;

class PadSdl : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_TRUE(LoadXInput().getState);
    }
    void TearDown() override { SDL_Quit(); }

    // Polls as a frame would, a second apart so that a look for a controller is due.
    static PadReading PollSecond(XInputPad& pad) { return pad.Poll(1.0f); }
};

TEST_F(PadSdl, ButtonsArriveInTheTablesOrder) {
    VirtualPad device("Pad");
    XInputPad pad;
    ASSERT_TRUE(PollSecond(pad).connected);
    const SDL_GameControllerButton order[kPadButtons] = {
        SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_DPAD_UP,    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
        SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
    for (int i = 0; i < kPadButtons; ++i) {
        device.Button(order[i], true);
        EXPECT_EQ(pad.Poll(0.016f).buttons, 1u << i) << PadButtonName(i);
        device.Button(order[i], false);
    }
    // The guide button has no place in the table.
    device.Button(SDL_CONTROLLER_BUTTON_GUIDE, true);
    EXPECT_EQ(pad.Poll(0.016f).buttons, 0u);
}

TEST_F(PadSdl, SticksCountUpAndRightAsPositiveAndTriggersRunFromZeroToOne) {
    VirtualPad device("Pad");
    XInputPad pad;
    ASSERT_TRUE(PollSecond(pad).connected);
    struct Case {
        SDL_GameControllerAxis axis;
        int raw;
        float PadReading::*field;
        float expected;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, &PadReading::leftX, 1},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, &PadReading::leftX, -1},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, &PadReading::leftY, 1},  // pushed up
        {SDL_CONTROLLER_AXIS_LEFTY, 16384, &PadReading::leftY, -0.5f},
        {SDL_CONTROLLER_AXIS_RIGHTX, -16384, &PadReading::rightX, -0.5f},
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, &PadReading::rightY, -1},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, &PadReading::leftTrigger, 1},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768, &PadReading::leftTrigger, 0},  // at rest
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, &PadReading::rightTrigger, 0.5f},
    };
    for (const Case& c : cases) {
        device.Axis(c.axis, c.raw);
        const PadReading reading = pad.Poll(0.016f);
        EXPECT_NEAR(reading.*c.field, c.expected, 0.001) << c.axis << " " << c.raw;
        device.Axis(c.axis, c.axis >= SDL_CONTROLLER_AXIS_TRIGGERLEFT ? -32768 : 0);
    }
}

TEST_F(PadSdl, TheStickDeadZoneHidesARestingStickButNotAPushedOne) {
    VirtualPad device("Pad");
    XInputPad pad;
    ASSERT_TRUE(PollSecond(pad).connected);
    struct Case {
        int x, y;
        float outX, outY;
    };
    // The game's shape: nothing within a quarter of the travel, full at 0.95, curve 1.6.
    const Case cases[] = {
        {5000, -5000, 0, 0},   // a worn stick resting off centre
        {32767, 0, 1, 0},      // full right
        {0, -32768, 0, 1},     // full up
        {-19660, 0, -0.3299f, 0},  // 0.6 to the left: (0.35 / 0.7) ^ 1.6
    };
    for (const Case& c : cases) {
        device.Axis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
        device.Axis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
        const PadReading reading = pad.Poll(0.016f);
        const StickXY shaped = ApplyDeadZone(reading.leftX, reading.leftY, 0.25f, 0.95f, 1.6f);
        EXPECT_NEAR(shaped.x, c.outX, 0.002) << c.x << "," << c.y;
        EXPECT_NEAR(shaped.y, c.outY, 0.002) << c.x << "," << c.y;
    }
}

TEST_F(PadSdl, APadPluggedInWhileTheGameRunsIsFoundAndAnUnpluggedOneLetGo) {
    XInputPad pad;
    EXPECT_FALSE(PollSecond(pad).connected);
    EXPECT_EQ(pad.user, -1);
    {
        VirtualPad device("Pad");
        device.Button(SDL_CONTROLLER_BUTTON_A, true);
        // The next look is a second after the last one.
        EXPECT_FALSE(pad.Poll(0.5f).connected);
        const PadReading reading = pad.Poll(0.5f);
        EXPECT_TRUE(reading.connected);
        EXPECT_EQ(reading.buttons, 1u);
        EXPECT_EQ(pad.user, 0);
    }
    EXPECT_FALSE(pad.Poll(0.016f).connected);
    EXPECT_EQ(pad.user, -1);
    EXPECT_FALSE(pad.Probing());  // no thread: SDL's controllers stay on this thread

    VirtualPad again("Pad again");
    again.Button(SDL_CONTROLLER_BUTTON_B, true);
    const PadReading reading = PollSecond(pad);
    EXPECT_TRUE(reading.connected);
    EXPECT_EQ(reading.buttons, 2u);
}

TEST_F(PadSdl, WithTwoPadsEachPollReadsTheOneItChose) {
    VirtualPad first("First");
    VirtualPad second("Second");
    first.Button(SDL_CONTROLLER_BUTTON_A, true);
    second.Button(SDL_CONTROLLER_BUTTON_Y, true);
    XInputPad one, two;
    two.which = 1;
    EXPECT_EQ(PollSecond(one).buttons, 1u);
    EXPECT_EQ(PollSecond(two).buttons, 8u);
    EXPECT_EQ(one.user, 0);
    EXPECT_EQ(two.user, 1);

    // The first one unplugged: the second keeps its place, and a look for the first
    // connected pad now finds it.
    first.Unplug();
    EXPECT_EQ(two.Poll(0.016f).buttons, 8u);
    EXPECT_EQ(two.user, 1);
    EXPECT_FALSE(one.Poll(0.016f).connected);
    EXPECT_EQ(PollSecond(one).buttons, 8u);
    EXPECT_EQ(one.user, 1);
}

TEST_F(PadSdl, RumbleReachesTheDeviceAndStopsWhenItsTimeRunsOut) {
    VirtualPad device("Pad");
    XInputPad pad;
    ASSERT_TRUE(PollSecond(pad).connected);
    EXPECT_TRUE(pad.Rumble(1.5f, -0.2f, 0.1f));
    pad.Poll(0.05f);
    pad.Poll(0.06f);
    using Speeds = std::vector<std::pair<Uint16, Uint16>>;
    EXPECT_EQ(device.rumble, (Speeds{{65535, 0}, {0, 0}}));

    device.rumble.clear();
    EXPECT_TRUE(pad.Rumble(0.3f, 0.6f, 0.5f));
    EXPECT_EQ(device.rumble, (Speeds{{19660, 39321}}));

    device.rumble.clear();
    pad.vibration = false;
    EXPECT_FALSE(pad.Rumble(1, 1, 1));
    EXPECT_TRUE(device.rumble.empty());
}

TEST_F(PadSdl, APadWithoutMotorsIsNotAskedToRumble) {
    VirtualPad device("Quiet pad", false);
    XInputPad pad;
    ASSERT_TRUE(PollSecond(pad).connected);
    EXPECT_FALSE(pad.Rumble(1, 1, 1));
    EXPECT_EQ(pad.rumbleLeft, 0);
}

}  // namespace
}  // namespace vesk::app
