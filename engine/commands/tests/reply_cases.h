#pragma once
// Tables of command lines with the replies they must get, for the engine's commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/commands/registry.h"

namespace vesk::cmd::testing {

struct ReplyCase {
    std::string line;
    bool ok;
    std::string text;
    const char* data = nullptr;  // the compact JSON of the result's data; null: not checked
};

// Runs the lines in order on the registry and checks each reply.
inline void ExpectReplies(Registry& registry, const std::vector<ReplyCase>& cases) {
    for (const ReplyCase& c : cases) {
        Result r = registry.RunLine(c.line);
        EXPECT_EQ(r.ok, c.ok) << c.line;
        EXPECT_EQ(r.text, c.text) << c.line;
        if (c.data) { EXPECT_EQ(json::ToText(r.data), c.data) << c.line; }
    }
}

}  // namespace vesk::cmd::testing
