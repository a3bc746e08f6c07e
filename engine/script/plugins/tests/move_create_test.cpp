/*
 * Checks how the plugin manager creates a plugin folder and moves one between a game's own folder
 * and the shared one. Creation is followed from the typed name to the folder, its files and a
 * loaded plugin whose command runs. Moving is checked both on disk and in the manager's list,
 * including the refusals. A move works with the folders given to the latest Scan, so the move
 * tests scan first.
 */
#include <gtest/gtest.h>

#include "engine/script/plugins/plugin_template.h"
#include "engine/script/plugins/tests/plugin_fixture.h"

namespace vesk::script::testing {
namespace {

// A failed read marks the test as failed but doesn't stop it.
std::string Read(const std::filesystem::path& path) {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, text)) << path;
    return text;
}

TEST_F(PluginTest, CreateNamesTheFolderAfterTheNameWithoutTakingAnExistingOne) {
    // The order matters, since each Create leaves its folder behind. "my plugin!" reduces to the
    // same name as the two before it and so gets -3. Letters become lower case, other runs become
    // one hyphen or vanish at the ends, and a name with nothing left becomes "item".
    const std::pair<const char*, const char*> cases[] = {
        {"My Plugin", "my-plugin"}, {"My Plugin", "my-plugin-2"}, {"my plugin!", "my-plugin-3"},
        {"?!", "item"},             {"A_b c", "a-b-c"},           {"\xC3\xA9t\xC3\xA9", "t"},
    };
    for (const auto& [name, folder] : cases) {
        std::string reason;
        EXPECT_EQ(plugins.Create(own, name, reason), own / folder) << name;
        EXPECT_EQ(reason, "") << name;
    }
}

TEST_F(PluginTest, ANewPluginHasItsFilesAndLoads) {
    std::string reason;
    // Neither "new" nor "deeper" exists yet, so Create has to make the parent folders too.
    const std::filesystem::path made = plugins.Create(own / "new" / "deeper", "Odd %G% name", reason);
    ASSERT_EQ(made, own / "new" / "deeper" / "odd-g-name") << reason;
    // The json keeps the name exactly as typed, with %G% in it.
    EXPECT_EQ(Read(made / "plugin.json"),
              "{\n  \"name\": \"Odd %G% name\",\n  \"version\": \"1.0\",\n  \"author\": \"\",\n"
              "  \"description\": \"What this plugin does.\",\n  \"main\": \"main.luau\"\n}\n");
    const std::string main = Read(made / "main.luau");
    EXPECT_EQ(main, FillPluginTemplate(DefaultPluginTemplate(), "Odd %G% name"));
    // In the script the %G% inside the name is filled in like the template's own marks, giving
    // "Odd qz name". The folder was named from the raw text and keeps its "g".
    EXPECT_EQ(main.substr(0, main.find('\n')), "-- Odd qz name: a plugin for " +
                                                   std::string(ProductInfo::Current().title) + ".");
    EXPECT_NE(main.find("command: qz.group.name{settings}."), std::string::npos);
    EXPECT_EQ(main.find('%'), std::string::npos);

    // The engine's template works as it stands: its menu item, panel and handler all load.
    plugins.Scan(own / "new" / "deeper", {}, {});
    const Plugin& plugin = Get("odd-g-name");
    ASSERT_TRUE(plugin.loaded) << plugin.error;
    EXPECT_EQ(plugin.panels.size(), 1u);
    EXPECT_TRUE(plugin.shareable);
    // The hyphens of the plugin's id become underscores in its command name.
    EXPECT_TRUE(registry.RunLine("plugin.odd_g_name_say_hello").ok);
    EXPECT_EQ(printed, std::vector<std::string>{"Hello from Odd qz name (1)"});
}

// Both objects are static because the provider hands out a reference, and info keeps a pointer to
// series.
const ProductInfo& TemplatedProduct() {
    static const SeriesInfo series{"Lune Games", u"lune", nullptr, nullptr};
    static const ProductInfo info = [] {
        ProductInfo p = QzProduct();
        p.pluginTemplate = "-- %NAME% for %G% in %FAMILY% (%NAME%)\n";
        p.series = &series;
        return p;
    }();
    return info;
}

