/*
 * Runs settings.list, settings.get and settings.set through a registry and pins their replies word
 * for word. A global environment first points HOME and the XDG folders at a temporary folder, so
 * the settings file the commands write lands there. Before each test the fixture deletes that file
 * and registers the commands with a callback that logs the changed keys. After a command the tests
 * can then compare the reply, the settings in memory, the log of changes and the text on disk.
 */
#include "engine/commands/settings_commands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/commands/tests/reply_cases.h"
#include "engine/foundation/user_documents.h"

namespace vesk::app {
namespace {

namespace fs = std::filesystem;
using cmd::testing::ExpectReplies;

// The settings file goes to a folder of the test's own: the user folders are placed from
// the environment once per process, so it is set before any test runs.
class PrivateHome : public testing::Environment {
public:
    void SetUp() override {
        // The process id keeps two runs of this program at the same time out of each other's
        // folder: process 4711 gets settings_commands_4711.
        fs::path home = fs::path(testing::TempDir()) / ("settings_commands_" + std::to_string(::getpid()));
        // An earlier process may have had the same id and stopped before TearDown, so leftovers go
        // first.
        fs::remove_all(home);
        fs::create_directories(home);
        // The final 1 overwrites a value that is already set. With 0 the developer's own HOME
        // would stay, and the tests would delete and write the real settings file.
        setenv("HOME", home.c_str(), 1);
        // HOME alone isn't enough: by the XDG convention, a data or state folder set in the
        // environment wins over the default under HOME.
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
        home_ = home;
    }
    void TearDown() override { fs::remove_all(home_); }

private:
    fs::path home_;
};
// The call runs while statics are initialised, before the tests start. googletest takes ownership
// of the object and deletes it, so nothing here may.
const testing::Environment* const kPrivateHome = testing::AddGlobalTestEnvironment(new PrivateHome);

// Worked out on each call instead of kept in a namespace-scope constant. A constant would be
// filled during static initialisation, before PrivateHome has set the environment, and would fix
// the user folders in the wrong place for the whole process.
fs::path SettingsFile() { return UserDataFolder(UserDataKind::Settings) / "settings.ini"; }

// Gives the whole file, or an empty string when it can't be opened. Binary mode keeps the line
// ends as they are on disk, which the searches for "\nkey=value\n" depend on.
std::string FileText() {
    std::ifstream in(SettingsFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SettingsCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        // Removing a file that isn't there is no error, so this also works for the first test.
        // Starting without a file means that one found later was written by the test itself.
        fs::remove(SettingsFile());
        // The commands work on this fixture's own settings, and the callback holds `this`.
        // googletest builds a new fixture for each test, so no value or logged key carries over.
        RegisterSettingsCommands(registry, settings, [this](const std::string& key) { changed.push_back(key); });
    }

    cmd::Registry registry;
    Settings settings;
    // Keys in the order they were reported, repeats included, so a key changed twice shows up
    // twice.
    std::vector<std::string> changed;
};

// The keys marked for outside use, in the order of the settings file.
const std::vector<std::string> kOutsideKeys = {
    "theme",     "shadows",    "fahrenheit", "see_through_floors", "sky",         "dayNight", "msaa",
    "mergeDraws", "splitLighter", "farModels", "vibrance", "cartoon", "vsync", "shadowDetail",
    "statsMore", "renderScale", "showGrid",  "wallMode",           "cutStyle",    "detail",   "showStats",
    "uiScale",   "panelAlpha", "muted",      "captions",           "motion",      "faces",
};

TEST_F(SettingsCommandsTest, ListShowsTheOutsideSettingsInFileOrder) {
    cmd::Result r = registry.RunLine("settings.list");
    ASSERT_TRUE(r.ok);
    // The count is written out apart from kOutsideKeys, so a new outside setting needs both
    // changed.
    EXPECT_EQ(r.text, "27 settings.");
    std::vector<std::string> keys;
    for (const json::Value& entry : r.data["settings"].Elements()) keys.push_back(entry["key"].AsString());
    EXPECT_EQ(keys, kOutsideKeys);
    std::string help;
    // The help text comes from the setting and goes through the JSON writer, which adds the quotes
    // and escapes. That is why the literal below has no quote after "help":, and why rewording the
    // help doesn't break this test.
    json::WriteString(help, FindOutsideSetting("theme")->help);
    EXPECT_EQ(json::ToText(r.data["settings"][0]),
              R"({"key":"theme","type":"choice","value":"system","help":)" + help +
                  R"(,"choices":["system","light","dark"]})");
}

// Keys are matched with case, so Theme is refused where theme is read. Values come back as strings
// whatever the type, and a bool has no range. msaa carries both its wide int range and its
// choices; the choices are what limits it in practice, as the refusal of 3 in SetRepliesInTurn
// shows.
TEST_F(SettingsCommandsTest, Get) {
    ExpectReplies(registry, {
        {"settings.get key=theme", true, "theme is system."},
        {"settings.get key=Theme", false,
         "There's no setting \"Theme\" that can be read from outside (settings.list says which can)."},
        {"settings.get key=uiScale", true, "uiScale is 1.",
         R"({"key":"uiScale","type":"number","value":"1","help":"The interface's size, on top of the display's )"
         R"(scale.","min":0.75,"max":2})"},
        {"settings.get key=msaa", true, "msaa is 4.",
         R"({"key":"msaa","type":"int","value":"4","help":"Anti-aliasing: 1 (none), 2, 4 or 8 samples.",)"
         R"("min":-1000000000,"max":1000000000,"choices":["1","2","4","8"]})"},
        {"settings.get key=muted", true, "muted is 0.",
         R"({"key":"muted","type":"bool","value":"0","help":"All sound off."})"},
        {"settings.get key=renderer", false,
         "There's no setting \"renderer\" that can be read from outside (settings.list says which can)."},
    });
}

