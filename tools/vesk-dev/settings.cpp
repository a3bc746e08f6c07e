// vesk-dev settings: this game's "settings.ini" as the game writes it.
#include <cstdio>
#include <string>

#include "engine/foundation/files.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/user_documents.h"
#include "game/app/product_info.h"
#include "tools/vesk-dev/dev_tool.h"

namespace vesk::dev {
namespace {

// Writes the settings as the game would, starting from the product defaults in both actions. Save
// stores those defaults in the user folder and prints where; RoundTrip lays a file's text over
// them and writes the result back out as text. Run registers the game before either one, ahead of
// any product default or user path being asked for.
constexpr const char* kUsage =
    "vesk-dev settings save                write the defaults' settings.ini in the user folder\n"
    "vesk-dev settings roundtrip IN OUT    read a settings file, write its canonical form (- for stdio)";

// Writes text to a file (private to the user: it may hold a token) or, for "-", to standard output.
bool WriteOutput(const std::string& path, const std::string& text) {
    // A short write counts as a failure, though for standard output no message is printed.
    if (path == "-") return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (WriteFileAtomic(path, text, 0600)) return true;
    std::fprintf(stderr, "vesk-dev: can't write %s\n", path.c_str());
    return false;
}

int Save() {
    Settings settings;
    settings.ApplyProductDefaults();
    if (!settings.Save()) {
        std::fprintf(stderr, "vesk-dev: can't write %s\n", UserDataPath(UserDataKind::Settings, "settings.ini").c_str());
        return 1;
    }
    std::printf("%s\n", UserDataPath(UserDataKind::Settings, "settings.ini").c_str());
    return 0;
}

int RoundTrip(const std::string& in, const std::string& out) {
    std::string text;
    if (!ReadInput(in, text)) return 1;
    Settings settings;
    settings.ApplyProductDefaults();
    // Comes after the defaults, which would otherwise overwrite what was loaded.
    settings.LoadText(text);
    // The input was read whole before this, so IN and OUT may name the same file.
    return WriteOutput(out, settings.SaveText()) ? 0 : 1;
}

int Run(const Args& args) {
    qz::RegisterGame();
    if (args.size() == 1 && args[0] == "save") return Save();
    if (args.size() == 3 && args[0] == "roundtrip") return RoundTrip(args[1], args[2]);
    std::fprintf(stderr, "usage:\n%s\n", kUsage);
    return 2;
}

const Register reg({"settings", kUsage, &Run});

}  // namespace
}  // namespace vesk::dev
