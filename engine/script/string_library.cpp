// The string functions that take text or may work long, written here instead of taken from
// the machine's own library: numbers given as text read as the dialect prints them ("4",
// not "4.0"), whole-number arguments are truncated as the dialect does, and every loop
// that may run long counts its steps, so the running code's time limit reaches into it.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <lua.hpp>

#include "engine/script/library_extras.h"
#include "engine/script/machine_limits.h"
#include "engine/script/pattern_match.h"

namespace vesk::script {
namespace {

// A start position counted from 1, or from the end when negative; at least 1.
lua_Integer StartPosition(lua_Integer position, std::size_t size) {
    if (position > 0) return position;
    if (position == 0) return 1;
    if (position < -lua_Integer(size)) return 1;
    return lua_Integer(size) + position + 1;
}

// An end position, clipped to the text.
lua_Integer EndPosition(lua_State* L, int arg, lua_Integer fallback, std::size_t size) {
    const lua_Integer position = OptWhole(L, arg, fallback);
    if (position > lua_Integer(size)) return lua_Integer(size);
    if (position >= 0) return position;
    if (position < -lua_Integer(size)) return 0;
    return lua_Integer(size) + position + 1;
}

int StringLength(lua_State* L) {
    std::size_t size = 0;
    CheckText(L, 1, &size);
    lua_pushnumber(L, double(size));
    return 1;
}

int StringSub(lua_State* L) {
    std::size_t size = 0;
    const char* text = CheckText(L, 1, &size);
    const lua_Integer start = StartPosition(CheckWhole(L, 2), size);
    const lua_Integer end = EndPosition(L, 3, -1, size);
    if (start <= end) {
        WorkMeter::CountBytes(L, std::size_t(end - start + 1));
        lua_pushlstring(L, text + start - 1, std::size_t(end - start + 1));
    } else {
        lua_pushliteral(L, "");
    }
    return 1;
}

int StringByte(lua_State* L) {
    std::size_t size = 0;
    const char* text = CheckText(L, 1, &size);
    // The end defaults to the start as given, so a start before the text gives nothing.
    const lua_Integer given = OptWhole(L, 2, 1);
    const lua_Integer start = StartPosition(given, size);
    const lua_Integer end = EndPosition(L, 3, given, size);
    if (start > end) return 0;
    if (end - start >= INT_MAX) return luaL_error(L, "string slice too long");
    const int count = int(end - start + 1);
    luaL_checkstack(L, count, "string slice too long");
    WorkMeter::CountBytes(L, std::size_t(count) * 64);  // a step for each value handed back
    for (int i = 0; i < count; ++i) lua_pushnumber(L, static_cast<unsigned char>(text[start + i - 1]));
    return count;
}

// Long copies ask the clock once per this many bytes.
constexpr std::size_t kCopyPiece = 1 << 20;

// Maps every byte of argument 1 through the function into a new text.
int MapBytes(lua_State* L, int (*map)(int)) {
    std::size_t size = 0;
    const char* text = CheckText(L, 1, &size);
    WorkMeter meter(L);
    luaL_Buffer buffer;
    char* out = luaL_buffinitsize(L, &buffer, size);
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = char(map(static_cast<unsigned char>(text[i])));
        if ((i & (kCopyPiece - 1)) == kCopyPiece - 1) meter.Check();
    }
    luaL_pushresultsize(&buffer, size);
    return 1;
}
int StringLower(lua_State* L) { return MapBytes(L, [](int c) { return std::tolower(c); }); }
int StringUpper(lua_State* L) { return MapBytes(L, [](int c) { return std::toupper(c); }); }

int StringReverse(lua_State* L) {
    std::size_t size = 0;
    const char* text = CheckText(L, 1, &size);
    WorkMeter meter(L);
    luaL_Buffer buffer;
    char* out = luaL_buffinitsize(L, &buffer, size);
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = text[size - 1 - i];
        if ((i & (kCopyPiece - 1)) == kCopyPiece - 1) meter.Check();
    }
    luaL_pushresultsize(&buffer, size);
    return 1;
}

