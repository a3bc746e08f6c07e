// Luau's libraries built on Lua 5.4: buffer, vector, integer, frozen tables, newproxy, the old
// table functions and math's additions, each a table of one-line scripts and what they give, and a
// table of the errors they raise.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "engine/foundation/json.h"
#include "engine/script/tests/script_fixture.h"

namespace vesk::script::testing {
namespace {

// One row of a table of scripts that must succeed. When a script returns several values the last
// one counts: `next(table.freeze({a = 1}))` returns the key `a` and then 1, and its row expects
// `1`.
struct Case {
    const char* script;
    const char* value;  // compact JSON of the script's last returned value
};

// One row of a table of scripts that must fail. The message is the whole text, without a chunk
// name or a line in front of it.
struct Failure {
    const char* script;
    const char* message;
};

class LuauLibrariesTest : public ScriptTest {
protected:
    // Runs each script and compares its result as JSON text, which checks the type, the digits and
    // the shape at once: the number 5 is `5` while the text is `"5"`. Values with a form of their
    // own, such as vectors, are mostly passed through `tostring` in the script, so that what a
    // script sees is tested and not just how the value leaves the engine.
    void ExpectValues(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.script);
            const RunResult result = Run(c.script);
            // A script that fails ends this table, because the ASSERT returns from the helper; the
            // test then goes on with the statement after the call.
            ASSERT_TRUE(result.ok) << result.message;
            EXPECT_EQ(json::ToText(result.value), c.value);
        }
    }

    // Runs each script, expects an error and compares the message exactly. Unlike in ExpectValues,
    // a row that goes wrong here does not end the table.
    void ExpectFailures(const std::vector<Failure>& cases) {
        for (const Failure& c : cases) {
            SCOPED_TRACE(c.script);
            const RunResult result = Run(c.script);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.message, c.message);
            // The check comes after each row and not once at the end, so that a failure which
            // harms the machine is reported beside the script that caused it.
            ExpectTheMachineStillWorks();
        }
    }

    // A new script must run normally after an error: a stack left uneven or a state left half
    // changed by a library function would be likely to show up here.
    void ExpectTheMachineStillWorks() {
        const RunResult next = Run("return 1 + 1", "next");
        // The result is tested first because the value below means nothing if the run failed.
        ASSERT_TRUE(next.ok) << next.message;
        EXPECT_EQ(next.value.AsNumber(), 2);
    }
};

// Values written at one width or sign are often read back at another, so these rows fix the byte
// layout itself and not just a round trip. A read and a write that were wrong in the same way
// would still pass a plain round trip.
TEST_F(LuauLibrariesTest, BuffersReadAndWriteBytesInLittleEndianOrder) {
    // Numbers too large for their width keep their low bits: 300 in a byte is 44, and 2^32 + 5 in
    // four bytes is 5. The low byte of 0x1234 comes first, so offset 1 holds 0x34, or 52. Bits
    // count from the lowest: 31 written at bit 3 is 31 * 8 = 248, and four bits of 0xff at bit 6
    // give 15 * 64 = 960, spread over two bytes. Copying within one buffer must act as if the
    // source were read first: `abcdef` becomes `ababcd`, not `ababab`.
    ExpectValues({
        {"return buffer.len(buffer.create(5))", "5"},
        {"return buffer.readu32(buffer.create(4), 0)", "0"},
        {"return buffer.tostring(buffer.fromstring('abc'))", "\"abc\""},
        {"local b = buffer.create(1) buffer.writei8(b, 0, -1) return buffer.readu8(b, 0)", "255"},
        {"local b = buffer.create(1) buffer.writeu8(b, 0, 300) return buffer.readi8(b, 0)", "44"},
        {"local b = buffer.create(3) buffer.writeu16(b, 1, 0x1234) return buffer.readu8(b, 1)", "52"},
        {"local b = buffer.create(2) buffer.writei16(b, 0, -2) return buffer.readu16(b, 0)", "65534"},
        {"local b = buffer.create(4) buffer.writei32(b, 0, -2) return buffer.readi32(b, 0)", "-2"},
        {"local b = buffer.create(4) buffer.writei32(b, 0, -2) return buffer.readu32(b, 0)", "4294967294"},
        {"local b = buffer.create(4) buffer.writeu32(b, 0, 2^32 + 5) return buffer.readu32(b, 0)", "5"},
        {"local b = buffer.create(4) buffer.writeu32(b, 0, 7.9) return buffer.readu32(b, 0)", "7"},
        {"local b = buffer.create(4) buffer.writef32(b, 0, 0.1) return buffer.readf32(b, 0)", "0.10000000149011612"},
        {"local b = buffer.create(9) buffer.writef64(b, 1, 0.1) return buffer.readf64(b, 1)", "0.1"},
        {"local b = buffer.create(6) buffer.writestring(b, 2, 'hello', 3) return buffer.readstring(b, 2, 3)", "\"hel\""},
        {"local b = buffer.create(2) buffer.writestring(b, 0, 42) return buffer.tostring(b)", "\"42\""},
        {"local a = buffer.fromstring('abcdef') buffer.copy(a, 2, a, 0, 4) return buffer.tostring(a)", "\"ababcd\""},
        {"local a = buffer.create(3) buffer.copy(a, 0, buffer.fromstring('xyz')) return buffer.tostring(a)",
         "\"xyz\""},
        {"local a = buffer.fromstring('abcd') buffer.copy(a, 0, a, 2) return buffer.tostring(a)", "\"cdcd\""},
        {"local a = buffer.fromstring('....') buffer.fill(a, 1, 0x141, 2) return buffer.tostring(a)", "\".AA.\""},
        {"local a = buffer.fromstring('....') buffer.fill(a, 2, 65) return buffer.tostring(a)", "\"..AA\""},
        {"local b = buffer.create(2) buffer.writebits(b, 3, 5, 31) return buffer.readu8(b, 0)", "248"},
        {"local b = buffer.create(2) buffer.writebits(b, 6, 4, 0xff) return buffer.readu16(b, 0)", "960"},
        {"local b = buffer.fromstring('\\xf0\\xff\\xff\\xff\\x0f') return buffer.readbits(b, 4, 32)", "4294967295"},
        {"local b = buffer.fromstring('\\x5a') return buffer.readbits(b, 1, 4)", "13"},
        {"return buffer.readbits(buffer.create(1), 8, 0)", "0"},
        {"return type(buffer.create(1)) .. ' ' .. typeof(buffer.create(1))", "\"buffer buffer\""},
        {"return tostring(buffer.create(1)):sub(1, 8)", "\"buffer: \""},
        {"return getmetatable(buffer.create(1))", "null"},
        // A buffer leaves the engine as the text of its bytes.
        {"return buffer.create(1)", "\"\\u0000\""},
        {"return {buffer.fromstring('hi')}", "[\"hi\"]"},
        {"local b = buffer.create(1) local t = {[b] = 1} return t[b]", "1"},
    });
}

