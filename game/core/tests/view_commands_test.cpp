/*
 * Runs command lines through a registry wired to a fake host, then compares the reply text and
 * image with the arguments that reached the host. Registration comes first, since the fixture's
 * constructor fills the registry before a test body runs. A line is then validated, handed to the
 * host if it passes, and answered from what the host returned. Tests steer that answer through the
 * host's public fields, which start afresh with each test.
 */
#include "game/core/view_commands.h"

#include <gtest/gtest.h>

#include "engine/commands/tests/reply_cases.h"
#include "game/core/tests/test_host.h"

namespace qz {
namespace {

using vesk::cmd::testing::ExpectReplies;

// A host that remembers what it was asked and answers as told.
class FakeViewHost : public testing::TestHost {
public:
    bool Follow(std::uint32_t id, std::string& error) override {
        // Counted and recorded before the answer is chosen, so a refused request still shows that
        // the host was reached.
        ++calls;
        followed = id;
        if (!accept) error = refusal;
        return accept;
    }
    bool Look(float x, float y, float zoom, std::string& error) override {
        ++calls;
        looked = {x, y, zoom};
        if (!accept) error = refusal;
        return accept;
    }
    bool Picture(std::uint32_t width, std::string& png, std::string& error) override {
        ++calls;
        asked = width;
        if (!accept) {
            error = refusal;
            return false;
        }
        png = "PNG bytes";
        return true;
    }

    bool accept = true;
    std::string refusal = "there's no view";
    int calls = 0;
    // Stays 0 until a follow arrives; id=0 is refused by validation, so 0 can't be mistaken for a
    // followed id.
    std::uint32_t followed = 0;
    std::array<float, 3> looked{};
    std::uint32_t asked = 0;
};

struct ViewCommands : ::testing::Test {
    ViewCommands() { RegisterViewCommands(registry, host); }
    FakeViewHost host;
    vesk::cmd::Registry registry;
};

TEST_F(ViewCommands, RegisterAfterTheTriggerCommandsAsQuestionsForWatchers) {
    const char* names[] = {"when", "when.list", "when.cancel", "events.recent",
                           "camera.follow", "camera.look", "view.picture"};
    // Must stop the test on a mismatch, because the loops below index the registry by the
    // positions in this list.
    ASSERT_EQ(registry.Commands().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(registry.Commands()[i].name, names[i]);
    // Starts at 4 to skip the trigger commands.
    for (std::size_t i = 4; i < std::size(names); ++i) {
        const vesk::cmd::Command& c = registry.Commands()[i];
        EXPECT_FALSE(c.recordable) << c.name;
        EXPECT_TRUE(c.readOnly) << c.name;
        EXPECT_EQ(c.access, 0) << c.name;
        // Their names are in the engine's standard list.
        EXPECT_EQ(c.origin, vesk::cmd::Origin::Standard) << c.name;
    }
}

TEST_F(ViewCommands, RefusalsOfAHostWithoutAViewCarryTheirPrefixes) {
    host.accept = false;
    ExpectReplies(registry, {
        {"camera.follow id=3", false, "Can't follow them: there's no view"},
        {"camera.look x=10 y=20", false, "Can't move the view: there's no view"},
    });
    // A second reason shows that the text after the prefix comes from the host and isn't fixed in
    // the command.
    host.refusal = "no level is being played";
    vesk::cmd::Result r = registry.RunLine("view.picture");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "No picture: no level is being played");
    EXPECT_TRUE(r.image.empty());
}

TEST_F(ViewCommands, ValidationRefusesSettingsOutOfRangeBeforeTheHostIsAsked) {
    for (const char* line : {"camera.follow id=0", "camera.follow", "camera.look x=1", "camera.look x=1 y=2 zoom=25",
                             "view.picture width=32", "view.picture width=4096"}) {
        EXPECT_FALSE(registry.RunLine(line).ok) << line;
    }
    // The fake accepts by default, so the failures above can only count as validation if no call
    // was made.
    EXPECT_EQ(host.calls, 0);
}

TEST_F(ViewCommands, AnswersEchoTheSettingsAsWrittenAndPassTheValuesOn) {
    ExpectReplies(registry, {
        {"camera.follow id=007", true, "Following 007."},
        {"camera.look x=1.5 y=2", true, "Looking at x=1.5 y=2."},
    });
    EXPECT_EQ(host.followed, 7u);
    // An omitted zoom reaches the host as 0.
    EXPECT_EQ(host.looked, (std::array<float, 3>{1.5f, 2.0f, 0.0f}));

    EXPECT_TRUE(registry.RunLine("camera.look x=-3 y=4e2 zoom=2.5").ok);
    EXPECT_EQ(host.looked, (std::array<float, 3>{-3.0f, 400.0f, 2.5f}));
}

TEST_F(ViewCommands, PictureIsAskedAtTheWidthGivenOr768) {
    vesk::cmd::Result r = registry.RunLine("view.picture");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "Orbalune as the player sees it.");
    EXPECT_EQ(r.image, "PNG bytes");
    EXPECT_EQ(host.asked, 768u);
    EXPECT_TRUE(registry.RunLine("view.picture width=100").ok);
    EXPECT_EQ(host.asked, 100u);
}

}  // namespace
}  // namespace qz