TEST_F(PluginTest, TheGamesOwnTemplateIsUsedWhenItGivesOne) {
    productInfoProvider = &TemplatedProduct;
    // The name here is itself a mark. It comes out as "Lune Games", so marks brought in by the
    // name are replaced as well.
    EXPECT_EQ(FillPluginTemplate(ChosenPluginTemplate(), "%FAMILY%"), "-- Lune Games for qz in Lune Games (Lune Games)\n");
    // Inserted text isn't searched again, or replacing "a" with "aa" would never end. An empty
    // search text changes nothing.
    EXPECT_EQ(ReplaceAll("aXa", "a", "aa"), "aaXaa");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

TEST_F(PluginTest, CreateSaysWhatWentWrong) {
    // A plain file stands where the parent folder should be, so the new folder can't be made. The
    // reason names the whole path, with "X" already turned into "x".
    WriteFile(root / "file", "not a folder");
    std::string reason;
    EXPECT_EQ(plugins.Create(root / "file", "X", reason), std::filesystem::path());
    EXPECT_EQ(reason, "can't create " + (root / "file" / "x").string());
}

TEST_F(PluginTest, MovingSharesAPluginThatUsesOnlyTheEnginesApi) {
    // mover calls only the plugin API, gamey calls the game's own qz table, and taken exists in
    // both folders.
    AddPlugin(own, "mover", R"({"name": "Mover"})", "plugin.menu{label = 'Go', run = function() end}");
    AddPlugin(own, "gamey", R"({"name": "Gamey"})", "qz.game.start{level = 1}");
    AddPlugin(own, "taken", "{}", "");
    AddPlugin(shared, "taken", "{}", "print('shared one')");
    Scan();

    const struct {
        const char* id;
        bool toShared;
        const char* reason;
    } refusals[] = {
        {"nobody", true, "there's no plugin nobody"},
        {"gamey", true, "Gamey uses this game's own API, so it would only work here"},
        {"taken", true, "there's already a plugin called taken there"},
    };
    for (const auto& r : refusals) {
        std::string reason;
        EXPECT_FALSE(plugins.Move(r.id, r.toShared, reason)) << r.id;
        EXPECT_EQ(reason, r.reason) << r.id;
    }
    // A refused move must leave both copies as they were: the shared script isn't overwritten and
    // the own folder isn't removed.
    EXPECT_EQ(Read(shared / "taken" / "main.luau"), "print('shared one')");
    EXPECT_TRUE(std::filesystem::exists(own / "taken" / "plugin.json"));

    std::string reason;
    // Moving a plugin to where it already is succeeds and leaves it loaded.
    EXPECT_TRUE(plugins.Move("mover", false, reason));
    EXPECT_TRUE(Get("mover").loaded);
    ASSERT_TRUE(plugins.Move("mover", true, reason)) << reason;
    // A real move unloads the plugin, which also takes its menu command out of the registry. It
    // stays unloaded until the next Scan.
    EXPECT_FALSE(Get("mover").loaded);
    EXPECT_TRUE(Get("mover").shared);
    EXPECT_EQ(Get("mover").folder, shared / "mover");
    EXPECT_FALSE(std::filesystem::exists(own / "mover"));
    EXPECT_EQ(registry.Find("plugin.mover_go"), nullptr);

    Scan();
    EXPECT_TRUE(Get("mover").shared);
    EXPECT_TRUE(Get("mover").loaded);
    ASSERT_TRUE(plugins.Move("mover", false, reason)) << reason;
    EXPECT_TRUE(std::filesystem::exists(own / "mover" / "main.luau"));
}

TEST_F(PluginTest, MovingNeedsASharedFolderDistinctFromThisGamesOwn) {
    AddPlugin(own, "mover", "{}", "");
    // An empty shared path means there is no shared folder to move to.
    plugins.Scan(own, {}, {});
    std::string reason;
    EXPECT_FALSE(plugins.Move("mover", true, reason));
    EXPECT_EQ(reason, "there's no shared folder");

    // With one folder in both roles the plugin's own folder is found at the destination, so the
    // move is refused before its files are touched.
    plugins.Scan(own, own, {});
    EXPECT_FALSE(plugins.Move("mover", true, reason));
    EXPECT_EQ(reason, "there's already a plugin called mover there");
    EXPECT_TRUE(std::filesystem::exists(own / "mover" / "plugin.json"));
}

}  // namespace
}  // namespace vesk::script::testing