// The whole span of an access has to fit, not just its first byte. The rows also fix which check
// speaks: a bad size or bit count has its own message, and a span outside the block has the common
// one.
TEST_F(LuauLibrariesTest, BufferAccessOutsideTheBlockFails) {
    // Reading four bytes at offset 1 of a four-byte buffer would need byte 4, one past the end.
    // Without a count, `buffer.copy` takes the whole source, so four bytes do not fit into two.
    // Eight bits from bit 1 would end at bit 8, while one byte has bits 0 to 7.
    // `buffer.writestring` also refuses a count larger than its text, here 3 for `ab`, although
    // the buffer itself has room for it.
    ExpectFailures({
        {"buffer.readu8(buffer.create(2), 2)", "buffer access out of bounds"},
        {"buffer.readu32(buffer.create(4), 1)", "buffer access out of bounds"},
        {"buffer.writei8(buffer.create(4), -1, 0)", "buffer access out of bounds"},
        {"buffer.readf64(buffer.create(4), 0)", "buffer access out of bounds"},
        {"buffer.readstring(buffer.create(4), 2, 3)", "buffer access out of bounds"},
        {"buffer.writestring(buffer.create(2), 0, 'abc')", "buffer access out of bounds"},
        {"buffer.copy(buffer.create(2), 0, buffer.create(4))", "buffer access out of bounds"},
        {"buffer.copy(buffer.create(4), 0, buffer.create(4), 2, 3)", "buffer access out of bounds"},
        {"buffer.copy(buffer.create(4), 0, buffer.create(4), 0, -1)", "buffer access out of bounds"},
        {"buffer.fill(buffer.create(2), 3, 0)", "buffer access out of bounds"},
        {"buffer.readbits(buffer.create(1), 1, 8)", "buffer access out of bounds"},
        {"buffer.writebits(buffer.create(1), -1, 1, 1)", "buffer access out of bounds"},
        {"buffer.readbits(buffer.create(8), 0, 33)", "bit count is out of range"},
        {"buffer.writestring(buffer.create(4), 0, 'ab', 3)", "string length overflow"},
        {"buffer.readstring(buffer.create(4), 0, -1)", "bad argument #3 to 'readstring' (size)"},
        {"buffer.create(-1)", "bad argument #1 to 'create' (size)"},
        // NaN is no size and no offset (Luau reads it as -2^31).
        {"buffer.create(0/0)", "bad argument #1 to 'create' (size)"},
        {"buffer.readu8(buffer.create(4), 0/0)", "buffer access out of bounds"},
        {"buffer.writestring(buffer.create(4), 0/0, 'a')", "buffer access out of bounds"},
        {"buffer.copy(buffer.create(4), 0, buffer.create(4), 0/0, 1)", "buffer access out of bounds"},
        {"buffer.create(2^31)", "memory allocation error: block too big"},
        {"buffer.len('x')", "bad argument #1 to 'len' (buffer expected, got string)"},
        {"buffer.readu8(buffer.create(1))", "missing argument #2 to 'readu8'"},
        {"return buffer.create(1).x", "attempt to index buffer with 'x'"},
        {"buffer.create(1)[1] = 2", "attempt to index buffer with number"},
    });
}

