// The engine's keys of "settings.ini", in the order the file holds them.
#include <algorithm>
#include <limits>

#include "engine/foundation/settings.h"
#include "engine/foundation/settings_numbers.h"

namespace vesk {
namespace {

using Def = Settings::Def;
using Lines = std::vector<std::string>;
using S = Settings;

// A double holds every 32-bit integer exactly, so passing these limits as doubles loses nothing at
// either end.
constexpr double kIntLow = std::numeric_limits<std::int32_t>::min();
constexpr double kIntHigh = std::numeric_limits<std::int32_t>::max();
// Given to List for disabledPlugin, so that no practical count cuts that list short; the recent
// layouts and scripts pass 10 instead.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// Takes a finished definition by value and hands it back marked, so an entry can be wrapped where
// it stands in the table. Entries such as aiAccess, aiToken and the record rows are left unmarked,
// so a new entry needs a decision either way.
Def Outside(Def def) {
    def.outside = true;
    return def;
}

// WriteSettingsIni starts a new heading each time the section differs from that of the entry
// written before, so the entries marked here must stay next to each other to share one. Reading
// passes over headings and finds a key wherever it stands.
Def Updates(Def def) {
    def.section = "Updates";
    return def;
}

// The file holds a word and the field a number: 0 for system, 1 for light, 2 for dark. Parse and
// format must keep the same pairing, or a saved theme would come back as another.
Def Theme() {
    Def def;
    def.key = "theme";
    def.type = "choice";
    def.help = "The interface's colours: the system's (light or dark, as the desktop is), light or dark.";
    def.choices = {"system", "light", "dark"};
    // The words are compared exactly, so "dark" gives 2, while "Dark", an empty value or any
    // unknown word gives 0 and follows the system.
    def.parse = [](S& s, std::string_view value) { s.theme = value == "light" ? 1 : value == "dark" ? 2 : 0; };
    def.format = [](const S& s) { return Lines{s.theme == 1 ? "light" : s.theme == 2 ? "dark" : "system"}; };
    return def;
}

// Int supplies the key, the field and the writing; only the parse is replaced, because a range
// can't express a set of four separate values. The wide limits given to Int play no part in the
// replacement.
Def Msaa() {
    Def def = ini::Int("msaa", &S::msaa, -1e9, 1e9, "Anti-aliasing: 1 (none), 2, 4 or 8 samples.");
    def.choices = {"1", "2", "4", "8"};
    def.parse = [](S& s, std::string_view value) {
        const std::int32_t samples = ReadLeadingInt32(value);
        // Anything outside the set falls back to 4 rather than to the nearest value: "8" stays 8,
        // but "3", "16" and text without a leading number (read as 0) all become 4.
        s.msaa = samples == 1 || samples == 2 || samples == 4 || samples == 8 ? samples : 4;
    };
    return def;
}

// Built on Str, whose writing is kept, then turned into a choice with a parse that accepts only
// the names listed.
Def Renderer() {
    Def def = ini::Str("renderer", &S::renderer,
                       "The graphics API: \"\" the platform's own, \"d3d12\", \"d3d11\" or \"vulkan\" (from the next "
                       "start).");
    def.type = "choice";
    def.choices = {"", "d3d12", "d3d11", "vulkan"};
    def.parse = [](S& s, std::string_view value) {
        // An unknown name, or a known one in capitals, is stored as the empty string, so the field
        // never gets a name from the file that the choices don't offer.
        const bool known = value == "d3d12" || value == "d3d11" || value == "vulkan";
        s.renderer = known ? std::string(value) : std::string();
    };
    return def;
}

// A key of older files: it can turn the perspective view on, never off, and is not written.
Def Perspective() {
    Def def;
    def.key = "perspective";
    def.type = "bool";
    def.help = "The perspective view, as saved before 0.32.5 (only \"on\" counts).";
    // WriteSettingsIni skips entries that aren't saved, so this key disappears from the file at
    // the next save and view3d alone carries the choice.
    def.saved = false;
    def.parse = [](S& s, std::string_view value) {
        // A value of 1 sets view3d and 0 leaves it as it was. Lines are applied in the order of
        // the file, not of the registry, so a view3d line further down still has the last word.
        if (ReadLeadingInt32(value) != 0) s.view3d = true;
    };
    return def;
}

// The index makes the key ("volume3" for 3) and picks the element of volumes, so it must be within
// that array. Both lambdas capture it by value because they outlive this call. Renumbering would
// give players' saved volumes to other sounds.
Def Volume(int index, const char* help) {
    Def def;
    def.key = "volume" + std::to_string(index);
    def.type = "number";
    def.help = help;
    def.min = 0;
    def.max = 1;
    def.parse = [index](S& s, std::string_view value) {
        // ReadLeadingNumber always returns a finite value, so the clamp has a proper number to
        // work on: "1.5" becomes 1 and "-0.2" becomes 0. Text without a leading number reads as 0,
        // which is silence.
        s.volumes[index] = static_cast<float>(std::clamp(ReadLeadingNumber(value), 0.0, 1.0));
    };
    // The six significant digits of FormatNumber hide the float's rounding: 0.8 held as a float is
    // about 0.800000012 as a double, and is still written as "0.8".
    def.format = [index](const S& s) { return Lines{FormatNumber(s.volumes[index])}; };
    return def;
}

Def AssistantModel() {
    Def def = ini::Str("assistantModel", &S::assistantModel, "The model the in-game assistant uses.");
    def.parse = [](S& s, std::string_view value) {
        // An empty value leaves the current model in place instead of clearing it. The text is
        // copied into the string because the view points into the settings text being read.
        if (!value.empty()) s.assistantModel.assign(value);
    };
    return def;
}

// One key stands for many lines here: ReadSettingsIni calls the parse once for each line with the
// key, and the format returns one value for each row to be written.
Def RecordRows(const char* key) {
    Def def;
    def.key = key;
    def.type = "list";
    def.help = "A level game's record (core/Records).";
    // The lambdas capture this copy, so they hold the name themselves and don't depend on how long
    // the caller's pointer stays valid.
    const std::string name = key;
    def.parse = [name](S& s, std::string_view value) { s.records.ReadRow(name, value); };
    def.format = [name](const S& s) {
        Lines lines;
        // WriteRows returns rows under several names, each a pair of name and text. Only those
        // under this key are kept, in their order; when there are none the result is empty and no
        // line is written for the key.
        for (const RecordRow& row : s.records.WriteRows()) {
            if (row.first == name) lines.push_back(row.second);
        }
        return lines;
    };
    return def;
}

}  // namespace

// Builds the list that reading and writing both go through. FindDef takes the first entry with a
// matching key and a parse, so a key listed twice would be written twice but read only by its
// first entry.
std::vector<Def> MakeRegistry() {
    using namespace ini;
    // The quoted key is what ties an entry to players' files; the member pointer only says where
    // the value lives. A member can be renamed freely, but after a change of key the lines already
    // saved under the old one are no longer recognised. Moving an entry changes only where it is
    // written.
    std::vector<Def> defs = {
        Outside(Theme()),
        Int("layoutVersion", &S::layoutVersion, kIntLow, kIntHigh,
            "Which default panel layout the saved one was made for (a newer one rebuilds it once)."),
        Outside(Bool("shadows", &S::shadows, "Shadows in the 3D view.")),
        Outside(Bool("fahrenheit", &S::fahrenheit, "Temperatures in degrees Fahrenheit (Celsius otherwise).")),
        Outside(Bool("see_through_floors", &S::see_through_floors,
                     "Upstairs, the floor you're on is see-through, so what's going on below shows.")),
        Bool("floors_panel", &S::floors_panel, "The Floors panel is open."),
        Outside(Bool("sky", &S::sky, "The sky behind everything (looking out, in perspective).")),
        Outside(Bool("dayNight", &S::dayNight, "The light follows the time of day.")),
        Outside(Msaa()),
        Outside(Bool("mergeDraws", &S::mergeDraws, "What stands still is drawn a patch at a time (faster).")),
        Outside(Bool("splitLighter", &S::splitLighter,
                     "While the screen is split: no anti-aliasing, soft shadows and lighter models far off.")),
        Outside(Int("farModels", &S::farModels, 0, 2,
                    "Lighter models far off: 0 never, 1 zoomed out past the Floor view, 2 whenever not close up.")),
        Int("shading", &S::shading, 0, 2,
            "Smooth shading: 0 sharp (as made), 1 people smoothed, 2 people and things."),
        Int("people", &S::people, 0, 2,
            "People's looks: 0 the original models only, 1 both, 2 the cartoon look wherever it has one."),
        Outside(Int("vibrance", &S::vibrance, 0, 2, "Colour vibrance: 0 as made, 1 livelier, 2 vivid.")),
        Int("introduced", &S::introduced, 0, 2,
            "The first-start introduction: 0 not asked yet, 1 showing the player round, 2 done or skipped."),
        Str("revealed", &S::revealed,
            "While being shown round: the parts of the screen shown so far (comma-separated)."),
        Outside(Bool("cartoon", &S::cartoon, "The cartoon light: two tones, warm lit and cool shade.")),
        Int("looks", &S::looks, 0, kIntHigh, "Which new default looks have been given to settings saved before them."),
        Outside(Bool("vsync", &S::vsync, "Wait for the screen (no tearing).")),
        Renderer(),
        Str("hiddenNotices", &S::hiddenNotices, "The kinds of announcement not shown (comma-separated)."),
        Outside(Int("shadowDetail", &S::shadowDetail, 1, 2,
                    "Shadows: 2 sharp, 1 soft (lighter on a small graphics chip).")),
        Outside(Bool("statsMore", &S::statsMore, "The performance overlay shows its details.")),
        Outside(Int("renderScale", &S::renderScale, 25, 100,
                    "The 3D view drawn at this percentage of the window's size, stretched to fit.")),
        Bool("renderThread", &S::renderThread, "Draw on a second core."),
        Int("frameQueue", &S::frameQueue, 1, 2,
            "Overlap frames: 2 lets the processor build a frame while the graphics chip draws the last."),
        Int("tuned", &S::tuned, 0, kIntHigh,
            "Which of the settings for a small graphics chip have been chosen (LowEndTuning)."),
        Outside(Bool("showGrid", &S::showGrid, "The building grid shows.")),
        Bool("flyIn", &S::flyIn, "A game starts high above, falling through the clouds."),
        Float("arrivalHour", &S::arrivalHour, -1, 24,
              "The hour the last game was left at (the flight in is at that time of day); below 0 by day."),
        Outside(Int("wallMode", &S::wallMode, 0, 2, "Walls: 0 up, 1 cutaway, 2 down.")),
        Outside(Int("cutStyle", &S::cutStyle, 0, 3,
                    "How cut walls show: 0 cut down, 1 see-through, 2 fade as you get closer, 3 cut down with a "
                    "see-through top.")),
        Outside(Int("detail", &S::detail, 0, 2,
                    "How detailed things are drawn: 2 every level, 1 no further than the close-up models, 0 the "
                    "everyday ones only.")),
        Bool("scanlines", &S::scanlines, "The scanline look (experimental)."),
        Int("music", &S::music, 0, 2, "Music: 0 the radio, 1 the theme tune on repeat, 2 none."),
        Outside(Bool("showStats", &S::showStats, "The performance overlay shows.")),
        Outside(Float("uiScale", &S::uiScale, 0.75, 2, "The interface's size, on top of the display's scale.")),
        Outside(Float("panelAlpha", &S::panelAlpha, 0.15, 1, "How solid the game's panels' backgrounds are.")),
        Volume(0, "The master volume."),
        Volume(1, "The interface's volume."),
        Volume(2, "The voices' volume."),
        Volume(3, "The ambience's volume."),
        Volume(4, "The effects' volume."),
        Volume(5, "The equipment's volume."),
        Volume(6, "The announcements' volume."),
        Volume(7, "The music's volume."),
        Outside(Bool("muted", &S::muted, "All sound off.")),
        Outside(Bool("captions", &S::captions, "Captions for the announcer and the radio presenter.")),
        Bool("buildInstantly", &S::buildInstantly, "Sandbox: new rooms need no builders."),
        Perspective(),
        Bool("view3d", &S::view3d, "A perspective view that turns freely; off, isometric."),
        Str("colours", &S::colours, "The colour scheme (one in assets/palette.json; \"classic\": the art as drawn)."),
        Str("furniture", &S::furniture,
            "Furniture: \"\" the game's own models, \"synty\" Synty's where the game has them (from the next "
            "start)."),
        Bool("bricks", &S::bricks,
             "Built of bricks (a trial): the game's brick builds in place of its models (from the next start)."),
        Int("padUi", &S::padUi, -1, 1,
            "The interface last chosen with a controller's Select: 0 desktop, 1 controller, -1 not chosen."),
        Int("simpleUi", &S::simpleUi, -1, 1,
            "The mouse-and-keyboard interface: 1 simple, 0 advanced, -1 not chosen yet (simple)."),
        Outside(Bool("motion", &S::motion, "The interface moves: panels glide, numbers roll.")),
        Bool("tabRows", &S::tabRows, "Docked panels' tabs wrap onto more rows when they don't fit."),
        Bool("padAutoSwitch", &S::padAutoSwitch,
             "The interface follows what was touched last (the mouse or the controller)."),
        Str("padMap", &S::padMap,
            "The controller's buttons, remapped (\"action=button\" pairs; empty: the defaults)."),
        Float("padDeadZone", &S::padDeadZone, 0.05, 0.6, "The controller's stick dead zone."),
        Float("padSpeed", &S::padSpeed, 0.25, 3, "The camera's speed with a controller."),
        Bool("padVibration", &S::padVibration, "The controller vibrates."),
        Outside(Int("faces", &S::faces, 0, 2, "Close-up faces: 0 off, 1 still, 2 animated.")),
        Str("lastScene", &S::lastScene, "The layout last open (a UTF-8 path)."),
        List("recent", &S::recent, 10, "Recent layouts, newest first (UTF-8 paths)."),
        Int("aiAccess", &S::aiAccess, 0, 4, "AI access (MCP): 0 off, 1 watch, 2 manage, 3 build, 4 full."),
        Int("aiPort", &S::aiPort, 1024, 65535, "The port AI access listens on (this computer only)."),
        Str("aiToken", &S::aiToken,
            "The token an AI must give (48 hex digits, made when AI access is first turned on)."),
        Int("aiSpendCap", &S::aiSpendCap, 0, kIntHigh, "What an AI may spend per game day (0: no limit)."),
        Bool("aiKeepRunning", &S::aiKeepRunning, "The game keeps running while minimised and an AI is connected."),
        AssistantModel(),
        Int("assistantAccess", &S::assistantAccess, 0, 3,
            "What the in-game assistant may do: 0 watch, 1 manage, 2 build, 3 full."),
        List("disabledPlugin", &S::disabledPlugin, kNoLimit, "A plugin that's turned off (its id)."),
        List("recentScript", &S::recentScript, 10, "Scripts run lately, newest first (UTF-8 paths)."),
        Int("scriptMemoryMB", &S::scriptMemoryMB, 16, 4096,
            "The most memory scripts and plugins may hold together, in MB; code that needs more is stopped."),
        Int("pluginMemoryMB", &S::pluginMemoryMB, 4, 4096,
            "The most memory one run of a plugin's code may add, in MB; code that needs more is stopped."),
    };
    // The record rows go in ahead of the update entries because they set no section of their own:
    // placed after them, they would make WriteSettingsIni start another heading.
    for (const char* key : Records::RowKeys()) defs.push_back(RecordRows(key));
    defs.push_back(Updates(Bool("update_check", &S::update_check,
                                "Check for updates once a month (and at once when the data is newer than the game).")));
    // A date in this form is a number of eight digits, at most 99999999, which fits well within
    // the 32-bit limit of 2147483647.
    defs.push_back(Updates(Int("update_last_check", &S::update_last_check, kIntLow, kIntHigh,
                               "The last update check (yyyymmdd).")));
    defs.push_back(Updates(Str("update_skip", &S::update_skip, "A version the player chose to skip.")));
    defs.push_back(Updates(Str("update_installed", &S::update_installed, "A version just installed (said once).")));
    // Each value takes a single line of the file, so notes containing a line break are left out by
    // WriteSettingsIni, with a message, while the other settings are still saved.
    defs.push_back(Updates(Str("update_notes", &S::update_notes, "What's new in the version just installed.")));
    // This comes last so that it covers the record rows and update entries as well as the table,
    // and because helpers such as Msaa and Renderer assign their own parse: nothing replaces a
    // definition's functions after this step.
    for (Def& def : defs) GuardLineBreaks(def);
    return defs;
}

}  // namespace vesk
