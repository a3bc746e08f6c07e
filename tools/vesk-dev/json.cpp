// vesk-dev json: checks and formats JSON documents with the engine's reader and writer.
#include <cstdio>
#include <string>

#include "engine/foundation/json.h"
#include "tools/vesk-dev/dev_tool.h"

namespace vesk::dev {
namespace {

// Reads and parses the input; prints the reader's error and gives false when it fails.
bool ReadDocument(const std::string& path, json::Value& value) {
    std::string text;
    if (!ReadInput(path, text)) return false;
    const json::ParseResult result = json::Parse(text, value);
    if (!result.ok) std::fprintf(stderr, "%s\n", result.error.c_str());
    return result.ok;
}

int Usage() {
    std::fprintf(stderr, "usage: vesk-dev json check FILE|-\n       vesk-dev json fmt [--indent] FILE|-\n");
    return 2;
}

int Run(const Args& args) {
    if (args.size() == 2 && args[0] == "check") {
        json::Value value;
        return ReadDocument(args[1], value) ? 0 : 1;
    }
    const bool indent = args.size() == 3 && args[1] == "--indent";
    if ((args.size() == 2 || indent) && args[0] == "fmt") {
        json::Value value;
        if (!ReadDocument(args.back(), value)) return 1;
        const std::string text = json::ToText(value, indent ? 2 : -1);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    return Usage();
}

const Register reg({"json",
                    "vesk-dev json check FILE|-            exit 0 when the document reads, else print \"<line>:<col>: <message>\"\n"
                    "vesk-dev json fmt [--indent] FILE|-   write the document compact or indented by 2 spaces",
                    &Run});

}  // namespace
}  // namespace vesk::dev