// Components are stored as 32-bit floats, so 0.1 comes back as 0.10000000149011612. Two vectors
// with equal components must act as one value in `==`, in `rawequal` and as a table key, even
// though they were created separately.
TEST_F(LuauLibrariesTest, VectorsComputeComponentWiseInSinglePrecision) {
    // Zero and minus zero count as the same component, so both find the same table entry, while a
    // vector with a NaN is unequal even to itself. `//` rounds down, so -7 // 2 gives -4. The sum
    // 321 is 1 + 2 * 10 + 3 * 100, and it also shows that `Y` is read like `y`. The angle from x
    // to y is a quarter turn; with an axis along minus z, against their cross product, it becomes
    // negative.
    ExpectValues({
        {"return tostring(vector.create(1, 2, 3))", "\"1, 2, 3\""},
        {"return vector.create(1, 2).z", "0"},
        {"local v = vector.create(1, 2, 3) return v.x + v.Y * 10 + v.z * 100", "321"},
        {"return vector.create(0.1, 0, 0).x", "0.10000000149011612"},
        {"return tostring(vector.create(1, 2, 3) + vector.one)", "\"2, 3, 4\""},
        {"return tostring(vector.create(1, 2, 3) - vector.one)", "\"0, 1, 2\""},
        {"return tostring(-vector.create(1, 2, 3))", "\"-1, -2, -3\""},
        {"return tostring(vector.create(1, 2, 3) * 2)", "\"2, 4, 6\""},
        {"return tostring(2 * vector.create(1, 2, 3))", "\"2, 4, 6\""},
        {"return tostring(vector.create(1, 2, 3) * vector.create(3, 2, 1))", "\"3, 4, 3\""},
        {"return tostring(vector.create(2, 4, 6) / 2)", "\"1, 2, 3\""},
        {"return tostring(6 / vector.create(1, 2, 3))", "\"6, 3, 2\""},
        {"return tostring(vector.create(7, -7, 8) // 2)", "\"3, -4, 4\""},
        {"return tostring(vector.create(7, 8, 9) // vector.create(2, 3, 4))", "\"3, 2, 2\""},
        {"return vector.create(1, 2, 3) == vector.create(1, 2, 3)", "true"},
        {"return vector.create(1, 2, 3) ~= vector.create(1, 2, 4)", "true"},
        {"return rawequal(vector.create(1, 2, 3), vector.create(1, 2, 3))", "true"},
        {"return vector.create(0, 0, 0) == vector.create(-0, 0, 0)", "true"},
        {"local t = {[vector.create(0, 0, 0)] = 'a'} return t[vector.create(-0, 0, -0)]", "\"a\""},
        {"local v = vector.create(0/0, 0, 0) return {v == v, v ~= v, vector.create(1, 0/0, 0) == v}",
         "[false,true,false]"},
        {"return rawequal(vector.create(-0, 0, 0), vector.zero)", "true"},
        {"return vector.one == 1", "false"},
        {"local t = {} t[vector.create(1, 2, 3)] = 'a' return t[vector.create(1, 2, 3)]", "\"a\""},
        {"return vector.magnitude(vector.create(3, 4, 0))", "5"},
        {"return tostring(vector.normalize(vector.create(3, 4, 0)))", "\"0.6000000238418579, 0.800000011920929, 0\""},
        {"local n = vector.normalize(vector.zero) return n.x ~= n.x", "true"},
        {"return tostring(vector.cross(vector.create(1, 0, 0), vector.create(0, 1, 0)))", "\"0, 0, 1\""},
        {"return vector.dot(vector.create(1, 2, 3), vector.create(4, 5, 6))", "32"},
        {"return vector.angle(vector.create(1, 0, 0), vector.create(0, 1, 0))", "1.5707963267948966"},
        {"return vector.angle(vector.create(1, 0, 0), vector.create(0, 1, 0), vector.create(0, 0, -1))",
         "-1.5707963267948966"},
        {"return tostring(vector.floor(vector.create(1.5, -1.5, 2)))", "\"1, -2, 2\""},
        {"return tostring(vector.ceil(vector.create(1.5, -1.5, 2)))", "\"2, -1, 2\""},
        {"return tostring(vector.abs(vector.create(-1, 2, -3)))", "\"1, 2, 3\""},
        {"return tostring(vector.sign(vector.create(-3, 0, 2)))", "\"-1, 0, 1\""},
        {"return tostring(vector.clamp(vector.create(5, -5, 0), -vector.one, vector.one))", "\"1, -1, 0\""},
        {"return tostring(vector.max(vector.create(1, 5, 2), vector.create(3, 1, 1), vector.create(0, 0, 4)))",
         "\"3, 5, 4\""},
        {"return tostring(vector.min(vector.create(1, 5, 2), vector.create(3, 1, 1)))", "\"1, 1, 1\""},
        {"return tostring(vector.lerp(vector.zero, vector.create(2, 4, 6), 0.5))", "\"1, 2, 3\""},
        {"return tostring(vector.zero) .. ' / ' .. tostring(vector.one)", "\"0, 0, 0 / 1, 1, 1\""},
        {"return type(vector.one) .. ' ' .. typeof(vector.one)", "\"vector vector\""},
        // A vector leaves the engine as a list of its components.
        {"return vector.one", "[1,1,1]"},
        {"return {vector.create(-0.5, 0, 2)}", "[[-0.5,0,2]]"},
        {"return vector.create(1, 0/0, -1/0)", "[1,null,null]"},
        {"return `{vector.create(1, 2, 3)}`", "\"1, 2, 3\""},
    });
}