TEST_F(SettingsCommandsTest, SetRepliesInTurn) {
    // The rows share one registry, so their order matters: each "it was" repeats what an earlier
    // row left, as renderScale goes 100, 50, 60. Numbers are judged by value, not spelling: 50.0
    // and 6e1 pass as whole numbers, while 2.5 doesn't. A leading space or plus sign is accepted;
    // a trailing space, hex, inf, nan and the overflowing 1e999 are not.
    ExpectReplies(registry, {
        {"settings.set key=theme value=Dark", false, "Can't change it: theme is one of: system light dark."},
        {"settings.set key=theme value=dark", true, "theme is dark now (it was system)."},
        {"settings.set key=muted value=true", false, "Can't change it: muted is 1 (on) or 0 (off)."},
        {"settings.set key=muted value=1", true, "muted is 1 now (it was 0)."},
        {"settings.set key=msaa value=3", false, "Can't change it: msaa is one of: 1 2 4 8."},
        {"settings.set key=msaa value=8", true, "msaa is 8 now (it was 4)."},
        {"settings.set key=renderScale value=2.5", false, "Can't change it: renderScale is a whole number."},
        {"settings.set key=renderScale value=abc", false, "Can't change it: renderScale is a whole number."},
        {"settings.set key=renderScale value=0x40", false, "Can't change it: renderScale is a whole number."},
        {"settings.set key=renderScale value=1000", false, "Can't change it: renderScale goes from 25 to 100."},
        {"settings.set key=renderScale value=50.0", true, "renderScale is 50 now (it was 100)."},
        {"settings.set key=renderScale value=6e1", true, "renderScale is 60 now (it was 50)."},
        {"settings.set key=uiScale value=3", false, "Can't change it: uiScale goes from 0.75 to 2."},
        {"settings.set key=uiScale value=inf", false, "Can't change it: uiScale is a number."},
        {"settings.set key=uiScale value=nan", false, "Can't change it: uiScale is a number."},
        {"settings.set key=uiScale value=\"1.5 \"", false, "Can't change it: uiScale is a number."},
        {"settings.set key=uiScale value=1e999", false, "Can't change it: uiScale is a number."},
        {"settings.set key=uiScale value=1.5", true, "uiScale is 1.5 now (it was 1)."},
        {"settings.set key=uiScale value=1.5", true, "uiScale was 1.5 already."},
        {"settings.set key=uiScale value=\" 1.25\"", true, "uiScale is 1.25 now (it was 1.5)."},
        {"settings.set key=panelAlpha value=0.15", true, "panelAlpha is 0.15 now (it was 0.9)."},
        {"settings.set key=farModels value=-1", false, "Can't change it: farModels goes from 0 to 2."},
        {"settings.set key=farModels value=+2", true, "farModels is 2 now (it was 1)."},
        {"settings.set key=Muted value=0", false,
         "Can't change it: there's no setting \"Muted\" that can be changed from outside (settings.list says which "
         "can)."},
        {"settings.set key=uiScale", false,
         "settings.set needs `value`: Its new value, as settings.list shows them (1 or 0 for on or off)"},
    });
    // Only real changes are applied, each once.
    EXPECT_EQ(changed, (std::vector<std::string>{"theme", "muted", "msaa", "renderScale", "renderScale", "uiScale",
                                                 "uiScale", "panelAlpha", "farModels"}));
    // A choice is stored as its position in the list system, light, dark, so dark is 2.
    EXPECT_EQ(settings.theme, 2);
    EXPECT_EQ(settings.renderScale, 60);
    EXPECT_FLOAT_EQ(settings.uiScale, 1.25f);

    // The file holds what was set.
    std::string file = FileText();
    // The newlines on both sides tie the match to a whole line: msaa=8 can't be found inside
    // msaa=80, nor inside a longer key's line.
    for (const char* line : {"\ntheme=dark\n", "\nmuted=1\n", "\nmsaa=8\n", "\nrenderScale=60\n", "\nuiScale=1.25\n",
                             "\npanelAlpha=0.15\n", "\nfarModels=2\n"}) {
        EXPECT_NE(file.find(line), std::string::npos) << line;
    }
}

