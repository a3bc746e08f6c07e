// The player service's replies are outside input: any bytes as a reply's body and headers
// give a result with a sentence or a body, never a crash, and the identity and cache files
// read back what was written from them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/friends/client.h"
#include "engine/friends/player.h"
#include "engine/friends/records.h"
#include "engine/friends/time_text.h"

namespace {

using namespace vesk::friends;

void CheckIdentityRoundTrip(std::string_view text) {
    Player player;
    if (!ParseIdentityFile(text, player)) return;
    Player again;
    const std::string written = vesk::json::ToText(IdentityFile(player, 0), 2);
    if (!ParseIdentityFile(written, again) || again.token != player.token || again.pid != player.pid ||
        again.display != player.display || again.avatar != player.avatar ||
        again.updated != (player.updated.empty() ? FormatTime(0) : player.updated)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    Reply reply;
    reply.ok = true;
    reply.status = size > 0 ? 100 + data[0] * 2 : 200;
    reply.headers = split == std::string::npos ? bytes : bytes.substr(0, split);
    reply.body = split == std::string::npos ? bytes : bytes.substr(split + 1);

    Client client("/nonexistent-friends-folder", "rudarera", {}, {});
    client.clock = [] { return std::int64_t(1700000000); };
    const Result result = client.ReadReply(reply);
    if (!result.ok && result.error.empty()) std::abort();  // every refusal is worded
    FindHeader(reply.headers, "ETag");

    FriendsList list;
    ParseFriends(result.body, list);
    std::vector<BoardRow> rows;
    std::string reset;
    ParseBoard(result.body, rows, reset);
    std::vector<LevelBest> bests;
    ParseLevelBests(result.body, bests);
    Player player;
    ReadIdentity(result.body, player);
    CacheEntry entry;
    ParseCacheEntry(reply.body, entry);
    CheckIdentityRoundTrip(reply.body);
    const std::int64_t time = ParseTime(reply.body);
    if (time != 0 && ParseTime(FormatTime(time)) != time) std::abort();
    return 0;
}
