// Numbers read the same through every way a script turns one into text: whole numbers
// without ".0", the shortest digits that read back exactly, exponents beyond 1e15, and
// nan, inf and negative zero.
#include <gtest/gtest.h>

#include <string>

#include "engine/script/tests/script_fixture.h"

namespace vesk::script::testing {
namespace {

struct Printed {
    const char* number;  // an expression
    const char* text;    // how every path writes it
};

// Each path is a script with N wherever the number goes, returning the number's text (or
// twice the text where it says so).
struct Path {
    const char* script;
    bool twice;
};

TEST_F(ScriptTest, NumbersPrintAsTheDialectPrintsThemThroughEveryPath) {
    const Printed numbers[] = {
        {"1", "1"},
        {"-7", "-7"},
        {"6 / 2", "3"},
        {"2.5", "2.5"},
        {"-0.0", "-0"},
        {"0.1 + 0.2", "0.30000000000000004"},
        {"123456789012345", "123456789012345"},
        {"1e15", "1e+15"},
        {"2^53", "9.007199254740992e+15"},
        {"1e300 * 10", "1e+301"},
        {"1e-5", "1e-05"},
        {"0.0001", "0.0001"},
        {"0/0", "nan"},
        {"1/0", "inf"},
        {"-1/0", "-inf"},
        {"math.huge", "inf"},
        {"math.floor(3.7)", "3"},
        {"#'abc'", "3"},
        {"tonumber('12')", "12"},
    };
    const Path paths[] = {
        {"return tostring(N)", false},
        {"return '' .. N", false},
        {"return N .. ''", false},
        {"local x = N\nreturn `{x}`", false},
        {"return string.format('%s', N)", false},
        {"return ('%*'):format(N)", false},
        {"return string.format('%q', N):sub(2, -2)", false},
        {"return table.concat({N, N})", true},
        {"return string.rep(N, 2)", true},
        {"return (('x'):gsub('x', N))", false},
        {"return (('x'):gsub('x', function() return N end))", false},
        {"return string.len(N) == #tostring(N) and tostring(N) or 'len differs'", false},
        {"local ok, e = pcall(error, N)\nreturn tostring(e)", false},
    };
    for (const Printed& number : numbers) {
        for (const Path& path : paths) {
            std::string script = path.script;
            const std::string value = "(" + std::string(number.number) + ")";
            for (std::size_t at = script.find('N'); at != std::string::npos; at = script.find('N', at + value.size())) {
                script.replace(at, 1, value);
            }
            SCOPED_TRACE(script);
            const RunResult result = Run(script);
            ASSERT_TRUE(result.ok) << result.message;
            const std::string expected = path.twice ? std::string(number.text) + number.text : number.text;
            EXPECT_EQ(result.value.AsString(), expected);
        }
        printed.clear();
        ASSERT_TRUE(Run(std::string("print(") + number.number + ")").ok);
        EXPECT_EQ(printed, std::vector<std::string>{number.text});
        const RunResult raised = Run(std::string("local x = 1\nerror(") + number.number + ")");
        EXPECT_EQ(raised.message, number.text);
    }
}

}  // namespace
}  // namespace vesk::script::testing
