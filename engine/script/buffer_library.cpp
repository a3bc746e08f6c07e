// Luau's buffer library: a buffer is a fixed-size block of bytes, zeroed when made, read and
// written at byte offsets from 0 in little-endian order. It is a full userdata, so its bytes
// come through the machine's allocator and count against the memory cap; long copies and
// fills count against the time limit.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <lua.hpp>

#include "engine/script/library_extras.h"
#include "engine/script/luau_libraries.h"
#include "engine/script/machine_limits.h"

namespace vesk::script {
namespace {

static_assert(std::endian::native == std::endian::little, "buffers store their numbers in the machine's order");

// The largest buffer Luau makes: 1 GiB.
constexpr lua_Integer kMaxBufferSize = lua_Integer(1) << 30;
constexpr char kOutOfBounds[] = "buffer access out of bounds";

struct Block {
    unsigned char* data;
    lua_Integer size;
};

Block CheckBuffer(lua_State* L, int arg) {
    auto* data = static_cast<unsigned char*>(luaL_checkudata(L, arg, kBufferType));
    return {data, lua_Integer(lua_rawlen(L, arg))};
}

// Raises the bounds error unless count bytes from offset lie inside a block of the size.
void CheckRange(lua_State* L, lua_Integer offset, lua_Integer count, lua_Integer size) {
    if (offset < 0 || count < 0 || count > size || offset > size - count) luaL_error(L, kOutOfBounds);
}

// Counts a copy or fill of that many bytes against the time limit.
void CountBytes(lua_State* L, lua_Integer bytes) { WorkMeter::CountBytes(L, std::size_t(std::max<lua_Integer>(bytes, 0))); }

unsigned char* PushNewBuffer(lua_State* L, lua_Integer size) {
    if (size > kMaxBufferSize) luaL_error(L, "memory allocation error: block too big");
    auto* data = static_cast<unsigned char*>(lua_newuserdatauv(L, std::size_t(size), 0));
    luaL_setmetatable(L, kBufferType);
    return data;
}

int Create(lua_State* L) {
    const lua_Integer size = CheckWhole(L, 1);
    luaL_argcheck(L, size >= 0, 1, "size");
    std::memset(PushNewBuffer(L, size), 0, std::size_t(size));
    CountBytes(L, size);
    return 1;
}

int FromString(lua_State* L) {
    std::size_t size = 0;
    const char* text = CheckText(L, 1, &size);
    std::memcpy(PushNewBuffer(L, lua_Integer(size)), text, size);
    CountBytes(L, lua_Integer(size));
    return 1;
}

int ToString(lua_State* L) {
    const Block block = CheckBuffer(L, 1);
    lua_pushlstring(L, reinterpret_cast<const char*>(block.data), std::size_t(block.size));
    CountBytes(L, block.size);
    return 1;
}

int Length(lua_State* L) {
    lua_pushnumber(L, double(CheckBuffer(L, 1).size));
    return 1;
}

template <typename T>
int Read(lua_State* L) {
    const Block block = CheckBuffer(L, 1);
    const lua_Integer offset = CheckWhole(L, 2);
    CheckRange(L, offset, sizeof(T), block.size);
    T value;
    std::memcpy(&value, block.data + offset, sizeof(T));
    lua_pushnumber(L, double(value));
    return 1;
}

// Whole numbers are written modulo 2^32 and then cut to the width, as Luau writes them;
// floating-point numbers are rounded to the width.
template <typename T>
int Write(lua_State* L) {
    const Block block = CheckBuffer(L, 1);
    const lua_Integer offset = CheckWhole(L, 2);
    T value;
    if constexpr (std::is_floating_point_v<T>) {
        value = T(luaL_checknumber(L, 3));
    } else {
        value = T(CheckUnsigned32(L, 3));
    }
    CheckRange(L, offset, sizeof(T), block.size);
    std::memcpy(block.data + offset, &value, sizeof(T));
    return 0;
}

int ReadString(lua_State* L) {
    const Block block = CheckBuffer(L, 1);
    const lua_Integer offset = CheckWhole(L, 2);
    const lua_Integer count = CheckWhole(L, 3);
    luaL_argcheck(L, count >= 0, 3, "size");
    CheckRange(L, offset, count, block.size);
    lua_pushlstring(L, reinterpret_cast<const char*>(block.data + offset), std::size_t(count));
    CountBytes(L, count);
    return 1;
}

int WriteString(lua_State* L) {
    const Block block = CheckBuffer(L, 1);
    const lua_Integer offset = CheckWhole(L, 2);
    std::size_t size = 0;
    const char* text = CheckText(L, 3, &size);
    const lua_Integer count = OptWhole(L, 4, lua_Integer(size));
    luaL_argcheck(L, count >= 0, 4, "count");
    if (count > lua_Integer(size)) return luaL_error(L, "string length overflow");
    CheckRange(L, offset, count, block.size);
    std::memcpy(block.data + offset, text, std::size_t(count));
    CountBytes(L, count);
    return 0;
}

// buffer.copy(target, targetOffset, source, sourceOffset = 0, count = rest of source); the
// two ranges may overlap.
int Copy(lua_State* L) {
    const Block target = CheckBuffer(L, 1);
    const lua_Integer targetOffset = CheckWhole(L, 2);
    const Block source = CheckBuffer(L, 3);
    const lua_Integer sourceOffset = OptWhole(L, 4, 0);
    // The rest of the source is counted from an offset inside it; any other offset is refused
    // before the subtraction, which it could take past the range.
    CheckRange(L, sourceOffset, 0, source.size);
    const lua_Integer count = OptWhole(L, 5, source.size - sourceOffset);
    CheckRange(L, sourceOffset, count, source.size);
    CheckRange(L, targetOffset, count, target.size);
    std::memmove(target.data + targetOffset, source.data + sourceOffset, std::size_t(count));
    CountBytes(L, count);
    return 0;
}

// buffer.fill(b, offset, value, count = rest of b): value's low byte.
int Fill(lua_State* L) {
    const Block block = CheckBuffer(L, 1);
    const lua_Integer offset = CheckWhole(L, 2);
    const int value = int(CheckUnsigned32(L, 3) & 0xff);
    CheckRange(L, offset, 0, block.size);
    const lua_Integer count = OptWhole(L, 4, block.size - offset);
    CheckRange(L, offset, count, block.size);
    std::memset(block.data + offset, value, std::size_t(count));
    CountBytes(L, count);
    return 0;
}

// Bits are numbered from the lowest bit of byte 0 upwards; a field of up to 32 bits spans at
// most five bytes, gathered into one little-endian word.
struct BitField {
    unsigned char* first;
    int shift;
    int bytes;
    std::uint64_t mask;
};

BitField CheckBitField(lua_State* L, const Block& block) {
    const lua_Integer bitOffset = CheckWhole(L, 2);
    const lua_Integer bitCount = CheckWhole(L, 3);
    if (bitCount < 0 || bitCount > 32) luaL_error(L, "bit count is out of range");
    if (bitOffset < 0 || bitOffset > block.size * 8 - bitCount) luaL_error(L, kOutOfBounds);
    const int shift = int(bitOffset & 7);
    return {block.data + (bitOffset >> 3), shift, int((shift + bitCount + 7) / 8),
            ((std::uint64_t(1) << bitCount) - 1) << shift};
}

std::uint64_t Gather(const BitField& field) {
    std::uint64_t word = 0;
    for (int i = 0; i < field.bytes; ++i) word |= std::uint64_t(field.first[i]) << (8 * i);
    return word;
}

int ReadBits(lua_State* L) {
    const Block block = CheckBuffer(L, 1);
    const BitField field = CheckBitField(L, block);
    lua_pushnumber(L, double((Gather(field) & field.mask) >> field.shift));
    return 1;
}

int WriteBits(lua_State* L) {
    const Block block = CheckBuffer(L, 1);
    const BitField field = CheckBitField(L, block);
    const std::uint64_t value = CheckUnsigned32(L, 4);
    const std::uint64_t word = (Gather(field) & ~field.mask) | ((value << field.shift) & field.mask);
    for (int i = 0; i < field.bytes; ++i) field.first[i] = static_cast<unsigned char>(word >> (8 * i));
    return 0;
}

const luaL_Reg kBuffer[] = {
    {"create", Create},
    {"fromstring", FromString},
    {"tostring", ToString},
    {"len", Length},
    {"readi8", Read<std::int8_t>},
    {"readu8", Read<std::uint8_t>},
    {"readi16", Read<std::int16_t>},
    {"readu16", Read<std::uint16_t>},
    {"readi32", Read<std::int32_t>},
    {"readu32", Read<std::uint32_t>},
    {"readf32", Read<float>},
    {"readf64", Read<double>},
    {"writei8", Write<std::int8_t>},
    {"writeu8", Write<std::uint8_t>},
    {"writei16", Write<std::int16_t>},
    {"writeu16", Write<std::uint16_t>},
    {"writei32", Write<std::int32_t>},
    {"writeu32", Write<std::uint32_t>},
    {"writef32", Write<float>},
    {"writef64", Write<double>},
    {"readstring", ReadString},
    {"writestring", WriteString},
    {"copy", Copy},
    {"fill", Fill},
    {"readbits", ReadBits},
    {"writebits", WriteBits},
    {nullptr, nullptr},
};

}  // namespace

void OpenBufferLibrary(lua_State* L) {
    // The metatable names the type in messages ("buffer expected, got number") and in
    // tostring ("buffer: 0x..."); scripts can't reach it.
    luaL_newmetatable(L, kBufferType);
    const luaL_Reg metamethods[] = {{"__index", RefuseIndex}, {"__newindex", RefuseIndex}, {nullptr, nullptr}};
    luaL_setfuncs(L, metamethods, 0);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
    luaL_newlib(L, kBuffer);
    lua_setglobal(L, kBufferType);
}

}  // namespace vesk::script
