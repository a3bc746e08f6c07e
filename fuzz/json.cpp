// Feeds arbitrary bytes to the JSON reader. Whatever reads must write and read back to
// the same text, compact and indented; whatever does not must fail with a positioned error.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/foundation/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk::json;
    Value value;
    const ParseResult result = Parse(std::string_view(reinterpret_cast<const char*>(data), size), value);
    if (!result.ok) {
        if (result.error.empty() || result.error.find(": ") == std::string::npos) std::abort();
        return 0;
    }
    for (int indent : {-1, 2}) {
        const std::string text = ToText(value, indent);
        Value back;
        if (!Parse(text, back).ok || ToText(back, indent) != text) std::abort();
    }
    return 0;
}