// Vectors combine with numbers in `*`, `/` and `//`, but not in `+` or `-`, and numeric texts such
// as `'2'` are not converted as Lua would do for numbers.
TEST_F(LuauLibrariesTest, VectorsRefuseWhatLuauRefuses) {
    // The types in a message follow the order of the operands, so `1 - vector.one` names the
    // number first. `vector.create(1, 2)` may leave out z, yet an explicit nil in its place is
    // refused, so the function must tell an absent argument from a nil one. The metatable that
    // `getmetatable` shows has to be read-only, because a script that changed it would change the
    // arithmetic of the other vectors as well.
    ExpectFailures({
        {"return vector.one + 1", "attempt to perform arithmetic (add) on vector and number"},
        {"return 1 - vector.one", "attempt to perform arithmetic (sub) on number and vector"},
        {"return vector.one % vector.one", "attempt to perform arithmetic (mod) on vector and vector"},
        {"return vector.one ^ 2", "attempt to perform arithmetic (pow) on vector and number"},
        {"return vector.one * 'x'", "attempt to perform arithmetic (mul) on vector and string"},
        {"return vector.one * '2'", "attempt to perform arithmetic (mul) on vector and string"},
        {"return '2' / vector.one", "attempt to perform arithmetic (div) on string and vector"},
        {"return vector.one < vector.zero", "attempt to compare vector < vector"},
        {"return vector.one <= 1", "attempt to compare vector <= number"},
        {"return vector.one.w", "attempt to index vector with 'w'"},
        {"vector.one.x = 1", "attempt to index vector with 'x'"},
        {"return #vector.create(1, 2)", "attempt to get length of a vector value"},
        {"return vector.one .. 'x'", "attempt to concatenate vector with string"},
        {"vector.create(1, 2)()", "attempt to call a vector value"},
        {"vector.create(1)", "missing argument #2 to 'create'"},
        {"vector.create(1, 2, nil)", "bad argument #3 to 'create' (number expected, got nil)"},
        {"vector.dot(vector.one, 1)", "bad argument #2 to 'dot' (vector expected, got number)"},
        {"vector.clamp(vector.one, vector.one, vector.zero)",
         "bad argument #3 to 'clamp' (max.x must be greater than or equal to min.x)"},
        {"getmetatable(vector.one).__add = nil", "attempt to modify a readonly table"},
        {"vector.zero = vector.one", "attempt to modify a readonly table"},
    });
}

// These values are a type of their own beside the doubles that scripts otherwise use. The results
// go through `tostring` because a double cannot hold all 64-bit digits, and a rounded result could
// hide a wrong last digit.
TEST_F(LuauLibrariesTest, IntegersAreSixtyFourBitsSignedAndUnsigned) {
    // -7 by 2 gives -3 with rest -1 when cut toward zero, but -4 with rest 1 when rounded down. As
    // unsigned, -1 is 2^64 - 1, so half of it is the largest signed value and its rest by 10 is 5.
    // Shifts of 64 or more push all bits out, and a negative count shifts the other way.
    // `integer.replace(0, 5, 60, 4)` puts 5 at bit 60, giving 5 * 2^60. The smallest value also
    // leaves as digits, although a double could hold that power of two.
    ExpectValues({
        {"return tostring(integer.create(42))", "\"42\""},
        {"return integer.create(1.5)", "null"},
        {"return integer.create(2^63)", "null"},
        {"return tostring(integer.create(-2^63))", "\"-9223372036854775808\""},
        {"return tostring(integer.maxsigned) .. ' ' .. tostring(integer.minsigned)",
         "\"9223372036854775807 -9223372036854775808\""},
        {"return integer.tonumber(integer.create(-7))", "-7"},
        {"return type(integer.create(1)) .. ' ' .. typeof(integer.create(1))", "\"integer integer\""},
        {"return integer.create(3) == integer.create(3)", "true"},
        {"return rawequal(integer.create(3), integer.create(3))", "true"},
        {"return integer.create(3) == 3", "false"},
        {"local t = {} t[integer.create(9)] = 'a' return t[integer.create(9)]", "\"a\""},
        {"return `{integer.create(-5)}`", "\"-5\""},
        // Sums, differences and products wrap around at 64 bits.
        {"return tostring(integer.add(integer.maxsigned, 1))", "\"-9223372036854775808\""},
        {"return tostring(integer.sub(integer.minsigned, 1))", "\"9223372036854775807\""},
        {"return tostring(integer.mul(integer.create(2^62), 4))", "\"0\""},
        {"return tostring(integer.neg(integer.minsigned))", "\"-9223372036854775808\""},
        {"return tostring(integer.mul(integer.fromstring('3037000500'), integer.fromstring('3037000500')))",
         "\"-9223372036709301616\""},
        // Division toward zero with rem; rounded down with idiv and mod; unsigned with udiv and urem.
        {"return tostring(integer.div(-7, 2)) .. ' ' .. tostring(integer.rem(-7, 2))", "\"-3 -1\""},
        {"return tostring(integer.idiv(-7, 2)) .. ' ' .. tostring(integer.mod(-7, 2))", "\"-4 1\""},
        {"return tostring(integer.idiv(7, -2)) .. ' ' .. tostring(integer.mod(7, -2))", "\"-4 -1\""},
        {"return tostring(integer.rem(integer.minsigned, -1)) .. tostring(integer.mod(integer.minsigned, -1))",
         "\"00\""},
        {"return tostring(integer.udiv(-1, 2))", "\"9223372036854775807\""},
        {"return tostring(integer.urem(-1, 10))", "\"5\""},
        {"return tostring(integer.min(5, -2, 3)) .. ' ' .. tostring(integer.max(5, -2, 3))", "\"-2 5\""},
        {"return tostring(integer.clamp(12, 0, 10)) .. ' ' .. tostring(integer.clamp(-3, 0, 10))", "\"10 0\""},
        // Comparisons, signed and unsigned.
        {"return {integer.lt(-1, 0), integer.ult(-1, 0), integer.le(2, 2), integer.ule(0, -1)}",
         "[true,false,true,true]"},
        {"return {integer.gt(-1, 0), integer.ugt(-1, 0), integer.ge(2, 3), integer.uge(-1, -1)}",
         "[false,true,false,true]"},
        // Bits.
        {"return tostring(integer.band(12, 10)) .. tostring(integer.bor(12, 10)) .. tostring(integer.bxor(12, 10))",
         "\"8146\""},
        {"return tostring(integer.band()) .. ' ' .. tostring(integer.bnot(0))", "\"-1 -1\""},
        {"return {integer.btest(12, 3), integer.btest(12, 4)}", "[false,true]"},
        {"return tostring(integer.lshift(1, 63)) .. ' ' .. tostring(integer.lshift(1, 64))",
         "\"-9223372036854775808 0\""},
        {"return tostring(integer.rshift(-1, 60)) .. ' ' .. tostring(integer.rshift(1, -3))", "\"15 8\""},
        {"return tostring(integer.arshift(-16, 2)) .. ' ' .. tostring(integer.arshift(-16, 99))", "\"-4 -1\""},
        {"return tostring(integer.lrotate(integer.minsigned, 1)) .. ' ' .. tostring(integer.rrotate(1, 1))",
         "\"1 -9223372036854775808\""},
        {"return tostring(integer.extract(integer.fromstring('ff00', 16), 8, 4))", "\"15\""},
        {"return tostring(integer.replace(0, 5, 60, 4))", "\"5764607523034234880\""},
        {"return tostring(integer.countlz(1)) .. ' ' .. tostring(integer.countrz(0))", "\"63 64\""},
        {"return tostring(integer.bswap(1))", "\"72057594037927936\""},
        // Text in a base, with a sign and white space around it, read as Luau reads it: base
        // 10 signed (held at the range's ends) or a "0x" constant, other bases unsigned.
        {"return tostring(integer.fromstring(' -9223372036854775808 '))", "\"-9223372036854775808\""},
        {"return tostring(integer.fromstring('zz', 36))", "\"1295\""},
        {"return tostring(integer.fromstring('9223372036854775808'))", "\"9223372036854775807\""},
        {"return tostring(integer.fromstring('ffffffffffffffff', 16))", "\"-1\""},
        {"return tostring(integer.fromstring('0x10')) .. ' ' .. tostring(integer.fromstring(' 0x1F ', 16))",
         "\"16 31\""},
        {"return integer.fromstring('0x')", "null"},
        {"return integer.fromstring('12a')", "null"},
        {"return integer.fromstring('')", "null"},
        {"return integer.fromstring('19', 8)", "null"},
        // An integer leaves the engine as a number when a number holds it exactly, else as its digits.
        {"return integer.create(42)", "42"},
        {"return {integer.create(-2^53), integer.create(2^53)}", "[-9007199254740992,9007199254740992]"},
        {"return integer.add(2^53, 1)", "\"9007199254740993\""},
        {"return integer.minsigned", "\"-9223372036854775808\""},
    });
}

