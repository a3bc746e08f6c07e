// The game's friends side: the player service started at the end of start-up and kept in
// step every frame, the best-score report after each counted level, and the pictures the
// friends screen draws players with. The screen itself is screens/friends_screen.h.
#include "game/app/desktop/app.h"
#include "game/app/friends_boards.h"
#include "game/app/friends_frame.h"

namespace qz {

void App::StartFriends() {
    friends.levelOf = [this](const std::string& id, std::int32_t number) {
        for (const Level& level : levels) {
            if (level.id == id) return level.number;
        }
        return number;
    };
    friends.Start();
}

void App::FriendsStep() {
    if (!friends.service.HasClient()) return;
    if (FriendsFrame(friends, settings, time.clock)) settings.Save();
}

void App::ReportFinishedLevel() {
    const World& world = session.world;
    FinishedGame game;
    game.levelId = world.level.id;
    game.score = std::int32_t(world.score);
    game.ticks = world.tick;
    game.won = world.outcome == 1;
    game.twoStars = world.level.stars[1];
    game.threeStars = world.level.stars[2];
    game.userLevel = world.level.user;
    SubmitFriendsBest(friends, settings, levels, LevelToPlay() > 0 ? LevelToPlay() : 1, game);
}

PictureSource App::FriendsPictures() const {
    PictureSource source;
    source.folder = friends.AvatarFolder();
    source.generation = friends.packGeneration;
    source.list = friends.pictures;
    // Pictures are decoded on worker threads; the texture is made here, on the main thread.
    if (spriteLoader) {
        vesk::gpu::Device* device = renderer.device.get();
        source.make = [device](const DecodedPicture& picture) {
            return DeviceSprite(device, picture.width, picture.height, picture.pixels);
        };
    }
    return source;
}

void App::OpenFriends() { friendsScreen.Open(); }

}  // namespace qz