int StringRep(lua_State* L) {
    std::size_t size = 0, separatorSize = 0;
    const char* text = CheckText(L, 1, &size);
    const lua_Integer count = CheckWhole(L, 2);
    const char* separator = OptText(L, 3, "", &separatorSize);
    // Nothing to repeat gives the empty text at once, however many times it is asked for.
    if (count <= 0 || size + separatorSize == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    constexpr std::size_t kMaxSize = std::size_t(INT_MAX) < (SIZE_MAX / 2) ? (SIZE_MAX / 2) : std::size_t(INT_MAX);
    if (size + separatorSize < size || size + separatorSize > kMaxSize / std::size_t(count)) {
        return luaL_error(L, "resulting string too large");
    }
    const std::size_t total = std::size_t(count) * size + std::size_t(count - 1) * separatorSize;
    WorkMeter meter(L);
    luaL_Buffer buffer;
    char* out = luaL_buffinitsize(L, &buffer, total);  // the memory cap refuses a text too large
    std::size_t copied = 0, sinceCheck = 0;
    for (lua_Integer i = 0; i < count; ++i) {
        std::memcpy(out + copied, text, size);
        copied += size;
        if (i + 1 < count && separatorSize > 0) {
            std::memcpy(out + copied, separator, separatorSize);
            copied += separatorSize;
        }
        sinceCheck += size + separatorSize;
        if (sinceCheck >= kCopyPiece) {
            sinceCheck = 0;
            meter.Check();
        } else {
            meter.Step();
        }
    }
    luaL_pushresultsize(&buffer, total);
    return 1;
}

// Plain search, counting the bytes compared.
const char* FindPlain(WorkMeter& meter, const char* text, std::size_t size, const char* part, std::size_t partSize) {
    if (partSize == 0) return text;
    if (partSize > size) return nullptr;
    const char* last = text + (size - partSize);
    for (const char* at = text; at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, part[0], std::size_t(last - at) + 1));
        if (at == nullptr) return nullptr;
        meter.Step(std::uint32_t(1 + partSize / 64));
        if (std::memcmp(at + 1, part + 1, partSize - 1) == 0) return at;
    }
    return nullptr;
}

int FindOrMatch(lua_State* L, bool find) {
    std::size_t size = 0, patternSize = 0;
    const char* text = CheckText(L, 1, &size);
    const char* pattern = CheckText(L, 2, &patternSize);
    const lua_Integer init = StartPosition(OptWhole(L, 3, 1), size) - 1;
    if (init > lua_Integer(size)) {
        lua_pushnil(L);
        return 1;
    }
    WorkMeter meter(L);
    if (find && (lua_toboolean(L, 4) || IsPlainPattern(pattern, patternSize))) {
        const char* at = FindPlain(meter, text + init, size - std::size_t(init), pattern, patternSize);
        if (at == nullptr) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushnumber(L, double(at - text) + 1);
        lua_pushnumber(L, double(at - text) + double(patternSize));
        return 2;
    }
    const bool anchored = patternSize > 0 && *pattern == '^';
    if (anchored) {
        ++pattern;
        --patternSize;
    }
    MatchState ms;
    PrepareMatch(ms, L, meter, text, size, pattern, patternSize);
    const char* start = text + init;
    do {
        ResetMatch(ms);
        if (const char* end = Match(ms, start, pattern)) {
            if (!find) return PushCaptures(ms, start, end);
            lua_pushnumber(L, double(start - text) + 1);
            lua_pushnumber(L, double(end - text));
            return PushCaptures(ms, nullptr, nullptr) + 2;
        }
    } while (start++ < ms.sourceEnd && !anchored);
    lua_pushnil(L);
    return 1;
}

int StringFind(lua_State* L) { return FindOrMatch(L, true); }
int StringMatch(lua_State* L) { return FindOrMatch(L, false); }

// What a gmatch iterator keeps between calls; the text and pattern stay alive as upvalues.
struct GmatchState {
    const char* position;
    const char* lastMatch;
    MatchState ms;
};