// Arguments at the ends of the range, which an addition or a subtraction would take past it,
// are refused or end the work; none overflows.
TEST_F(LuauLibrariesTest, ArgumentsAtTheEndsOfTheRangeNeverOverflow) {
    // A check written as field + width > 64 would itself overflow with the largest width and could
    // let the call through; comparing the width with 64 minus the field has no such problem. The
    // offsets of 1e19 are outside the 64-bit range, so they have to be refused before they are
    // converted to an integer, which C++ leaves undefined for such values. For `table.insert`, a
    // length of 9223372036854775807 leaves no next position to write to.
    ExpectFailures({
        {"integer.extract(0, 1, integer.maxsigned)", "trying to access non-existent bits"},
        {"integer.replace(0, 1, 63, integer.maxsigned)", "trying to access non-existent bits"},
        {"bit32.extract(1, 1, '9223372036854775807')", "trying to access non-existent bits"},
        {"bit32.replace(1, 1, 31, '9223372036854775807')", "trying to access non-existent bits"},
        {"local b = buffer.create(4) buffer.copy(b, 0, b, -1e19)", "buffer access out of bounds"},
        {"local b = buffer.create(4) buffer.copy(b, 0, b, 1e19)", "buffer access out of bounds"},
        {"buffer.fill(buffer.create(4), -1e19, 0)", "buffer access out of bounds"},
        {"table.insert(setmetatable({}, {__len = function() return '9223372036854775807' end}), 1)",
         "bad argument #1 to 'insert' (table is too long to insert into)"},
        {"table.insert(setmetatable({}, {__len = function() return '9223372036854775807' end}), 1, 1)",
         "bad argument #1 to 'insert' (table is too long to insert into)"},
    });
    // The same limits seen from the permitted side: four bits from bit 60 end exactly at 64, and
    // four from bit 28 exactly at 32. A fill that starts at the buffer's size covers nothing and
    // changes nothing. Removing from the table that claims the largest length finds nil at that
    // place and returns it without an error.
    ExpectValues({
        {"return tostring(integer.extract(-1, 60, 4))", "\"15\""},
        {"return bit32.extract(-1, 28, 4)", "15"},
        {"local b = buffer.fromstring('abcd') buffer.copy(b, 0, b, 2) return buffer.tostring(b)", "\"cdcd\""},
        {"local b = buffer.create(4) buffer.fill(b, 4, 1) return buffer.tostring(b)", "\"\\u0000\\u0000\\u0000\\u0000\""},
        {"return table.remove(setmetatable({}, {__len = function() return '9223372036854775807' end}))", "null"},
    });
}

