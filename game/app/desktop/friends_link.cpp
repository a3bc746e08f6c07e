// The player service kept in step with the game.
#include "game/app/desktop/friends_link.h"

#include <string>

#include "game/app/friends_boards.h"
#include "game/app/friends_frame.h"

namespace qz {

void FriendsLink::Start() {
    FriendsService& friends = services_.friends;
    // Set before the service starts. An id found in the level pack gives that level's present
    // number, whatever number came with it; an id the pack doesn't have keeps the number passed
    // in. The callback holds this object, so the link must outlive every use the service makes of
    // it.
    friends.levelOf = [this](const std::string& id, std::int32_t number) {
        for (const Level& level : services_.levels) {
            if (level.id == id) return level.number;
        }
        return number;
    };
    friends.Start();
}

void FriendsLink::Step() {
    if (!services_.friends.service.HasClient()) return;
    // The settings are written to disk only on a frame where FriendsFrame returns true, not on
    // every frame.
    if (FriendsFrame(services_.friends, services_.settings, services_.time.clock)) services_.settings.Save();
}

void FriendsLink::ReportFinishedLevel() {
    const World& world = services_.session.world;
    FinishedGame game;
    game.levelId = world.level.id;
    game.score = std::int32_t(world.score);
    game.ticks = world.tick;
    // An outcome of 1 is the one sent as a win; with any other value the game is still reported,
    // with won false.
    game.won = world.outcome == 1;
    game.twoStars = world.level.stars[1];
    game.threeStars = world.level.stars[2];
    game.userLevel = world.level.user;
    const std::int32_t levelToPlay = services_.operations.levelToPlay();
    // A level to play of 0 or below is passed on as 1.
    SubmitFriendsBest(services_.friends, services_.settings, services_.levels, levelToPlay > 0 ? levelToPlay : 1, game);
}

PictureSource FriendsLink::Pictures() const {
    const FriendsService& friends = services_.friends;
    PictureSource source;
    source.folder = friends.AvatarFolder();
    source.generation = friends.packGeneration;
    source.list = friends.pictures;
    // Pictures are decoded on worker threads; the texture is made here, on the main thread.
    if (services_.spriteLoader) {
        // The function below keeps a plain pointer and doesn't own the device, so it must not be
        // called once the renderer's device is gone.
        vesk::gpu::Device* device = services_.renderer.device.get();
        source.make = [device](const DecodedPicture& picture) {
            return DeviceSprite(device, picture.width, picture.height, picture.pixels);
        };
    }
    return source;
}

}  // namespace qz