int GmatchNext(lua_State* L) {
    auto* state = static_cast<GmatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    const char* pattern = lua_tostring(L, lua_upvalueindex(2));
    WorkMeter meter(L);
    state->ms.L = L;
    state->ms.meter = &meter;
    for (const char* start = state->position; start <= state->ms.sourceEnd; ++start) {
        ResetMatch(state->ms);
        const char* end = Match(state->ms, start, pattern);
        if (end != nullptr && end != state->lastMatch) {
            state->position = state->lastMatch = end;
            return PushCaptures(state->ms, start, end);
        }
    }
    return 0;
}

int StringGmatch(lua_State* L) {
    std::size_t size = 0, patternSize = 0;
    const char* text = CheckText(L, 1, &size);
    const char* pattern = CheckText(L, 2, &patternSize);
    lua_Integer init = StartPosition(OptWhole(L, 3, 1), size) - 1;
    if (init > lua_Integer(size)) init = lua_Integer(size) + 1;  // starts past the end: no matches
    lua_settop(L, 2);
    auto* state = static_cast<GmatchState*>(lua_newuserdatauv(L, sizeof(GmatchState), 0));
    WorkMeter meter(L);
    PrepareMatch(state->ms, L, meter, text, size, pattern, patternSize);
    state->ms.meter = nullptr;
    state->position = text + init;
    state->lastMatch = nullptr;
    lua_pushcclosure(L, GmatchNext, 3);
    return 1;
}

// Adds what one match is replaced with; the buffer is below everything pushed here.
void AddReplacement(MatchState& ms, luaL_Buffer& buffer, const char* s, const char* e, int kind) {
    lua_State* L = ms.L;
    if (kind == LUA_TSTRING || kind == LUA_TNUMBER) {
        std::size_t size = 0;
        const char* with = lua_tolstring(L, 3, &size);
        const char* const end = with + size;
        while (with < end) {
            const char* escape = static_cast<const char*>(std::memchr(with, '%', std::size_t(end - with)));
            if (escape == nullptr) {
                luaL_addlstring(&buffer, with, std::size_t(end - with));
                return;
            }
            luaL_addlstring(&buffer, with, std::size_t(escape - with));
            ++escape;
            if (escape < end && *escape == '%') {
                luaL_addchar(&buffer, '%');
            } else if (escape < end && *escape == '0') {
                luaL_addlstring(&buffer, s, std::size_t(e - s));
            } else if (escape < end && std::isdigit(static_cast<unsigned char>(*escape))) {
                const char* capture = nullptr;
                const std::ptrdiff_t length = GetCapture(ms, *escape - '1', s, e, &capture);
                if (length == kCapturePosition) {
                    PushValueText(L, -1, nullptr);
                    lua_remove(L, -2);
                    luaL_addvalue(&buffer);
                } else {
                    luaL_addlstring(&buffer, capture, std::size_t(length));
                }
            } else {
                luaL_error(L, "invalid use of '%c' in replacement string", '%');
            }
            with = escape + 1;
            ms.meter->Step();
        }
        return;
    }
    if (kind == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        const int count = PushCaptures(ms, s, e);
        lua_call(L, count, 1);
    } else {
        PushCapture(ms, 0, s, e);
        lua_gettable(L, 3);
    }
    if (!lua_toboolean(L, -1)) {
        // false or nil keeps the matched text.
        lua_pop(L, 1);
        luaL_addlstring(&buffer, s, std::size_t(e - s));
        return;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    if (lua_type(L, -1) == LUA_TNUMBER) {
        PushValueText(L, -1, nullptr);
        lua_remove(L, -2);
    }
    luaL_addvalue(&buffer);
}

int StringGsub(lua_State* L) {
    std::size_t size = 0, patternSize = 0;
    const char* text = CheckText(L, 1, &size);
    const char* pattern = CheckText(L, 2, &patternSize);
    const int kind = lua_type(L, 3);
    const lua_Integer most = OptWhole(L, 4, lua_Integer(size) + 1);
    luaL_argexpected(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                     "string/function/table");
    if (kind == LUA_TNUMBER) {
        PushValueText(L, 3, nullptr);
        lua_replace(L, 3);
    }
    const bool anchored = patternSize > 0 && *pattern == '^';
    if (anchored) {
        ++pattern;
        --patternSize;
    }
    WorkMeter meter(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    MatchState ms;
    PrepareMatch(ms, L, meter, text, size, pattern, patternSize);
    const char* source = text;
    const char* lastMatch = nullptr;
    lua_Integer replaced = 0;
    while (replaced < most) {
        ResetMatch(ms);
        const char* end = Match(ms, source, pattern);
        if (end != nullptr && end != lastMatch) {
            ++replaced;
            AddReplacement(ms, buffer, source, end, kind);
            source = lastMatch = end;
        } else if (source < ms.sourceEnd) {
            luaL_addchar(&buffer, *source++);
        } else {
            break;
        }
        if (anchored) break;
    }
    if (replaced == 0) {
        lua_pushvalue(L, 1);
    } else {
        luaL_addlstring(&buffer, source, std::size_t(ms.sourceEnd - source));
        luaL_pushresult(&buffer);
    }
    lua_pushnumber(L, double(replaced));
    return 2;
}

// Adds the text in double quotes the way the dialect's %q writes it: quotes, backslashes and
// line ends escaped with a backslash, a carriage return as \r and a zero byte as \000; the
// machine reads the result back as the same bytes.
void AddQuoted(luaL_Buffer& buffer, const char* text, std::size_t size) {
    luaL_addchar(&buffer, '"');
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '"' || c == '\\' || c == '\n') {
            luaL_addchar(&buffer, '\\');
            luaL_addchar(&buffer, c);
        } else if (c == '\r') {
            luaL_addstring(&buffer, "\\r");
        } else if (c == '\0') {
            luaL_addstring(&buffer, "\\000");
        } else {
            luaL_addchar(&buffer, c);
        }
    }
    luaL_addchar(&buffer, '"');
}