// Arithmetic goes through the functions of `integer`; the operators `+`, unary minus and `<` are
// refused even between two integers.
TEST_F(LuauLibrariesTest, IntegersRefuseWhatLuauRefuses) {
    // Whole numbers are accepted as arguments, but 1.5 and the text `'1'` are not. The smallest
    // value divided by -1 would be 2^63, which does not fit, so `idiv` raises an overflow; `rem`
    // and `mod` of the same pair give 0 in the test above. Since C++ leaves both `/` and `%`
    // undefined for that pair, each needs its own branch before the division. A command setting
    // does not take an integer value either, and its message names the type.
    ExpectFailures({
        {"integer.div(1, 0)", "division by zero"},
        {"integer.mod(1, 0)", "division by zero"},
        {"integer.urem(1, 0)", "division by zero"},
        {"integer.idiv(integer.minsigned, -1)", "integer overflow"},
        {"integer.fromstring('1', 37)", "bad argument #2 to 'fromstring' (base out of range)"},
        {"integer.add(1.5, 1)", "bad argument #1 to 'add' (integer expected, got number)"},
        {"integer.add(1, '1')", "bad argument #2 to 'add' (integer expected, got string)"},
        {"integer.neg()", "missing argument #1 to 'neg'"},
        {"integer.clamp(1, 5, 0)", "bad argument #3 to 'clamp' (max must be greater than or equal to min)"},
        {"integer.extract(1, -1)", "bad argument #2 to 'extract' (field cannot be negative)"},
        {"integer.extract(1, 0, 0)", "bad argument #3 to 'extract' (width must be positive)"},
        {"integer.replace(1, 1, 60, 8)", "trying to access non-existent bits"},
        {"return integer.create(1) + integer.create(1)", "attempt to perform arithmetic (add) on integer and integer"},
        {"return -integer.create(1)", "attempt to perform arithmetic (unm) on integer"},
        {"return integer.create(1) < integer.create(2)", "attempt to compare integer < integer"},
        {"return integer.create(1).x", "attempt to index integer with 'x'"},
        {"integer.maxsigned = 1", "attempt to modify a readonly table"},
        {"qz.game.start({level = integer.create(3)})",
         "game.start: setting `level` should be a number, a boolean or a string, not an integer"},
        {"getmetatable(integer.create(1)).__add = nil", "attempt to modify a readonly table"},
    });
}

// Freezing acts on the table itself and returns it, and the reading functions must not notice a
// difference. That covers raw access, the length, the walks, `unpack`, `table.concat` and the
// table's own metamethods.
TEST_F(LuauLibrariesTest, FrozenTablesKeepTheirIdentityEntriesAndMetatable) {
    // `getmetatable` gives nil for a frozen table that had no metatable, and for `math`, so
    // however freezing is done, nothing of it may show there. A clone is the way back to a
    // writable table: it keeps the entries and the metatable but not the frozen state, so the copy
    // of `{1, 2}` takes a 5 and sums to 7. The last row walks `math`, which a script finds frozen
    // from the start.
    ExpectValues({
        {"local t = table.freeze({1, 2, x = 3}) return t.x + t[2] + #t", "7"},
        {"local t = {a = 1} return rawequal(table.freeze(t), t) and t.a", "1"},
        {"return table.isfrozen(table.freeze({}))", "true"},
        {"return table.isfrozen({})", "false"},
        {"return table.isfrozen(math)", "true"},
        {"local n = 0 for _, v in table.freeze({a = 1, b = 2, c = 3}) do n += v end return n", "6"},
        {"local n = 0 for _, v in pairs(table.freeze({a = 1, b = 2})) do n += v end return n", "3"},
        {"local n = 0 for i, v in ipairs(table.freeze({4, 5})) do n += i * v end return n", "14"},
        {"return next(table.freeze({a = 1}))", "1"},
        {"return rawget(table.freeze({a = 1}), 'a')", "1"},
        {"return rawlen(table.freeze({1, 2, 3}))", "3"},
        {"return table.find(table.freeze({4, 5, 6}), 6)", "3"},
        {"return table.concat(table.freeze({1, 2, 3}), ',')", "\"1,2,3\""},
        {"return select('#', unpack(table.freeze({1, 2, 3})))", "3"},
        {"return table.maxn(table.freeze({1, 2, [10] = 3}))", "10"},
        {"return table.freeze({1, 2})", "[1,2]"},
        {"return table.freeze({x = 1})", "{\"x\":1}"},
        {"local t = table.freeze(setmetatable({}, {__index = function(_, k) return k .. '!' end})) return t.hi",
         "\"hi!\""},
        {"local t = table.freeze(setmetatable({a = 1}, {__index = {b = 2}})) return t.a + t.b", "3"},
        {"local mt = {} return getmetatable(table.freeze(setmetatable({}, mt))) == mt", "true"},
        {"return getmetatable(table.freeze({}))", "null"},
        {"return getmetatable(math)", "null"},
        {"local t = table.freeze(setmetatable({}, {__call = function() return 9 end})) return t()", "9"},
        {"return tostring(table.freeze(setmetatable({}, {__tostring = function() return 'T' end})))", "\"T\""},
        {"local c = table.clone(table.freeze({1, 2})) c[1] = 5 return c[1] + c[2]", "7"},
        {"return table.isfrozen(table.clone(table.freeze({})))", "false"},
        {"local mt = {} return getmetatable(table.clone(table.freeze(setmetatable({}, mt)))) == mt", "true"},
        {"return table.clone(math).pi == math.pi", "true"},
        {"local n = 0 for _ in math do n += 1 end return n > 20", "true"},
    });
    // Commands read their settings from a frozen table as from an ordinary one.
    ASSERT_TRUE(Run("qz.game.start(table.freeze({level = 3}))").ok);
    // The fixture's list of starts must hold this one start and its level, which shows that the
    // command ran once and got the value.
    EXPECT_EQ(starts, std::vector<std::string>{"3"});
}

