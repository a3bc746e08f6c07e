// vesk-dev sha256: the SHA-256 digest of a file or standard input in lower-case hex.
#include <cstdio>
#include <string>

#include "engine/foundation/sha256.h"
#include "tools/vesk-dev/dev_tool.h"

namespace vesk::dev {
namespace {

int Run(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vesk-dev sha256 FILE|-\n");
        return 2;
    }
    std::string bytes;
    if (!ReadInput(args[0], bytes)) return 1;
    std::printf("%s\n", ToHex(Sha256(bytes)).c_str());
    return 0;
}

const Register reg({"sha256", "vesk-dev sha256 FILE|-                print the SHA-256 digest in lower-case hex", &Run});

}  // namespace
}  // namespace vesk::dev
