// Shots of the game's online side: the Updates window offering a release, the first-run
// data download, and the Vesk Friends window (the join page, the Friends, Leaderboards and
// You tabs with the players' pictures).
//
// Nothing here leaves the computer. Before the game starts, the player service is pointed at
// a file of canned replies (the game's own offline transport) in a folder of the tool's own,
// and the update site at a loopback port where nothing listens. The player then joins, asks
// and looks through the game's own calls, and the service's answers come from that file; the
// picture pack is put in place as the pack check would unpack it. The update check and the
// data download are given results as their tasks would return them.
#include <stb/stb_image_write.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "engine/foundation/product_info.h"
#include "tools/qz-shots/shots.h"

namespace qz::shots {
namespace {

namespace fs = std::filesystem;

// The tool's own folder for the player service: its canned replies and its friends folder.
// Made before the game starts (which is when the game reads where its services are) and
// removed when the tool ends.
struct OnlineFolder {
    OnlineFolder() {
        std::string pattern = (fs::temp_directory_path() / "qz-shots-online-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        root = pattern;
        setenv("QZ_FRIENDS_FAKE", Replies().c_str(), 1);
        setenv("QZ_FRIENDS_DIR", Friends().c_str(), 1);
        // The check at start-up asks a port on this computer where nothing listens.
        setenv("VESK_UPDATE_SITE", "http://127.0.0.1:9/", 1);
    }
    ~OnlineFolder() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }
    fs::path Replies() const { return root / "replies.json"; }
    fs::path Friends() const { return root / "friends"; }
    fs::path root;
};

const OnlineFolder online;

// ---------------------------------------------------------------------------------------
// The player service's answers.

// A date some days before today, in the service's form.
std::string DaysAgo(int days) {
    const auto when = std::chrono::system_clock::now() - std::chrono::hours(24 * days);
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT12:00:00Z", &utc);
    return text;
}

std::string Player(const char* pid, const char* name, int avatar, const std::string& games) {
    return std::string(R"({"pid":")") + pid + R"(","name":")" + name + R"(","avatar":)" + std::to_string(avatar) +
           R"(,"games":[)" + games + "]}";
}

std::string Game(const char* game, int level, int score, int daysAgo) {
    return std::string(R"({"game":")") + game + R"(","level":)" + std::to_string(level) + R"(,"score":)" +
           std::to_string(score) + R"(,"last":")" + DaysAgo(daysAgo) + R"("})";
}

std::string Row(const char* pid, const char* name, int avatar, int score, int level, int daysAgo, bool me = false) {
    return std::string(R"({"pid":")") + pid + R"(","name":")" + name + R"(","avatar":)" + std::to_string(avatar) +
           R"(,"score":)" + std::to_string(score) + R"(,"level":)" + std::to_string(level) + R"(,"last":")" +
           DaysAgo(daysAgo) + "\"" + (me ? R"(,"me":true)" : "") + "}";
}

constexpr int kMyPicture = 3;

void WriteReplies() {
    const std::string me = R"({"token":"shots-token-not-a-real-one","pid":"p-robin","code":"RB7K2QXM","name":"Robin",)"
                           R"("initial":"T","display":"Robin T","avatar":3,"visibility":"public","child":false,)"
                           R"("email":false})";
    const std::string friends =
        "{\"friends\":[" +
        Player("p-maya", "Maya K", 2, Game("rudarera", 9, 48210, 1) + "," + Game("lumaroo", 14, 5120, 6)) + "," +
        Player("p-theo", "Theo R", 5, Game("rudarera", 6, 30950, 4)) + "," +
        Player("p-ines", "Ines P", 0, Game("rudarera", 9, 51700, 20)) + "," + Player("p-sam", "Sam W", 7, "") +
        "],\"incoming\":[" + Player("p-jon", "Jon D", 4, "") + "],\"outgoing\":[" + Player("p-priya", "Priya S", 6, "") +
        "]}";
    const std::string board = "{\"players\":[" + Row("p-ines", "Ines P", 0, 51700, 9, 20) + "," +
                              Row("p-maya", "Maya K", 2, 48210, 9, 1) + "," +
                              Row("p-robin", "Robin T", kMyPicture, 36400, 7, 0, true) + "," +
                              Row("p-theo", "Theo R", 5, 30950, 6, 4) + "]}";
    const std::string byScore = "{\"players\":[" + Row("w1", "Astrid L", 8, 98450, 24, 0) + "," +
                                Row("w2", "Kofi A", 1, 91200, 22, 2) + "," + Row("w3", "Lena M", 6, 87730, 23, 1) +
                                "," + Row("w4", "Yusuf B", 0, 80110, 19, 9) + "," +
                                Row("w5", "Mei C", 4, 76500, 20, 35) + "," +
                                Row("p-robin", "Robin T", kMyPicture, 36400, 7, 0, true) + "]}";
    const std::string byLevel = "{\"players\":[" + Row("w1", "Astrid L", 8, 98450, 24, 0) + "," +
                                Row("w3", "Lena M", 6, 87730, 23, 1) + "," + Row("w2", "Kofi A", 1, 91200, 22, 2) +
                                "," + Row("w5", "Mei C", 4, 76500, 20, 35) + "]}";
    std::ofstream file(online.Replies(), std::ios::trunc);
    file << "{\"POST /v1/players\":" << me << ",\"GET /v1/me\":" << me << ",\"GET /v1/friends\":" << friends
         << ",\"GET /v1/games/rudarera/friends\":" << board
         << ",\"GET /v1/games/rudarera/top?n=50&by=score\":" << byScore
         << ",\"GET /v1/games/rudarera/top?n=50&by=level\":" << byLevel
         << R"(,"GET /v1/games":{"games":[{"id":"lumaroo","name":"Lumaroo"}]},"GET /v1/pack":{"id":1},)"
         << R"("POST /v1/me/leave":{},"*":{}})";
}

// ---------------------------------------------------------------------------------------
// The picture pack: faces on round coloured grounds, as the service's pack would bring them.

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// How much of a pixel lies inside a shape whose edge is at distance 0 (negative inside).
float Inside(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

bool WriteFace(const fs::path& path, int number) {
    static const Colour grounds[] = {{0.96f, 0.87f, 0.70f}, {0.74f, 0.88f, 0.93f}, {0.86f, 0.93f, 0.76f},
                                     {0.95f, 0.80f, 0.84f}, {0.85f, 0.82f, 0.95f}, {0.97f, 0.92f, 0.62f}};
    static const Colour bodies[] = {{0.89f, 0.27f, 0.24f}, {0.22f, 0.56f, 0.89f}, {0.30f, 0.72f, 0.33f},
                                    {0.96f, 0.74f, 0.15f}, {0.60f, 0.35f, 0.80f}, {0.95f, 0.52f, 0.18f}};
    constexpr int kSize = 128;
    const Colour ground = grounds[(number * 5) % 6];
    const Colour body = bodies[number % 6];
    const Colour white{1, 1, 1}, dark{0.12f, 0.10f, 0.14f};
    const float lookX = float((number * 7) % 5 - 2);  // where the eyes look
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            const float x = float(px) + 0.5f, y = float(py) + 0.5f;
            Colour c = Mix(ground, white, 0.25f * (1 - y / kSize));
            const float shade = std::clamp((y - 30) / 90, 0.0f, 1.0f);
            c = Mix(c, Mix(body, dark, 0.25f * shade), Inside(Circle(x, y, 64, 70, 44)));
            c = Mix(c, Mix(body, white, 0.45f), 0.6f * Inside(Circle(x, y, 48, 50, 10)));
            for (const float eye : {50.0f, 78.0f}) {
                c = Mix(c, white, Inside(Circle(x, y, eye, 64, 10)));
                c = Mix(c, dark, Inside(Circle(x, y, eye + lookX, 66, 5)));
            }
            const float smile = std::fabs(Circle(x, y, 64, 78, 14)) - 2.2f;
            if (y > 82) c = Mix(c, dark, Inside(smile));
            unsigned char* out = &pixels[std::size_t(py * kSize + px) * 4];
            out[0] = (unsigned char)std::lround(c.r * 255);
            out[1] = (unsigned char)std::lround(c.g * 255);
            out[2] = (unsigned char)std::lround(c.b * 255);
            out[3] = (unsigned char)std::lround(Inside(Circle(x, y, 64, 64, 63)) * 255);  // a round picture
        }
    }
    return stbi_write_png(path.c_str(), kSize, kSize, 4, pixels.data(), kSize * 4) != 0;
}

void PutPictureInPlace() {
    static const char* names[] = {"Pip", "Bramble", "Comet", "Dot", "Ember", "Fizz", "Gumdrop", "Hazel",
                                  "Iris", "Juniper", "Kip", "Lumo"};
    const fs::path pack = online.Friends() / "pack";
    std::error_code ignored;
    fs::create_directories(pack / "avatars", ignored);
    std::string manifest = R"({"id":1,"avatars":[)";
    for (int n = 1; n <= 12; ++n) {
        const std::string file = "avatars/" + std::to_string(n) + ".png";
        WriteFace(pack / file, n);
        manifest += (n > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(n) + R"(,"name":")" + names[n - 1] +
                    R"(","file":")" + file + R"("})";
    }
    std::ofstream(pack / "manifest.json", std::ios::trunc) << manifest << "]}";
}

// ---------------------------------------------------------------------------------------
// The player's steps.

// The service has its answers and the pictures have come (the chooser's "Check for new
// pictures" asks at once).
void ServiceReady(Driver& d) {
    FriendsService& friends = d.app.friends;
    if (!friends.pictures.empty()) return;
    WriteReplies();
    PutPictureInPlace();
    friends.service.CheckPackNow();
    d.FramesUntil([&friends] { return !friends.pictures.empty(); }, 240);
}

// The medals the setup has earned have shown their notices and gone, so that none covers the
// picture: the game looks for earned medals every two seconds of its clock.
void MedalNoticesGone(Driver& d) {
    App& app = d.app;
    const double until = app.time.clock + 2.5;
    d.FramesUntil([&app, until] { return app.time.clock > until; }, 100000);
    app.medals.toasts.clear();
    app.toastStart = -1;
}

// The title's Join Friends button, and the join page filled in: 13 or over, Robin T typed, a
// picture chosen, seen by everyone, and the box ticked that says it's been read.
void FillJoinPage(Driver& d) {
    ServiceReady(d);
    d.Click("Join Friends");
    d.Click("Yes", "Vesk Friends");
    d.Click("name", "Vesk Friends");
    d.Type("Robin");
    d.Click("initial", "Vesk Friends");
    d.Type("T");
    d.app.friendsScreen.form.picture = kMyPicture;
    d.Click("Everyone (you're on the world's lists too)", "Vesk Friends");
    d.Click("I've read this, and want to join", "Vesk Friends");
}

// Joined as Robin T through the join page, with the Friends window's lists come.
void JoinAndOpen(Driver& d) {
    App& app = d.app;
    FillJoinPage(d);
    d.Click("Join", "Vesk Friends");
    d.FramesUntil([&app] { return app.friends.Joined(); }, 240);
    d.Scroll("Vesk Friends", 30);  // back up to the tabs
    app.friends.lastGameFriendsRefresh = -1e9;
    app.friends.lastTopRefresh = -1e9;
    d.FramesUntil([&app] { return !app.friends.friends.empty() && app.friends.service.pending.load() == 0; }, 240);
    app.friends.message.clear();  // "You're in Vesk Friends" has been read
    MedalNoticesGone(d);
}

// Clicks a tab of the Friends window and waits for its answers.
void OpenTab(Driver& d, const char* tab) {
    d.Click(tab);
    d.Frames(4);
    d.FramesUntil([&d] { return d.app.friends.service.pending.load() == 0; }, 240);
}

// The version after this one: its middle number one higher.
std::string NextVersion(const std::string& version) {
    const std::size_t first = version.find('.');
    if (first == std::string::npos) return version + ".1";
    const std::size_t second = version.find('.', first + 1);
    const int minor = std::atoi(version.substr(first + 1, second - first - 1).c_str());
    return version.substr(0, first + 1) + std::to_string(minor + 1) + ".0";
}

// The update work with a check that finds a newer signed release (as the site's verified
// update information gives it) and a download that never starts.
vesk::updater::UpdateWork OfferingWork() {
    vesk::updater::UpdateWork work;
    work.removeOldFiles = [] {};
    work.check = [](bool askedByPlayer) {
        vesk::updater::UpdateCheck check;
        check.ok = true;
        check.askedByPlayer = askedByPlayer;
        check.release.version = NextVersion(vesk::ProductInfo::Current().version);
        check.release.file = "orbalune-" + check.release.version;
        check.release.size = 14890000;
        check.release.format = 2;
        check.release.notes = "Twelve new levels in the Frost Caves, where glorbits freeze behind glass. Your "
                              "friends now stand on the level map, and the pad's B button closes the Friends window.";
        vesk::update::PackFile levels;
        levels.name = "rudarera_core";
        levels.version = 2;
        levels.size = 2310000;
        check.release.packs = {levels};
        check.packsToFetch = {levels};
        return check;
    };
    work.download = [](const vesk::update::Manifest&, const std::vector<vesk::update::PackFile>&, bool,
                       std::atomic<float>&, std::atomic<bool>&) {
        vesk::updater::DownloadResult result;
        result.error = "not downloaded in a picture";
        return result;
    };
    work.install = [](const fs::path&, std::string& error) {
        error = "not installed in a picture";
        return 1;
    };
    work.installElevated = [](const fs::path&, std::string&) { return false; };
    work.manualText = [](const fs::path&) { return std::string(); };
    return work;
}

// A first-run download part way through: the second of three packs coming.
vesk::updater::DataFetch DownloadingPacks(vesk::updater::DataProgress& progress) {
    progress.dataFileCount = 3;
    progress.dataFileIndex = 1;
    progress.dataBytesTotal = 96 * 1048576ull;
    progress.dataBytesDone = 58 * 1048576ull;
    while (!progress.dataCancel) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return {false, "cancelled"};
}

[[maybe_unused]] const bool added =
    Add({"updates", "the Updates window offering a newer release with its notes (Options, Check for updates)",
         [](Driver& d) {
             App& app = d.app;
             app.updating.updateWork = std::make_unique<vesk::updater::UpdateWork>(OfferingWork());
             app.updating.Start();
             d.FramesUntil([&app] { return !app.updating.updates->CheckRunning(); }, 240);
             d.Click("Options");
             d.Click("Check for updates", "Options");
             d.FramesUntil([&app] { return app.updating.updates->updateWindowOpen; }, 240);
         }}) &&
    Add({"first-run", "the first-run window while the game's data packs download", [](Driver& d) {
             App& app = d.app;
             app.updating.firstRun = std::make_unique<vesk::updater::FirstRunData>(
                 &DownloadingPacks, [] { return std::string("rudarera_core, rudarera_audio, rudarera_art"); });
             app.updating.firstRun->Begin();
             d.FramesUntil([&app] { return app.updating.firstRun->progress.dataBytesDone.load() > 0; }, 60);
         }}) &&
    Add({"join", "the Vesk Friends join page filled in, a picture chosen, its Join button beside Back", [](Driver& d) {
             FillJoinPage(d);
             d.MouseAway();
         }}) &&
    Add({"friends", "the Friends tab: the friend code, a request, friends with their games, an ask waiting",
         [](Driver& d) {
             JoinAndOpen(d);
             OpenTab(d, "Friends");
         }}) &&
    Add({"boards", "the Leaderboards tab: the player and friends, and the world's best", [](Driver& d) {
             JoinAndOpen(d);
             OpenTab(d, "Leaderboards");
         }}) &&
    Add({"player-picture", "the You tab: the player's picture and the picture chooser", [](Driver& d) {
             JoinAndOpen(d);
             OpenTab(d, "You");
         }}) &&
    Add({"friends-map", "the level map of a player who has joined: friends on their levels, the player's picture",
         [](Driver& d) {
             App& app = d.app;
             JoinAndOpen(d);
             d.Click("Back");
             // Seven levels won, so the player stands on level 8 with friends around.
             for (const Level& level : app.levels) {
                 if (level.number > 7) continue;
                 vesk::LevelRecord& record = app.settings.records.GetOrAdd(level.id);
                 record.won = true;
                 record.stars = 1 + level.number % 3;
             }
             MedalNoticesGone(d);
             d.Click("Play");  // the title's button opens the map
         },
         45});

}  // namespace
}  // namespace qz::shots