// Luau's class pattern freezes the class table and sets it as its objects' metatable; every
// metamethod in it works, and getmetatable shows the frozen table itself.
TEST_F(LuauLibrariesTest, FrozenTablesWorkAsMetatables) {
    // Lua looks up metamethods by raw access to the metatable, so the frozen table must still
    // offer them there. The objects themselves stay writable: `o.x = 4` goes through the class's
    // `__newindex`, which stores 40. In the last row the object finds nothing in Derived, whose
    // own metatable leads on to Base, so the lookup passes through a frozen table on its way to
    // `name`.
    ExpectValues({
        {"local C = {} C.__index = C function C.hi() return 'hi' end table.freeze(C) "
         "return setmetatable({}, C).hi()",
         "\"hi\""},
        {"local C = table.freeze({__index = function(_, k) return k .. '?' end}) return setmetatable({}, C).x",
         "\"x?\""},
        {"local C = table.freeze({__eq = function() return true end}) return setmetatable({}, C) == setmetatable({}, C)",
         "true"},
        {"local C = table.freeze({__tostring = function() return 'C' end}) return tostring(setmetatable({}, C))",
         "\"C\""},
        {"local C = table.freeze({__call = function(_, x) return x * 2 end}) return setmetatable({}, C)(21)", "42"},
        {"local C = table.freeze({__add = function(a, b) return 7 end}) return setmetatable({}, C) + 1", "7"},
        {"local C = table.freeze({__len = function() return 5 end}) return #setmetatable({}, C)", "5"},
        {"local C = table.freeze({__newindex = function(t, k, v) rawset(t, k, v * 10) end}) "
         "local o = setmetatable({}, C) o.x = 4 return o.x",
         "40"},
        {"local C = table.freeze({}) return getmetatable(setmetatable({}, C)) == C", "true"},
        {"local C = table.freeze({}) local o = setmetatable({}, C) return table.isfrozen(getmetatable(o))", "true"},
        {"local C = table.freeze({__index = {a = 1}}) return table.clone(setmetatable({}, C)).a", "1"},
        {"local Base = {} Base.__index = Base function Base.name() return 'base' end "
         "local Derived = setmetatable({}, Base) Derived.__index = Derived table.freeze(Derived) "
         "return setmetatable({}, Derived).name()",
         "\"base\""},
    });
    // Since `getmetatable` returns the frozen table itself, it must not open a way to change it,
    // by assignment or by `rawset`.
    ExpectFailures({
        {"local C = table.freeze({__index = {}}) getmetatable(setmetatable({}, C)).x = 1",
         "attempt to modify a readonly table"},
        {"local C = table.freeze({}) rawset(getmetatable(setmetatable({}, C)), 'x', 1)",
         "attempt to modify a readonly table"},
    });
}

TEST_F(LuauLibrariesTest, FrozenTablesRefuseEveryWrite) {
    // One text serves for each way of writing, so a script sees the same message whether it
    // assigns, calls `rawset` or uses a table function.
    constexpr char kReadOnly[] = "attempt to modify a readonly table";
    // Functions that write without going through `__newindex`, `rawset` above all, have to check
    // for themselves whether the table is frozen. In the `table.move` row just the target is
    // frozen, as that is the table written to. Freezing is refused for a table that is already
    // frozen, which includes `math`, and for one whose metatable is protected by `__metatable`.
    ExpectFailures({
        {"table.freeze({}).x = 1", kReadOnly},
        {"local t = table.freeze({1}) t[1] = 2", kReadOnly},
        {"rawset(table.freeze({}), 'x', 1)", kReadOnly},
        {"table.insert(table.freeze({}), 1)", kReadOnly},
        {"table.remove(table.freeze({1}))", kReadOnly},
        {"table.sort(table.freeze({2, 1}))", kReadOnly},
        {"table.clear(table.freeze({1}))", kReadOnly},
        {"table.move({1}, 1, 1, 1, table.freeze({}))", kReadOnly},
        {"setmetatable(table.freeze({}), {})", kReadOnly},
        {"table.freeze(table.freeze({}))", "bad argument #1 to 'freeze' (table is already frozen)"},
        {"table.freeze(math)", "bad argument #1 to 'freeze' (table is already frozen)"},
        {"table.freeze(setmetatable({}, {__metatable = 'x'}))",
         "bad argument #1 to 'freeze' (table has a protected metatable)"},
        {"table.freeze(1)", "bad argument #1 to 'freeze' (table expected, got number)"},
    });
}

TEST_F(LuauLibrariesTest, ProxiesAndTheOldTableFunctionsWork) {
    // `newproxy` gives its value a metatable when called with true; with false or nothing there is
    // none. A `__type` in that metatable changes what `typeof` says, while `type` still answers
    // `userdata`. The walk with `foreachi` adds 1 * 4, 2 * 5 and 3 * 6 to get 32, and the next row
    // shows that a result other than nil ends the walk and becomes the result of the call, here
    // the index 2.
    ExpectValues({
        {"return type(newproxy())", "\"userdata\""},
        {"return getmetatable(newproxy())", "null"},
        {"return getmetatable(newproxy(false))", "null"},
        {"local p = newproxy(true) getmetatable(p).__index = function() return 5 end return p.anything", "5"},
        {"local p = newproxy(true) getmetatable(p).__type = 'Thing' return typeof(p) .. ' ' .. type(p)",
         "\"Thing userdata\""},
        {"return gcinfo() > 0", "true"},
        {"return table.getn({1, 2, 3})", "3"},
        {"return table.getn(table.freeze({1, 2}))", "2"},
        {"local s = 0 table.foreachi({4, 5, 6}, function(i, v) s += i * v end) return s", "32"},
        {"return table.foreachi({4, 5, 6}, function(i, v) if v == 5 then return i end end)", "2"},
        {"local n = 0 table.foreach({a = 1, b = 2}, function(k, v) n += v end) return n", "3"},
        {"return table.foreach({a = 1}, function(k) return k end)", "\"a\""},
        {"return table.foreach(table.freeze({a = 1}), function(k, v) return v end)", "1"},
    });
    // Wrong argument types are named by position, and the message carries the function's short
    // name, without the `table.` in front.
    ExpectFailures({
        {"newproxy(1)", "bad argument #1 to 'newproxy' (nil or boolean expected, got number)"},
        {"table.foreach({}, 1)", "bad argument #2 to 'foreach' (function expected, got number)"},
        {"table.foreachi(1, print)", "bad argument #1 to 'foreachi' (table expected, got number)"},
        {"table.getn('x')", "bad argument #1 to 'getn' (table expected, got string)"},
    });
}

