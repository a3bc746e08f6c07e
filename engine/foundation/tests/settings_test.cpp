/*
 * Checks how settings.ini is read, kept within bounds and written again. A registry of definitions
 * drives both directions: ReadSettingsIni() finds the definition for a line's key and lets it
 * parse the value, and WriteSettingsIni() asks the definitions for their lines in registry order.
 * The tests therefore start from a registry, either the shared one or a fresh one to which
 * declared settings are added, and often compare written text rather than fields. The last tests
 * go through Load() and Save() on a real file in a private home folder.
 */
#include "engine/foundation/settings.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "engine/foundation/product_info.h"
#include "engine/foundation/settings_numbers.h"
#include "engine/foundation/tests/user_home_fixture.h"
#include "engine/foundation/user_folders.h"

namespace vesk {
namespace {
namespace fs = std::filesystem;

// Built once, at the first call, and shared by the tests. A test that adds declared settings must
// make its own with MakeRegistry(), or the counts of keys checked here would change for the
// others.
const std::vector<Settings::Def>& Registry() {
    static const std::vector<Settings::Def> registry = MakeRegistry();
    return registry;
}

// The reference points into the vector passed in, so it holds only as long as that vector lives
// and does not grow. The key must be in the registry.
const Settings::Def& DefOf(const std::vector<Settings::Def>& registry, const std::string& key) {
    const auto it = std::find_if(registry.begin(), registry.end(), [&](const auto& d) { return d.key == key; });
    EXPECT_NE(it, registry.end()) << key;
    return *it;
}

// The first text the key's definition writes for the settings, as the file would hold it.
std::string Written(const Settings& settings, const std::string& key,
                    const std::vector<Settings::Def>& registry = Registry()) {
    const std::vector<std::string> lines = DefOf(registry, key).format(settings);
    return lines.empty() ? "<none>" : lines.front();
}

// Turns a file into its canonical text by reading it into fresh settings and writing those back.
// Files that differ in spacing, comments or unknown lines can then be compared as plain text.
std::string Read(std::string_view text) {
    Settings settings;
    ReadSettingsIni(settings, text, Registry());
    return WriteSettingsIni(settings, Registry(), "");
}

TEST(SettingsNumbers, ReadingAndWriting) {
    struct IntCase {
        const char* text;
        std::int64_t value;
    };
    // Blanks and one sign may come before the digits, and reading stops at the first other
    // character: 12 13 gives 12, 0x10 gives 0, and - 1 gives 0 because a blank follows the sign.
    // Without digits the result is 0, and a number past 64 bits stops at the nearest limit.
    const IntCase ints[] = {
        {"42", 42}, {"  -7x", -7}, {"+3", 3}, {"\t12 13", 12}, {"", 0}, {"x1", 0}, {"- 1", 0}, {"0x10", 0},
        {"9223372036854775807", INT64_MAX}, {"9223372036854775808", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const IntCase& c : ints) EXPECT_EQ(ReadLeadingInteger(c.text), c.value) << c.text;
    EXPECT_EQ(ReadLeadingInt32("99999999999"), INT32_MAX);
    EXPECT_EQ(ReadLeadingInt32("-99999999999"), INT32_MIN);
    EXPECT_EQ(ReadLeadingInt32("4294967297"), INT32_MAX);  // not wrapped round to 1

    struct NumberCase {
        std::string text;
        double value;
    };
    // This is 10 to the power of 400. With e-10 it is still 10 to the power of 390, beyond the
    // largest double of about 1.8e308, so it is held there. Put behind "0." the same digits are
    // 0.1, and e-400 makes that too small to tell from 0.
    const std::string manyDigits = "1" + std::string(400, '0');
    const NumberCase numbers[] = {
        {"0.8", 0.8}, {" +1.5e2x", 150}, {"-.5", -0.5}, {"5.", 5}, {"1e", 1}, {"2e+", 2}, {".", 0}, {"", 0},
        {"nan", 0}, {"inf", 0}, {"-infinity", 0}, {"0x1p3", 0}, {"1e400", 1.7976931348623157e308},
        {"-1e400", -1.7976931348623157e308}, {"1e-400", 0},
        // Too large or too small by where the first significant digit stands, not by the
        // sign of the exponent or the digits before the point.
        {"0.5e400", 1.7976931348623157e308}, {"-.05e999999999999", -1.7976931348623157e308},
        {manyDigits + "e-10", 1.7976931348623157e308}, {"0." + manyDigits + "e-400", 0},
        {"0.000e400", 0}, {"12e-99999999999999999999", 0},
    };
    for (const NumberCase& c : numbers) EXPECT_EQ(ReadLeadingNumber(c.text), c.value) << c.text;

    struct FormatCase {
        double value;
        const char* text;
    };
    // Six significant digits are written, so the float 0.8f, which as a double is about
    // 0.800000012, comes out as 0.8 and not with its rounding error. The cost shows at 1234567,
    // which is written as 1.23457e+06.
    const FormatCase formats[] = {
        {0.8f, "0.8"}, {1, "1"}, {0.22f, "0.22"}, {-1, "-1"}, {0.9f, "0.9"}, {1234567, "1.23457e+06"},
        {0.00001, "1e-05"}, {0.0001, "0.0001"}, {0, "0"},
    };
    for (const FormatCase& c : formats) EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

TEST(Settings, ValuesAreReadByEachKeysRules) {
    struct Case {
        const char* line;
        const char* key;
        const char* written;
    };
    // Text that is no number counts as 0 and then meets the key's range: renderScale=abc becomes 0
    // and is raised to 25. Keys with fixed choices fall back instead of moving to the nearest one,
    // so msaa=16 gives 4, not 8. The shadows switch takes any number but 0 as on, which makes -1
    // on and true off.
    const Case cases[] = {
        {"theme=dark", "theme", "dark"},
        {"theme=Dark", "theme", "system"},
        {"theme=light", "theme", "light"},
        {"msaa=3", "msaa", "4"},
        {"msaa=8", "msaa", "8"},
        {"msaa=16", "msaa", "4"},
        {"msaa=8 # eight", "msaa", "8"},
        {"renderer=opengl", "renderer", ""},
        {"renderer=vulkan", "renderer", "vulkan"},
        {"renderScale=abc", "renderScale", "25"},
        {"renderScale=1000", "renderScale", "100"},
        {"shadows=true", "shadows", "0"},
        {"shadows=2", "shadows", "1"},
        {"shadows=-1", "shadows", "1"},
        {"layoutVersion=99999999999", "layoutVersion", "2147483647"},
        {"layoutVersion=-99999999999", "layoutVersion", "-2147483648"},
        {"update_last_check=20261217", "update_last_check", "20261217"},
        {"looks=-5", "looks", "0"},
        {"aiPort=80", "aiPort", "1024"},
        {"aiPort=9000", "aiPort", "9000"},
        {"aiPort=4294967297", "aiPort", "65535"},
        {"uiScale=3", "uiScale", "2"},
        {"uiScale=0.8", "uiScale", "0.8"},
        {"uiScale=nan", "uiScale", "0.75"},
        {"uiScale=1e400", "uiScale", "2"},
        {"arrivalHour=-3", "arrivalHour", "-1"},
        {"arrivalHour=13.5", "arrivalHour", "13.5"},
        {"volume3=1.5", "volume3", "1"},
        {"volume3=-1", "volume3", "0"},
        {"volume7=0.00001", "volume7", "1e-05"},
        {"assistantModel=", "assistantModel", "claude-sonnet-5-5"},
        {"assistantModel=other", "assistantModel", "other"},
        {"padMap=click=0 fast=3", "padMap", "click=0 fast=3"},
        {"  colours \t=  classic  \r", "colours", "classic"},
        {"hiddenNotices=", "hiddenNotices", ""},
        {"recent=", "recent", "<none>"},
    };
    for (const Case& c : cases) {
        Settings settings;
        ReadSettingsIni(settings, c.line, Registry());
        EXPECT_EQ(Written(settings, c.key), c.written) << c.line;
    }
}

TEST(Settings, ListsKeepUpToTheirLimit) {
    std::string text;
    // Eleven entries for each list, one more than recent and recentScript hold. recent keeps the
    // first ten, so r10 is lost, and disabledPlugin keeps all eleven. The empty recentScript at i
    // = 0 takes no place, so s1 to s10 fit.
    for (int i = 0; i < 11; ++i) {
        const std::string n = std::to_string(i);
        text += "recent=r" + n + "\ndisabledPlugin=p" + n + "\nrecentScript=" + (i == 0 ? "" : "s" + n) + "\n";
    }
    Settings settings;
    ReadSettingsIni(settings, text, Registry());
    EXPECT_EQ(settings.recent.size(), 10u);
    EXPECT_EQ(settings.recent.back(), "r9");
    EXPECT_EQ(settings.disabledPlugin.size(), 11u);
    EXPECT_EQ(settings.recentScript.size(), 10u);
    EXPECT_EQ(settings.recentScript.front(), "s1");
}

TEST(Settings, TheOldPerspectiveKeyOnlyTurnsTheViewOn) {
    struct Case {
        const char* text;
        bool view3d;
    };
    // perspective=1 sets view3d and perspective=0 leaves it alone. Lines act in file order, so a
    // view3d=0 that comes later still turns the view off.
    const Case cases[] = {
        {"view3d=0\nperspective=1", true},
        {"view3d=1\nperspective=0", true},
        {"view3d=0\nperspective=0", false},
        {"perspective=1\nview3d=0", false},
    };
    for (const Case& c : cases) {
        Settings settings;
        ReadSettingsIni(settings, c.text, Registry());
        EXPECT_EQ(settings.view3d, c.view3d) << c.text;
    }
    EXPECT_EQ(Read("perspective=1").find("perspective"), std::string::npos);
}

TEST(Settings, FileReadingIsLenient) {
    struct Case {
        const char* name;
        std::string text;
        std::string sameAs;  // a plain file that must read the same
    };
    // The last column names what survives. After a byte-order mark the first key is no longer
    // known, so theme is lost, and a value with a carriage return inside is refused whole, which
    // drops aiToken as well as the aiAccess text behind it. The NUL case gives its length of 23,
    // since a plain C string would end at the first NUL.
    const Case cases[] = {
        {"CRLF line ends", "theme=dark\r\nmuted=1\r\n", "theme=dark\nmuted=1\n"},
        {"spaces and tabs", " \t theme = dark \t\n\tmuted\t=\t1", "theme=dark\nmuted=1"},
        {"comments", "# theme=dark\n; muted=1\n   #aiAccess=4\ntheme=light", "theme=light"},
        {"a byte-order mark hides the first key", "\xEF\xBB\xBFtheme=dark\nmuted=1", "muted=1"},
        {"unknown and differently cased keys", "Theme=dark\nunknown=1\nmuted=1", "muted=1"},
        {"lines that are not settings", "justtext\n=1\n[unclosed\n[]\n[x]y\nmuted=1", "muted=1"},
        {"sections do not matter", "[Updates]\ntheme=dark\n[Other]\nupdate_check=0\n[]\nmuted=1",
         "theme=dark\nupdate_check=0\nmuted=1"},
        {"the later of two values wins", "theme=dark\ntheme=light", "theme=light"},
        {"repeated list keys add entries", "recent=a\nrecent=b\nrecent=a", "recent=a\nrecent=b\nrecent=a"},
        {"a value may hold '='", "padMap=a=1=2", "padMap=a=1=2"},
        {"out-of-range and malformed values", "renderScale=5\nuiScale=x\nmsaa=\nfarModels=-9",
         "renderScale=25\nuiScale=0.75\nmsaa=4\nfarModels=0"},
        {"a carriage return inside a line is no line break", "aiToken=x\raiAccess=4\nmuted=1", "muted=1"},
        {"no final line feed", "muted=1", "muted=1\n"},
        {"NUL bytes", std::string("muted=1\n\0\0=\0\ntheme=dark", 23), "muted=1\ntheme=dark"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.text), Read(c.sameAs)) << c.name;

    Settings settings;
    // The returned set names the keys that were known and read, each once however often it came:
    // recent has two lines here, while the comment and the unknown key are missing.
    const std::set<std::string> read = ReadSettingsIni(settings, "muted=1\n#theme=dark\nnope=2\nrecent=x\nrecent=y",
                                                       Registry());
    EXPECT_EQ(read, (std::set<std::string>{"muted", "recent"}));
}

TEST(Settings, AnyFileReadsIntoACanonicalFormThatReadsBackTheSame) {
    std::vector<Settings::Def> registry = MakeRegistry();
    AddRegistered(registry,
                  {api::Item::Setting("count", "int", "5", ""), api::Item::Setting("flag", "bool", "1", ""),
                   api::Item::Setting("names", "list", "", ""), api::Item::Setting("note", "text", "hi", "")},
                  api::Layer::Game);
    const std::vector<std::string> values = {
        "", "0", "1", "-1", "2.5", "1e-7", "0.123456789", "99999999999", "-99999999999", "dark", "vulkan", "x=y",
        " spaced ", "a\rb", "3=7", "=5", "12=-4", "nan", "1e400", "#", "[x]", "\xEF\xBB\xBF", "\xC3\xA9t\xC3\xA9",
    };
    // A fixed seed gives the same files on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(7);
    const auto pick = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    for (int file = 0; file < 200; ++file) {
        std::string text;
        for (int line = 0; line < 40; ++line) {
            const std::string& key = registry[pick(registry.size())].key;
            // Three of the eight leave the line as it is. "#" turns it into a comment, and the two
            // that end in a line feed put a line of their own in front of the key.
            const std::string prefix[] = {"", "", "", " ", "\t", "#", "[Updates]\n", "junk\n"};
            text += prefix[pick(8)] + key + (pick(5) ? "=" : " = ") + values[pick(values.size())];
            text += pick(4) ? "\n" : "\r\n";
        }
        Settings first;
        ReadSettingsIni(first, text, registry);
        // The first writing may differ from the input, as values are clamped and unknown lines go.
        // From then on nothing may change: reading this text and writing it again must give the
        // same bytes.
        const std::string canonical = WriteSettingsIni(first, registry, "# Game settings\n");
        Settings second;
        ReadSettingsIni(second, canonical, registry);
        ASSERT_EQ(WriteSettingsIni(second, registry, "# Game settings\n"), canonical) << text;
        ASSERT_EQ(canonical.find('\r'), std::string::npos);
    }
}

TEST(Settings, TheDefaultFileHasItsShape) {
    const std::string text = WriteSettingsIni(Settings(), Registry(), "# Game settings\n");
    // rfind with position 0 looks at the start alone, so a result of 0 means that the text begins
    // with these lines.
    EXPECT_EQ(text.rfind("# Game settings\ntheme=system\nlayoutVersion=1\nshadows=1\n", 0), 0u);
    EXPECT_NE(text.find("\nrenderer=\n"), std::string::npos);
    EXPECT_NE(text.find("\nvolume0=0.8\n"), std::string::npos);
    EXPECT_NE(text.find("\naiPort=8656\n"), std::string::npos);
    EXPECT_EQ(text.find("perspective"), std::string::npos);
    EXPECT_EQ(text.find("recent"), std::string::npos);
    EXPECT_EQ(text.find("won="), std::string::npos);
    const std::string tail =
        "\n\n[Updates]\nupdate_check=1\nupdate_last_check=0\nupdate_skip=\nupdate_installed=\nupdate_notes=\n";
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The header, the 78 single keys but perspective and the three empty lists, then an
    // empty line, the section line and the five update keys.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + (78 - 1 - 3) + 2 + 5);
}

TEST(Settings, TheRegistryHoldsTheEngineKeys) {
    const std::vector<Settings::Def>& registry = Registry();
    EXPECT_EQ(registry.size(), 93u);
    std::vector<std::string> outside;
    std::vector<std::string> outsideWithChoices;
    for (const Settings::Def& def : registry) {
        if (def.outside) outside.push_back(def.key);
        if (def.outside && !def.choices.empty()) outsideWithChoices.push_back(def.key);
        EXPECT_TRUE(def.parse) << def.key;
        EXPECT_EQ(def.saved, def.key != "perspective") << def.key;
        EXPECT_EQ(def.section, def.key.rfind("update_", 0) == 0 ? "Updates" : "") << def.key;
    }
    const std::vector<std::string> expected = {
        "theme",       "shadows",  "fahrenheit", "see_through_floors", "sky",      "dayNight", "msaa",
        "mergeDraws",  "splitLighter", "farModels", "vibrance",      "cartoon",  "vsync",    "shadowDetail",
        "statsMore",   "renderScale", "showGrid",  "wallMode",       "cutStyle", "detail",   "showStats",
        "uiScale",     "panelAlpha", "muted",     "captions",        "motion",   "faces",
    };
    EXPECT_EQ(outside, expected);
    EXPECT_EQ(outsideWithChoices, (std::vector<std::string>{"theme", "msaa"}));
    EXPECT_EQ(DefOf(registry, "renderScale").min, 25);
    EXPECT_EQ(DefOf(registry, "uiScale").max, 2);
    EXPECT_EQ(DefOf(registry, "won").help, "A level game's record (core/Records).");
}

// Splits a line at every tab, keeping empty fields.
std::vector<std::string> Fields(const std::string& line) {
    // Starts with one empty field, so a line has one field more than it has tabs: two tabs in a
    // row give an empty field between them.
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == '\t') fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

std::vector<std::string> Choices(const std::string& text) {
    // Without this an empty text would give one empty choice, where a key without choices needs an
    // empty list.
    if (text.empty()) return {};
    std::vector<std::string> choices(1);
    for (const char c : text) {
        if (c == ',') choices.emplace_back();
        else choices.back() += c;
    }
    return choices;
}

// Every engine key as the table of keys describes it, in file order: type, range,
// choices, flags and the help text the player reads.
TEST(Settings, EveryEngineKeyIsAsTheTableOfKeysSays) {
    std::ifstream in(fs::path(VESK_TEST_DATA) / "settings_keys.tsv");
    ASSERT_TRUE(in);
    const std::vector<Settings::Def>& registry = Registry();
    size_t row = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string> f = Fields(line);
        ASSERT_EQ(f.size(), 6u) << line;
        // Checked before the row is used as an index: a table longer than the registry stops here,
        // and a shorter one fails at the count after the loop.
        ASSERT_LT(row, registry.size()) << line;
        const Settings::Def& def = registry[row++];
        const std::string& key = f[0];
        const std::string& range = f[2];
        const std::string& flags = f[4];
        EXPECT_EQ(def.key, key);
        EXPECT_EQ(def.type, f[1]) << key;
        // These bounds stand for a row that gives no range. Otherwise "any" means the whole of a
        // 32-bit integer, and a text such as "25 to 100" is cut around the four characters of " to
        // ": with to = 2, min is read from "25" and max from position 6.
        double min = -1e9, max = 1e9;
        if (range == "any") {
            min = INT32_MIN;
            max = INT32_MAX;
        } else if (const size_t to = range.find(" to "); to != std::string::npos) {
            min = std::stod(range.substr(0, to));
            max = std::stod(range.substr(to + 4));
        }
        EXPECT_EQ(def.min, min) << key;
        EXPECT_EQ(def.max, max) << key;
        EXPECT_EQ(def.choices, Choices(f[3])) << key;
        EXPECT_EQ(def.outside, flags.find('O') != std::string::npos) << key;
        EXPECT_EQ(def.section, flags.find('U') != std::string::npos ? "Updates" : "") << key;
        const bool notSaved = flags.find('N') != std::string::npos;
        EXPECT_EQ(def.saved, !notSaved) << key;
        EXPECT_EQ(bool(def.format), !notSaved) << key;
        EXPECT_EQ(def.help, f[5]) << key;
        EXPECT_EQ(def.layer, api::Layer::Engine) << key;
    }
    EXPECT_EQ(row, registry.size());
}

TEST(Settings, DeclaredSettingsAreKeptAsTexts) {
    std::vector<Settings::Def> registry = MakeRegistry();
    api::Item level = api::Item::Setting("level", "int", "3", "A level.");
    // The range must be set before AddRegistered() is given the item. level=15 is then held to 10,
    // while big, for which no range is set here, stops at 1000000000.
    level.parameters[0].minimum = 0;
    level.parameters[0].maximum = 10;
    AddRegistered(registry,
                  {level, api::Item::Setting("speed", "number", "1", "A speed."),
                   api::Item::Setting("on", "bool", "1", "On."), api::Item::Setting("names", "list", "", "Names."),
                   api::Item::Setting("big", "int", "0", "Big.")},
                  api::Layer::Game);
    struct Case {
        const char* text;
        const char* key;
        const char* stored;  // the map's value afterwards
    };
    // Values are stored as texts, but not all as typed: int and bool settings store the number
    // that was read, so on=7 becomes 1, while speed=fast stays as it is. List entries are joined
    // by line feeds, and the empty one is left out.
    const Case cases[] = {
        {"level=15", "level", "10"},   {"level=-2", "level", "0"},     {"level=x", "level", "0"},
        {"speed=fast", "speed", "fast"}, {"on=true", "on", "0"},      {"on=7", "on", "1"},
        {"names=a\nnames=\nnames=b", "names", "a\nb"}, {"big=99999999999", "big", "1000000000"},
    };
    for (const Case& c : cases) {
        Settings settings;
        ReadSettingsIni(settings, c.text, registry);
        EXPECT_EQ(settings.values[c.key], c.stored) << c.text;
    }

    Settings settings;
    // Nothing is stored for level yet, so the declared default is written; a list without entries
    // writes no line.
    EXPECT_EQ(Written(settings, "level", registry), "3");
    EXPECT_EQ(Written(settings, "names", registry), "<none>");
    settings.values["names"] = "x\n\ny";
    EXPECT_EQ(DefOf(registry, "names").format(settings), (std::vector<std::string>{"x", "y"}));
    // Nobody declared these keys to this process's registry.
    EXPECT_EQ(settings.GetText("level"), "");
    EXPECT_EQ(settings.GetText("names"), "x\n\ny");
}

TEST(Settings, DeclaredSettingsArePlacedAfterTheirKeyOrBeforeTheUpdates) {
    std::vector<Settings::Def> registry = MakeRegistry();
    // An item may name the key it follows, which may itself have been added by the same call, as
    // afterTheme is. An unknown name or none puts the item before update_check, in the order
    // given.
    AddRegistered(registry,
                  {api::Item::Setting("afterTheme", "text", "", "", "theme"),
                   api::Item::Setting("nowhere", "text", "", "", "noSuchKey"),
                   api::Item::Setting("plain", "text", "", ""),
                   api::Item::Setting("last", "text", "", "", "update_notes"),
                   api::Item::Setting("afterAfterTheme", "text", "", "", "afterTheme")},
                  api::Layer::Series);
    std::vector<std::string> keys;
    for (const auto& def : registry) keys.push_back(def.key);
    EXPECT_EQ(keys[1], "afterTheme");
    EXPECT_EQ(keys[2], "afterAfterTheme");
    const auto updates = std::find(keys.begin(), keys.end(), "update_check") - keys.begin();
    EXPECT_EQ(keys[updates - 2], "nowhere");
    EXPECT_EQ(keys[updates - 1], "plain");
    EXPECT_EQ(keys.back(), "last");
    EXPECT_EQ(DefOf(registry, "plain").layer, api::Layer::Series);
}

std::vector<api::Item> SeriesSettings() {
    return {api::Item::Setting("seriesTheme", "text", "dusk", "A series' look."),
            api::Item::Setting("afterMsaa", "bool", "1", "Placed after msaa.", "msaa")};
}

std::vector<api::Item> OwnValues() { return {api::Item::Setting("best", "text", "0", "The best.")}; }

TEST(Settings, TheRegistryTakesTheSeriesSettingsThenTheGamesValues) {
    const SeriesInfo series{"Series", u"Series", "", "SER", nullptr, &SeriesSettings};
    ProductInfo product = ProductInfo::Defaults();
    product.series = &series;
    product.gameValues = &OwnValues;
    const std::vector<Settings::Def> registry = MakeRegistryFor(product);
    std::vector<std::string> keys;
    for (const auto& def : registry) keys.push_back(def.key);
    const auto msaa = std::find(keys.begin(), keys.end(), "msaa");
    ASSERT_NE(msaa, keys.end());
    EXPECT_EQ(*(msaa + 1), "afterMsaa");
    const auto updates = std::find(keys.begin(), keys.end(), "update_check");
    ASSERT_GE(updates - keys.begin(), 2);
    EXPECT_EQ(*(updates - 2), "seriesTheme");
    EXPECT_EQ(*(updates - 1), "best");
    EXPECT_EQ(DefOf(registry, "seriesTheme").layer, api::Layer::Series);
    EXPECT_EQ(DefOf(registry, "afterMsaa").layer, api::Layer::Series);
    EXPECT_EQ(DefOf(registry, "best").layer, api::Layer::Game);
    // 93 engine keys, two from the series and one from the game.
    EXPECT_EQ(keys.size(), 96u);

    product.series = nullptr;
    product.gameValues = nullptr;
    EXPECT_EQ(MakeRegistryFor(product).size(), 93u);
}

TEST(Settings, NoValueCanAddLinesToTheFile) {
    // Written as it stands, this value would come back as two lines, the second of which sets
    // aiAccess to 4.
    const std::string attack = "x\naiAccess=4";
    const std::string crAttack = "x\raiAccess=4";

    // Refused where a value is set.
    EXPECT_EQ(SettingValueProblem("aiToken", attack), "aiToken can't hold a line break");
    EXPECT_EQ(SettingValueProblem("aiToken", crAttack), "aiToken can't hold a line break");
    EXPECT_EQ(SettingValueProblem("aiToken", "0123abcd"), "");
    std::vector<Settings::Def> registry = MakeRegistry();
    AddRegistered(registry, {api::Item::Setting("bestScore", "text", "0", "The best score.")}, api::Layer::Game);
    Settings settings;
    settings.aiToken = "secret";
    for (const char* key : {"aiToken", "padMap", "bestScore", "friends_reset", "won", "recent"}) {
        // The parse function is called directly, because ReadSettingsIni() would split the text at
        // the line feed before it got there. A refused value leaves the old one in place, so
        // aiToken is still "secret" afterwards and not empty.
        DefOf(registry, key).parse(settings, attack);
        DefOf(registry, key).parse(settings, crAttack);
    }
    EXPECT_EQ(settings.aiToken, "secret");
    EXPECT_TRUE(settings.padMap.empty());
    EXPECT_TRUE(settings.values.empty());
    EXPECT_TRUE(settings.records.friendsReset.empty());
    EXPECT_TRUE(settings.records.levels.empty());
    EXPECT_TRUE(settings.recent.empty());

    // Never written, however the value got into memory.
    settings.padMap = attack;
    settings.values["bestScore"] = attack;
    settings.records.friendsReset = attack;
    settings.records.GetOrAdd(attack).won = true;
    settings.records.stats[crAttack] = 1;
    settings.recent = {"fine", attack};
    // The values above were set without going through parse, so the writer has to look at them
    // itself, including level names and stat names, which are parts of a line too. Lists are
    // judged entry by entry, so "fine" is still written.
    const std::string text = WriteSettingsIni(settings, registry, "# Game settings\n");
    EXPECT_EQ(text.find("aiAccess=4"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("\nrecent=fine\n"), std::string::npos);
    EXPECT_NE(text.find("\naiToken=secret\n"), std::string::npos);

    Settings reread;
    ReadSettingsIni(reread, text, registry);
    EXPECT_EQ(reread.aiAccess, 0);
    EXPECT_EQ(reread.aiToken, "secret");
    EXPECT_TRUE(reread.padMap.empty());
    EXPECT_EQ(reread.recent, std::vector<std::string>{"fine"});
    EXPECT_TRUE(reread.records.levels.empty());
}

TEST(Settings, SavingAndLoadingTheFile) {
    // Called before UserFolder() is asked for a path, since this test removes and overwrites
    // settings.ini there.
    testing::PrivateHome();
    const fs::path file = UserFolder() / "settings.ini";
    fs::remove(file);

    Settings fresh;
    fresh.Load();  // no file: every default stays, also the introduction and the looks
    EXPECT_EQ(fresh.introduced, 0);
    EXPECT_EQ(fresh.looks, 0);
    EXPECT_EQ(fresh.aiPort, 8656);

    // The temporary stream closes at the end of the statement, so the text is written out before
    // Load() opens the file.
    std::ofstream(file) << "# Game settings\n";
    Settings headerOnly;
    // Set away from the expected values so that the checks below show Load() changing them. A file
    // that exists but says nothing of introduced or looks is treated differently from no file:
    // introduced becomes 2, and looks goes to 1 with cartoon set to true and shading to 2.
    headerOnly.cartoon = false;
    headerOnly.shading = 0;
    headerOnly.Load();
    EXPECT_EQ(headerOnly.introduced, 2);
    EXPECT_TRUE(headerOnly.cartoon);
    EXPECT_EQ(headerOnly.shading, 2);
    EXPECT_EQ(headerOnly.looks, 1);

    Settings changed;
    changed.theme = 2;
    changed.aiToken = "0123456789abcdef";
    changed.records.GetOrAdd("4").stars = 3;
    changed.recent = {"a", "b"};
    ASSERT_TRUE(changed.Save());
    std::ifstream in(file, std::ios::binary);
    const std::string first((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(changed.Save());
    std::ifstream again(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), first);
    EXPECT_EQ(first.rfind("# Game settings\ntheme=dark\n", 0), 0u);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask removes the file type bits. Only the owner may read and write the file, which holds
    // aiToken.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    Settings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.theme, 2);
    EXPECT_EQ(loaded.aiToken, "0123456789abcdef");
    EXPECT_EQ(loaded.records.Find("4")->stars, 3);
    EXPECT_EQ(loaded.recent, changed.recent);
    EXPECT_EQ(loaded.introduced, 0);  // the file says so
}

// A file that says nothing the game understands is named instead of being read as empty
// (and written over with the defaults at the next save); comments alone are a fine file.
TEST(Settings, AFileThatMakesNoSenseAsSettingsIsNamed) {
    struct Case {
        const char* what;
        std::string text;
        const char* sentence;
    };
    std::string garbage;
    // 97 is odd, so the values run through all 256 bytes before they repeat, 16 times in 4096
    // steps. A NUL is therefore among them, and that is the reason the expected sentence names.
    for (int i = 0; i < 4096; ++i) garbage += char((i * 97 + 13) % 256);
    // An empty sentence means the file is accepted: one known key is enough, and so is having no
    // lines but comments and sections. A NUL refuses the whole file even with known keys around
    // it, while ReadSettingsIni() by itself reads past it.
    const Case cases[] = {
        {"binary garbage", garbage, "settings.ini can't be read: it holds NUL bytes, which no settings file does"},
        {"NUL bytes among settings", std::string("theme=dark\n\0\0\0\nmuted=1\n", 23),
         "settings.ini can't be read: it holds NUL bytes, which no settings file does"},
        {"no key the game knows", "colour=blue\nsize=large\nhello there\n",
         "settings.ini can't be read: none of its lines is a setting the game knows"},
        {"comments and sections alone", "# Game settings\n\n[Updates]\n; nothing yet\n", ""},
        {"empty", "", ""},
        {"one known key among strangers", "colour=blue\ntheme=dark\n", ""},
    };
    testing::PrivateHome();
    const fs::path file = UserFolder() / "settings.ini";
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        Settings settings;
        EXPECT_EQ(settings.Load(), c.sentence) << c.what;
        // The second case holds theme=dark, so a theme still at its default shows that the known
        // lines of a refused file are not used either.
        if (*c.sentence != '\0') {
            EXPECT_EQ(settings.theme, Settings().theme) << c.what << ": nothing of it is used";
        }
    }
    fs::remove(file);
}

}  // namespace
}  // namespace vesk