TEST_F(SettingsCommandsTest, SetSavesTheFileEvenWithoutAChange) {
    ASSERT_TRUE(registry.RunLine("settings.set key=uiScale value=1.5").ok);
    EXPECT_NE(FileText().find("\nuiScale=1.5\n"), std::string::npos);
    // With the file gone, only a new save by the second, unchanged set can bring it back.
    fs::remove(SettingsFile());
    cmd::Result r = registry.RunLine("settings.set key=uiScale value=1.5");
    EXPECT_EQ(r.text, "uiScale was 1.5 already.");
    EXPECT_TRUE(fs::exists(SettingsFile()));
    // One entry for two sets: the second saved the file but reported no change.
    EXPECT_EQ(changed, (std::vector<std::string>{"uiScale"}));

    // A refused value leaves the settings and the file untouched.
    fs::remove(SettingsFile());
    // 9 is above uiScale's maximum of 2. The file was removed just before, so its absence
    // afterwards shows that a refusal doesn't save.
    EXPECT_FALSE(registry.RunLine("settings.set key=uiScale value=9").ok);
    EXPECT_FALSE(fs::exists(SettingsFile()));
    EXPECT_FLOAT_EQ(settings.uiScale, 1.5f);
}

// AI access's own settings (whether it is on, its port, its token) and the assistant's
// level are beyond every outside caller's reach: not listed, not read, not changed.
TEST_F(SettingsCommandsTest, AccessSettingsStayOutOfReach) {
    // Put straight into the settings, so that a listing which did include the token would have a
    // value to show.
    settings.aiToken = "0123456789abcdef0123456789abcdef0123456789abcdef";
    cmd::Result list = registry.RunLine("settings.list");
    std::string listed = json::ToText(list.data);
    for (const char* key : {"aiAccess", "aiPort", "aiToken", "assistantAccess", "assistantModel", "aiSpendCap"}) {
        // The quotes are part of the search, so it looks for the key as a complete JSON string and
        // not as a piece of some longer text.
        EXPECT_EQ(listed.find(std::string("\"") + key + "\""), std::string::npos) << key;

        // Run takes the pairs directly, without a command line to parse.
        cmd::Result get = registry.Run("settings.get", {{"key", key}});
        EXPECT_FALSE(get.ok) << key;
        EXPECT_EQ(get.text, std::string("There's no setting \"") + key +
                                "\" that can be read from outside (settings.list says which can).");

        // Small numbers, a port-sized one and plain text are all refused with the same words, so
        // the key decides and not the value.
        for (const char* value : {"4", "9000", "1", "deadbeef"}) {
            cmd::Result set = registry.Run("settings.set", {{"key", key}, {"value", value}});
            EXPECT_FALSE(set.ok) << key << "=" << value;
            EXPECT_EQ(set.text, std::string("Can't change it: there's no setting \"") + key +
                                    "\" that can be changed from outside (settings.list says which can).");
        }
    }
    EXPECT_EQ(listed.find("0123456789abcdef"), std::string::npos);  // the token's value never shows either
    EXPECT_EQ(settings.aiAccess, 0);
    // Compared with a fresh Settings, so the default port can change without touching this test.
    EXPECT_EQ(settings.aiPort, Settings().aiPort);
    EXPECT_EQ(settings.aiToken, "0123456789abcdef0123456789abcdef0123456789abcdef");
    EXPECT_EQ(settings.assistantAccess, 1);
    EXPECT_FALSE(fs::exists(SettingsFile()));
    EXPECT_TRUE(changed.empty());
}

TEST_F(SettingsCommandsTest, KeyHelpNamesTheOutsideKeys) {
    std::string expected = "The setting's key: ";
    // Only the first key goes without a comma: "The setting's key: theme, shadows, ...". The key
    // must also stay the first parameter of both commands, as at(0) reads it there.
    for (std::size_t i = 0; i < kOutsideKeys.size(); ++i) expected += (i ? ", " : "") + kOutsideKeys[i];
    EXPECT_EQ(registry.Find("settings.get")->params.at(0).help, expected);
    EXPECT_EQ(registry.Find("settings.set")->params.at(0).help, expected);
}

}  // namespace
}  // namespace vesk::app