// The noise values are compared digit for digit, because scripts that build something from noise
// depend on the same input giving the same number.
TEST_F(LuauLibrariesTest, MathHasLuausNoiseTestsAndConstants) {
    // Noise is 0 where all coordinates are whole numbers, so the three calls of the first row add
    // up to 0; coordinates left out count as 0. One fractional coordinate is enough for another
    // value, as with (1.158, 6). The loop takes 2,000 points and checks that they stay between -1
    // and 1 but also spread by more than 0.5, so a function that returned a constant would fail.
    // The last row is 3 from `lerp` plus 50 from `map`.
    ExpectValues({
        {"return math.noise(0, 0, 0) + math.noise(1) + math.noise(3, -7, 12)", "0"},
        {"return tostring(math.noise(1.158, 5.723))", "\"0.4839753210544586\""},
        {"return tostring(math.noise(1.158, 6))", "\"0.15315161645412445\""},
        {"return math.noise(0.25)", "0.146484375"},
        {"return math.noise('0.25', nil, 0)", "0.146484375"},
        {"local lo, hi = 0, 0 for i = 1, 2000 do local n = math.noise(i * 0.37, i * 0.11, i * 0.07) "
         "lo = math.min(lo, n) hi = math.max(hi, n) end return lo >= -1 and hi <= 1 and hi - lo > 0.5",
         "true"},
        {"return math.isnan(0 / 0) and not math.isnan(1)", "true"},
        {"return math.isinf(-1 / 0) and not math.isinf(0 / 0)", "true"},
        {"return math.isfinite(1) and not math.isfinite(1 / 0) and not math.isfinite(0 / 0)", "true"},
        {"return math.nan ~= math.nan", "true"},
        {"return tostring(math.e)", "\"2.718281828459045\""},
        {"return tostring(math.phi)", "\"1.618033988749895\""},
        {"return tostring(math.sqrt2)", "\"1.4142135623730951\""},
        {"return math.tau == 2 * math.pi", "true"},
        {"return math.lerp(2, 4, 0.5) + math.map(5, 0, 10, 0, 100)", "53"},
    });
    // A numeric text is accepted above, as `'0.25'` is, so `'x'` is refused because it cannot be
    // read as a number.
    ExpectFailures({
        {"math.noise()", "missing argument #1 to 'noise'"},
        {"math.noise(1, 'x')", "bad argument #2 to 'noise' (number expected, got string)"},
        {"math.isnan('x')", "bad argument #1 to 'isnan' (number expected, got string)"},
    });
}

TEST_F(LuauLibrariesTest, TheLibrariesReachPluginsAndChecks) {
    // The plugin runs in an environment of its own, so this shows that the libraries are also
    // visible there and not just to scripts started through Run.
    const int environment = engine.NewEnvironment();
    const RunResult plugin = engine.RunPluginMain(
        environment, "return buffer.len(buffer.create(3)) + vector.one.x + #table.freeze({1}) + math.noise(0)",
        "libs/main.luau", "plugin:libs", kPluginMainSeconds);
    ASSERT_TRUE(plugin.ok) << plugin.message;
    // The sum is 3 for the buffer's length, 1 for the vector's x, 1 for the frozen list's length
    // and 0 for the noise at 0. A missing library would raise an error instead.
    EXPECT_EQ(plugin.value.AsNumber(), 5);
    // The test asked for the environment, so it also gives the reference back once the plugin has
    // run.
    engine.ReleaseRef(environment);

    // These are the engine's lists of names by library, the kind of table that script checks look
    // names up in; a function absent here could work in a script and still be reported as unknown.
    const auto tables = engine.GlobalTables();
    // The first pair states its type so that the bare braces after it can take the same one.
    for (const auto& [library, name] : {std::pair{"buffer", "readbits"}, {"vector", "angle"}, {"table", "freeze"},
                                        {"table", "foreachi"}, {"math", "noise"}, {"integer", "bswap"}}) {
        // Finding the library comes first, because `at` throws for a key that does not exist and
        // the test would then end without naming the library.
        ASSERT_TRUE(tables.count(library)) << library;
        // A binary search works on sorted names alone, so this line also relies on the engine
        // keeping each list in order; an unsorted list could fail here even with the name in it.
        EXPECT_TRUE(std::binary_search(tables.at(library).begin(), tables.at(library).end(), name)) << name;
    }
    // `newproxy` belongs to no library, so it is looked up among the names that stand on their
    // own.
    EXPECT_TRUE(std::binary_search(tables.at("").begin(), tables.at("").end(), "newproxy"));
}

}  // namespace
}  // namespace vesk::script::testing
