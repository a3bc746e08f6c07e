#include "game/app/desktop/screens/level_map_screen.h"

#include <algorithm>

#include "game/app/friends_entries.h"

namespace qz {

void LevelMapScreen::Open(std::int32_t level) {
    s_.navigator.Show(ScreenId::kLevelMap);
    OpenMap(state, level, s_.operations.levelToPlay(), static_cast<std::int32_t>(s_.levels.size()));
}

void LevelMapScreen::Draw() {
    s_.kit.frameTime = float(s_.time.smoothed);
    s_.kit.scale = s_.displayScale;
    LevelMapFrame frame;
    frame.levels = &s_.levels;
    frame.records = &s_.settings.records;
    frame.furthestWon = s_.operations.furthestLevelWon();
    frame.nextToPlay = s_.operations.levelToPlay();
    // The badges pulse and the marker bobs while the player is about; a map left alone comes
    // to rest, so that showing it costs nothing.
    const double now = s_.time.clock;
    if (now - s_.lastActivity < kRestSeconds) clock += std::max(0.0, now - clockSeen);
    clockSeen = now;
    frame.clock = clock;
    frame.inputBlocked = !s_.notices.message.empty();
    frame.art = &s_.art;
    frame.mapArt = &s_.mapArt;
    frame.whyCantPlay = s_.operations.whyCantPlay;
    frame.startLevel = s_.operations.startLevel;
    frame.back = [this] { s_.navigator.Show(ScreenId::kTitle); };
    // The player's friends stand where they have got to, and the player as their picture.
    FriendsService& friends = s_.friends;
    if (friends.Joined()) {
        friends.RefreshGameFriends(now);  // at most once a minute
        frame.playerPicture = friends.me.avatar;
        frame.playerName = friends.me.display;
        for (const FriendEntry& entry : friends.friends) {
            for (const FriendGame& game : entry.games) {
                if (game.game == kFriendsGameId && game.level > 0) frame.friends.push_back({entry.display, entry.avatar, game.level});
            }
        }
        frame.drawPicture = [this](ImDrawList* list, std::int32_t picture, const std::string& name, ImVec2 centre,
                                   float radius) {
            DrawAvatar(s_.pictures, s_.operations.friendsPictures(), list, picture, name, centre, radius,
                       s_.kit.headingFont);
        };
    }
    DrawLevelMap(s_.kit, state, frame);
}

}  // namespace qz