// Raises the error for a conversion the format can't take, naming it whole: from its '%'
// over flags, width and precision to its letter (at most a few dozen bytes of it).
int BadConversion(lua_State* L, const char* percent, const char* end) {
    const char* p = percent + 1;
    while (p < end && p - percent < 32 && std::strchr("-+ #0123456789.", *p) != nullptr) ++p;
    if (p < end && p - percent < 32) ++p;
    char spec[40] = {};
    std::memcpy(spec, percent, std::size_t(p - percent));
    return luaL_error(L, "invalid conversion '%s' to 'format'", spec);
}

// string.format with the dialect's texts: %s and %q of a number write it as tostring does,
// %* writes any value as tostring does, and whole-number conversions truncate.
int StringFormat(lua_State* L) {
    std::size_t size = 0;
    const char* format = CheckText(L, 1, &size);
    const char* const end = format + size;
    const int top = lua_gettop(L);
    int arg = 1;
    WorkMeter meter(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (const char* p = format; p < end; ++p) {
        meter.Step();
        if (*p != '%') {
            luaL_addchar(&buffer, *p);
            continue;
        }
        const char* const percent = p;
        if (++p >= end) return luaL_error(L, "invalid conversion '%%' to 'format'");
        if (*p == '%') {
            luaL_addchar(&buffer, '%');
            continue;
        }
        // The spec: '%', flags, a width and a precision of at most two digits each, the conversion.
        char spec[32] = "%";
        std::size_t length = 1;
        while (p < end && *p != '\0' && std::strchr("-+ #0", *p) != nullptr && length < 8) spec[length++] = *p++;
        for (int digits = 0; p < end && std::isdigit(static_cast<unsigned char>(*p)) && digits < 2; ++digits) {
            spec[length++] = *p++;
        }
        if (p < end && *p == '.') {
            spec[length++] = *p++;
            for (int digits = 0; p < end && std::isdigit(static_cast<unsigned char>(*p)) && digits < 2; ++digits) {
                spec[length++] = *p++;
            }
        }
        // %* writes a value as it is and takes nothing between its '%' and its '*'.
        if (p >= end || std::isdigit(static_cast<unsigned char>(*p)) || (*p == '*' && length > 1)) {
            return BadConversion(L, percent, end);
        }
        const char conversion = *p;
        if (++arg > top) return luaL_argerror(L, arg, "no value");
        char item[512];
        int written = 0;
        switch (conversion) {
        case 'c':
            spec[length++] = 'c';
            spec[length] = '\0';
            written = std::snprintf(item, sizeof item, spec, int(CheckWhole(L, arg)));
            break;
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            spec[length++] = 'l';
            spec[length++] = 'l';
            spec[length++] = conversion == 'i' || conversion == 'u' ? 'd' : conversion;
            spec[length] = '\0';
            written = std::snprintf(item, sizeof item, spec, static_cast<long long>(CheckWhole(L, arg)));
            break;
        case 'a':
        case 'A':
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
            spec[length++] = conversion;
            spec[length] = '\0';
            written = std::snprintf(item, sizeof item, spec, double(luaL_checknumber(L, arg)));
            break;
        case 'q': {
            if (lua_type(L, arg) == LUA_TNUMBER) CheckText(L, arg, nullptr);
            std::size_t textSize = 0;
            const char* text = luaL_checklstring(L, arg, &textSize);
            meter.Step(std::uint32_t(std::min<std::size_t>(textSize / 64, std::size_t(1) << 30)));
            AddQuoted(buffer, text, textSize);
            continue;
        }
        case 's':
        case '*': {
            std::size_t textSize = 0;
            const char* text = PushValueText(L, arg, &textSize);
            meter.Step(std::uint32_t(std::min<std::size_t>(textSize / 64, std::size_t(1) << 30)));
            if (conversion == '*' || length == 1) {
                luaL_addvalue(&buffer);  // the whole value, however long
                continue;
            }
            luaL_argcheck(L, std::strlen(text) == textSize, arg, "string contains zeros");
            spec[length++] = 's';
            spec[length] = '\0';
            // A long text with a width only is added whole; with a precision, only its start
            // is written, so the item stays short whatever the text.
            if (textSize >= 100 && std::strchr(spec, '.') == nullptr) {
                luaL_addvalue(&buffer);
                continue;
            }
            written = std::snprintf(item, sizeof item, spec, text);
            lua_pop(L, 1);
            break;
        }
        default:
            return BadConversion(L, percent, end);
        }
        luaL_addlstring(&buffer, item, std::size_t(std::min<int>(std::max(written, 0), int(sizeof item) - 1)));
    }
    luaL_pushresult(&buffer);
    return 1;
}

}  // namespace

