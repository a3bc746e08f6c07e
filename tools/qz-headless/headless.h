#pragma once
// qz-headless plays the game without a window. Each sub-command lives in its own source
// file and registers itself here.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/json.h"

#include "tools/common/sub_commands.h"

namespace qz::headless {

using vesk::tools::Args;
using vesk::tools::Register;
using vesk::tools::SubCommand;

// Options of the form "--name value" and bare flags "--name", read from a sub-command's
// arguments. Unknown options and missing values are reported on stderr.
class Options {
public:
    // flags: the options that take no value.
    Options(const Args& args, const std::vector<std::string>& valued, const std::vector<std::string>& flags);
    bool ok() const { return ok_; }
    bool Has(const std::string& name) const;
    const std::string& Get(const std::string& name) const;
    // Whole numbers: false (with a message on stderr) when the text is not one or is out of range.
    bool GetInt(const std::string& name, std::int64_t lo, std::int64_t hi, std::int64_t& out) const;
    bool GetUint64(const std::string& name, std::uint64_t& out) const;

private:
    std::vector<std::pair<std::string, std::string>> values_;
    bool ok_ = true;
};

// A whole number from command text, in lo..hi; false when it isn't one or is out of range.
bool ParseWhole(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t& out);

// Reads a whole file; false with a message on stderr.
bool ReadText(const std::string& path, std::string& out);
// Reads and parses a JSON file; false with a message on stderr.
bool ReadJsonFile(const std::string& path, vesk::json::Value& out);
// Writes text to a file; false with a message on stderr.
bool WriteText(const std::string& path, const std::string& text);

}  // namespace qz::headless
