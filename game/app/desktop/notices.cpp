// The notice and the message written to standard error for the tests that run the real program.
#include "game/app/desktop/notices.h"

#include <cstdio>

#include "engine/foundation/product_info.h"

namespace qz {

void Notices::Echo(const char* kind, const std::string& text, std::string& last) {
    static const bool wanted = vesk::GetEnv("QZ_NOTICES") != nullptr;
    if (!wanted || text.empty() || text == last) return;
    last = text;
    std::fprintf(stderr, "%s: %s\n", kind, text.c_str());
    std::fflush(stderr);
}

}  // namespace qz