const char* CheckText(lua_State* L, int arg, std::size_t* size) {
    if (lua_type(L, arg) == LUA_TNUMBER) {
        PushValueText(L, arg, nullptr);
        lua_replace(L, arg);
    }
    return luaL_checklstring(L, arg, size);
}

const char* OptText(lua_State* L, int arg, const char* fallback, std::size_t* size) {
    if (lua_isnoneornil(L, arg)) {
        if (size != nullptr) *size = fallback != nullptr ? std::strlen(fallback) : 0;
        return fallback;
    }
    return CheckText(L, arg, size);
}

lua_Integer CheckWhole(lua_State* L, int arg) {
    if (lua_isinteger(L, arg)) return lua_tointeger(L, arg);
    const lua_Number number = luaL_checknumber(L, arg);
    // Truncated toward zero, and held inside the range a whole number can have. NaN reads as
    // the most negative 32-bit number, as Luau converts it: a NaN size, count or offset is
    // refused as out of range, never taken as 0.
    if (!(number == number)) return INT_MIN;
    if (number >= 9.2e18) return LUA_MAXINTEGER;
    if (number <= -9.2e18) return LUA_MININTEGER;
    return lua_Integer(number);
}

lua_Integer OptWhole(lua_State* L, int arg, lua_Integer fallback) {
    return lua_isnoneornil(L, arg) ? fallback : CheckWhole(L, arg);
}

void AddBoundedStringFunctions(lua_State* L) {
    lua_getglobal(L, "string");
    const luaL_Reg functions[] = {
        {"len", StringLength},   {"sub", StringSub},     {"byte", StringByte},   {"lower", StringLower},
        {"upper", StringUpper},  {"reverse", StringReverse}, {"rep", StringRep}, {"find", StringFind},
        {"match", StringMatch},  {"gmatch", StringGmatch}, {"gsub", StringGsub}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, functions, 0);
    lua_pushcfunction(L, StringFormat);
    lua_setfield(L, -2, "format");
    lua_pop(L, 1);
}

}  // namespace vesk::script
