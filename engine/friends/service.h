#pragma once
// The player service on a worker thread of its own: the main thread posts jobs, the
// worker runs them one at a time against the client, and their completions run back on
// the main thread once a frame (Drain), where they change the snapshot the game reads.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/friends/client.h"
#include "engine/friends/picture_pack.h"
#include "engine/friends/records.h"

namespace vesk::friends {

class Service {
public:
    using Completion = std::function<void()>;
    using Job = std::function<Completion(Client&)>;

    // A board other than the unnamed one.
    struct NamedBoard {
        std::vector<BoardRow> friendsRows;
        std::vector<BoardRow> topByScore;
        std::vector<BoardRow> topByLevel;
        std::string resetAt;
    };

    Service();
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Starts once; later calls change nothing. Throws std::system_error when the worker
    // thread cannot be made.
    void Start(std::filesystem::path folder, std::string gameId, Transport transport, KeyProvider keyProvider);
    bool HasClient() const { return client_ != nullptr; }
    // Set when the service ends; a transport that watches it (FriendsHttp) stops a request
    // it holds, so the end never waits for the service to answer.
    const std::atomic<bool>* StopFlag() const { return &stopRequests_; }
    void Post(Job job);
    void Drain();
    void SetMessage(const Result& result, const std::string& successText);
    void NoteReset(const json::Value& reply, const std::string& board);
    void ReloadPictures();

    // The operations.
    void Join(const JoinForm& form);
    void Leave();
    void Change(const json::Value& object);
    void SetEmail(const std::string& email);
    void Ask(const std::string& code);
    void Act(const std::string& action, const std::string& pid);
    void Report(const std::string& pid, const std::string& reason);
    void MakeLinkCode();
    void Link(const std::string& code);
    void Recover(const std::string& email);
    void RecoverCode(const std::string& email, const std::string& code);
    void RefreshFriends(bool force);
    void RefreshFriendsNow(double now);
    void RefreshGameFriends(bool force, const std::string& board);
    void RefreshTop(bool force, const std::string& board);
    void RefreshGames();
    void PlayedGame(const json::Value& record);
    void CheckPack();
    void CheckPackNow();

    std::filesystem::path folder;

    // The snapshot, main thread only.
    std::atomic<std::int32_t> pending{0};
    Player player;
    FriendsList friends;
    bool friendsOk = false;
    bool friendsStale = false;
    std::vector<BoardRow> gameBoard;
    std::vector<PackPicture> pictures;
    std::map<std::string, std::string> gameTitles;
    std::map<std::string, std::string> knownTitles;
    double lastManualRefresh = -1e9;
    std::map<std::string, std::vector<LevelBest>> levelBests;
    std::string message;
    bool messageIsError = false;
    bool checkingPictures = false;
    std::int64_t packId = -1;
    std::int64_t packGeneration = 0;
    std::vector<BoardRow> topByScore;
    std::vector<BoardRow> topByLevel;
    std::string resetAt;
    std::string linkCode;
    std::string linkExpires;
    std::int32_t playedState = 0;  // 0 idle, 1 sending, 2 sent, 3 failed
    bool newBest = false;
    bool recoverCodeSent = false;
    std::map<std::string, NamedBoard> boards;

    // The client's own clock for the pack checks; tests replace it.
    std::function<std::int64_t()> unixClock;

private:
    struct Done {
        Player identity;
        Completion completion;
    };

    void Run();
    void ShowError(const Result& result);
    void ShowText(const std::string& text);
    void ReadFriendsResult(const Result& result);
    std::vector<BoardRow>& FriendsRowsOf(const std::string& board);
    std::vector<BoardRow>& TopRowsOf(const std::string& board, bool byLevel);

    std::unique_ptr<Client> client_;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    bool stopping_ = false;
    std::atomic<bool> stopRequests_{false};
};

}  // namespace vesk::friends
