#pragma once
// The client of the maker's player service, "Vesk Friends". It is made by the friends
// service and then used only on the service's worker thread, one request at a time, so it
// has no lock of its own.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/foundation/json.h"
#include "engine/friends/player.h"
#include "engine/friends/records.h"
#include "engine/friends/reply.h"

namespace vesk::friends {

// The service's two https origins (settings of the build); the variable VESK_FRIENDS_URL,
// when set, names one address that stands for both.
std::string MainBaseAddress();
std::string FallbackBaseAddress();

class Client {
public:
    Client(std::filesystem::path folder, std::string gameId, Transport transport, KeyProvider keyProvider);

    // Sending and reading.
    Reply Send(const std::string& method, const std::string& path, std::string headers, const std::string& body,
               bool auth);
    Result ReadReply(const Reply& reply);
    Result SignedPost(const std::string& method, const std::string& path, const json::Value& body, bool auth,
                      bool sign);

    // The identity file and the reply cache.
    static bool LoadIdentity(const std::filesystem::path& folder, Player& player);
    static bool SaveIdentity(const std::filesystem::path& folder, const Player& player);
    void ForgetIdentity(const std::string& tokenUsed);
    static bool ReadCache(const std::filesystem::path& folder, const std::string& name, CacheEntry& entry);
    static void WriteCache(const std::filesystem::path& folder, const std::string& name, const CacheEntry& entry);
    Result CachedGet(const std::string& path, const std::string& name, bool auth, bool force,
                     std::int32_t defaultMaxAge);

    // The service's endpoints.
    Result Join(const JoinForm& form);
    Result GetMe();
    Result Change(const json::Value& object);
    Result Leave();
    Result GetFriends(bool force);
    Result Ask(const std::string& code);
    Result Act(const std::string& action, const std::string& pid);
    Result Report(const std::string& pid, const std::string& reason);
    Result GetGameFriends(bool force, const std::string& board);
    Result PlayedGame(const json::Value& record);
    Result GetTop(const std::string& by, bool force, const std::string& board);
    Result MakeLinkCode();
    Result Link(const std::string& code);
    Result SetEmail(const std::string& address);
    Result Recover(const std::string& address);
    Result RecoverCode(const std::string& address, const std::string& code);
    Result GetLevelBests(const std::string& levelId);

    // The picture pack: 1 when a pack is in place after the check, else 0; a failure
    // leaves a short lower-case text in error.
    std::int32_t CheckPack(std::string& error, std::int64_t now, bool force);
    // Where a pack may be downloaded from: an https address, or (for a stand-in of the
    // service on this computer at a plain http address) an address under the service's own.
    bool IsPackAddress(const std::string& url) const;

    std::filesystem::path folder;
    std::string gameId;
    Transport transport;
    KeyProvider keyProvider;
    Player player;
    bool useFallback = false;
    std::int64_t clockOffset = 0;  // the service's clock minus the local clock
    std::int64_t busyUntil = 0;    // no request goes out before this time

    // The base addresses and the clock; tests and the developer tool replace them.
    std::string mainBase = MainBaseAddress();
    std::string fallbackBase = FallbackBaseAddress();
    std::function<std::int64_t()> clock;

    std::int64_t Now() const;

private:
    // Saves the identity after a change the service confirmed, stamped with now.
    bool SaveChangedIdentity(Player changed);
};

// The step of a signed POST that makes the signing headers and sends the request.
class RequestSigner {
public:
    RequestSigner(Client& client, std::string method, std::string path, std::string body, bool auth, bool sign)
        : client_(client), method_(std::move(method)), path_(std::move(path)), body_(std::move(body)),
          auth_(auth), sign_(sign) {}
    Reply Sign();

private:
    Client& client_;
    std::string method_;
    std::string path_;
    std::string body_;
    bool auth_;
    bool sign_;
};

}  // namespace vesk::friends
