// The JSON reader: one pass over the bytes, building the value in place.
//
// The reader's place in the text is a pointer. The loops that read lists keep it in a local
// variable while they read what is common (whitespace, numbers, keys without escapes) and hand
// it to the parser's member only around calls for the rest: a pointer in a member would be
// fetched again after every store into the values being made, which may be any bytes.
#include <array>
#include <bit>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <locale.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/foundation/json.h"
#include "engine/foundation/json_arena.h"
#include "engine/foundation/key_index.h"
#include "engine/foundation/text.h"

namespace vesk::json {
namespace {

// strtod in the "C" locale, whatever locale the process runs in.
double StrtodC(const char* text, char** end) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text, end, c);
}

// What the reader asks of a byte, answered by one look in a table.
enum ByteClass : std::uint8_t {
    kSpace = 1,       // whitespace between tokens
    kNumberByte = 2,  // a byte a number may hold: digits, signs, the point and the exponent's e
    kDigit = 4,
    kNumberStart = 8,  // a byte a number may start with: a digit or a minus
};

constexpr std::array<std::uint8_t, 256> MakeByteClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\r'}) classes[std::uint8_t(c)] = kSpace;
    for (const char c : {'+', '.', 'e', 'E'}) classes[std::uint8_t(c)] = kNumberByte;
    classes[std::uint8_t('-')] = kNumberByte | kNumberStart;
    for (char c = '0'; c <= '9'; ++c) classes[std::uint8_t(c)] = kNumberByte | kDigit | kNumberStart;
    return classes;
}

constexpr std::array<std::uint8_t, 256> kByteClasses = MakeByteClasses();

inline bool IsA(char c, ByteClass what) { return (kByteClasses[static_cast<unsigned char>(c)] & what) != 0; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Texts are scanned for a double quote or a backslash sixteen bytes at a time where the
// processor compares sixteen at once (SSE2, which every x86-64 processor has), and eight at a
// time elsewhere and for what is left: in a word, a byte equal to the one sought becomes zero
// after an exclusive or, and the usual test for a zero byte marks the top bit of the first
// such byte (and perhaps of later ones, never of earlier ones).
constexpr bool kScanWords = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

inline std::uint64_t QuoteOrBackslashBits(std::uint64_t word) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const std::uint64_t quotes = word ^ (kOnes * '"');
    const std::uint64_t backslashes = word ^ (kOnes * '\\');
    return (((quotes - kOnes) & ~quotes) | ((backslashes - kOnes) & ~backslashes)) & kHighBits;
}

#if defined(__SSE2__)
// The sixteen bytes at p as one value, and one bit for each of them that is a double quote or
// a backslash (the lowest bit for the first byte).
inline __m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline unsigned QuoteOrBackslashMask(__m128i bytes) {
    const __m128i quotes = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
    const __m128i backslashes = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(quotes, backslashes)));
}
#endif

// The first double quote or backslash at or after p, or end.
inline const char* FindQuoteOrBackslash(const char* p, const char* end) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        if (const unsigned found = QuoteOrBackslashMask(Load16(p))) return p + std::countr_zero(found);
    }
#endif
    if constexpr (kScanWords) {
        for (; end - p >= 8; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (const std::uint64_t found = QuoteOrBackslashBits(word)) return p + std::countr_zero(found) / 8;
        }
    }
    while (p < end && *p != '"' && *p != '\\') ++p;
    return p;
}

// Copies the bytes from p up to the first double quote or backslash (or end) to write, and
// moves both past them. Whole blocks of sixteen or eight bytes are copied, but only where as
// many bytes are left before end: write needs room for as many bytes as lie from p to end.
inline void CopyToQuoteOrBackslash(const char*& p, const char* end, char*& write) {
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16, write += 16) {
        const __m128i bytes = Load16(p);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(write), bytes);
        if (const unsigned found = QuoteOrBackslashMask(bytes)) {
            const int count = std::countr_zero(found);
            p += count;
            write += count;
            return;
        }
    }
#endif
    if constexpr (kScanWords) {
        for (; end - p >= 8; p += 8, write += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            std::memcpy(write, &word, 8);
            if (const std::uint64_t found = QuoteOrBackslashBits(word)) {
                const int count = std::countr_zero(found) / 8;
                p += count;
                write += count;
                return;
            }
        }
    }
    while (p < end && *p != '"' && *p != '\\') *write++ = *p++;
}

// The byte each escape of one letter stands for (zero for the others: "\u" and faults).
constexpr std::array<char, 256> MakeShortEscapes() {
    std::array<char, 256> bytes{};
    bytes['"'] = '"';
    bytes['\\'] = '\\';
    bytes['/'] = '/';
    bytes['b'] = '\b';
    bytes['f'] = '\f';
    bytes['n'] = '\n';
    bytes['r'] = '\r';
    bytes['t'] = '\t';
    return bytes;
}

constexpr std::array<char, 256> kShortEscapes = MakeShortEscapes();

// Skips whitespace from p. Indented text puts a run of spaces after each line feed: runs of
// them are passed over a word at a time.
inline const char* SkipWhitespace(const char* p, const char* end) {
    // Compact text has none: every byte of whitespace is at most a space.
    if (p < end && static_cast<unsigned char>(*p) > ' ') return p;
    while (p < end && IsA(*p, kSpace)) {
        ++p;
        if constexpr (kScanWords) {
            while (end - p >= 8 && *p == ' ') {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                // The first byte that is not a space is the lowest that is not zero.
                if (const std::uint64_t others = word ^ (kOnes * ' ')) {
                    p += std::countr_zero(others) / 8;
                    break;
                }
                p += 8;
            }
        }
    }
    return p;
}

// Reads a short whole number at p, which is before end: a minus or not and at most 15 digits
// (which a double holds exactly), followed by no other byte of a number. Gives the byte after
// it, or null for any other number, which from_chars reads.
inline const char* ReadShortWholeNumber(const char* p, const char* end, double& number) {
    const bool negative = *p == '-';
    const char* const digits = p + (negative ? 1 : 0);
    const char* const limit = end - digits > 16 ? digits + 16 : end;
    const char* q = digits;
    std::uint64_t whole = 0;
    while (q < limit && IsA(*q, kDigit)) {
        whole = whole * 10 + std::uint64_t(*q - '0');
        ++q;
    }
    if (q == digits || q - digits == 16 || (q < end && IsA(*q, kNumberByte))) return nullptr;
    number = negative ? -double(whole) : double(whole);
    return q;
}

// The bytes of a value being read, held on the reader's stacks until its list is made: the
// bytes move as they are, so a value that lives in the arena stays there.
struct RawValue {
    alignas(Value) unsigned char bytes[sizeof(Value)] = {};  // zero bytes are a null value
};

// Takes a value's bytes, leaving it null.
RawValue Take(Value& value) {
    RawValue raw;
    std::memcpy(raw.bytes, static_cast<const void*>(&value), sizeof(Value));
    new (&value) Value();
    return raw;
}

Value& AsValue(RawValue& raw) { return *std::launder(reinterpret_cast<Value*>(raw.bytes)); }

void Destroy(RawValue& raw) { AsValue(raw).~Value(); }

// A list holds at most this many items.
constexpr std::size_t kMaxItems = UINT32_MAX;

class Parser {
public:
    explicit Parser(std::string_view text) : begin_(text.data()), end_(text.data() + text.size()), p_(begin_) {}
    ~Parser() {
        // Only reading that stopped on an exception leaves values on the stacks.
        for (RawValue& raw : elementStack_) Destroy(raw);
        for (PendingMember& m : memberStack_) Destroy(m.value);
        if (arena_) Arena::Destroy(arena_);
    }

    bool ParseDocument(Value& out) {
        p_ = SkipWhitespace(p_, end_);
        // The lists and texts of a document live in an arena that its top list owns.
        if (!AtEnd() && (*p_ == '[' || *p_ == '{')) arena_ = Arena::Create(std::size_t(end_ - begin_) * 2);
        const bool read = ParseValue(out, 0);
        if (arena_ && ArenaValues::MakeOwner(out, arena_)) arena_ = nullptr;
        if (!read) return false;
        p_ = SkipWhitespace(p_, end_);
        if (p_ < end_) return Fail("unexpected text after the value");
        return true;
    }

    std::string ErrorText() const {
        int line = 1;
        const char* lineStart = begin_;
        for (const char* c = begin_; c < p_ && c < end_; ++c) {
            if (*c == '\n') {
                ++line;
                lineStart = c + 1;
            }
        }
        char prefix[48];
        std::snprintf(prefix, sizeof prefix, "%d:%d: ", line, int(p_ - lineStart + 1));
        return prefix + error_;
    }

private:
    bool AtEnd() const { return p_ >= end_; }

    bool Fail(const char* message) {
        error_ = message;
        return false;
    }

    bool FailAt(const char* at, const char* message) {
        p_ = at;
        return Fail(message);
    }

    // Reads one value into out, which is null on entry and so holds nothing to free: the
    // value read is made in its place.
    bool ParseValue(Value& out, int depth) {
        if (depth > kMaxDepth) return Fail("nesting too deep");
        if (AtEnd()) return Fail("unexpected end of input");
        const char c = *p_;
        switch (c) {
            case '"': {
                if (!arena_) {
                    std::string s;
                    if (!ParseString(s)) return false;
                    new (&out) Value(std::move(s));
                    return true;
                }
                std::string* s = new (arena_->Allocate(sizeof(std::string))) std::string();
                if (!ParseString(*s)) {
                    s->~basic_string();
                    return false;
                }
                arena_->KeepText(s);
                ArenaValues::MakeString(out, s);
                return true;
            }
            case '[': return ParseArray(out, depth);
            case '{': return ParseObject(out, depth);
            case 't': return ParseLiteral(out, "true", Kind::Bool, true);
            case 'f': return ParseLiteral(out, "false", Kind::Bool, false);
            case 'n': return ParseLiteral(out, "null", Kind::Null, false);
            default:
                if (IsA(c, kNumberStart)) return ParseNumber(out);
                return Fail("unexpected character");
        }
    }

    // Whether a number starts at p, where the depth allows a value at all. Numbers, the most
    // common elements and member values, are read without the general reader's call.
    bool NumberAt(const char* p, int depth) const { return depth <= kMaxDepth && p < end_ && IsA(*p, kNumberStart); }

    bool ParseLiteral(Value& out, std::string_view word, Kind kind, bool flag) {
        if (std::size_t(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) return Fail("invalid literal");
        p_ += word.size();
        if (kind == Kind::Bool) new (&out) Value(flag);
        return true;
    }

    bool ParseNumber(Value& out) {
        double number = 0.0;
        if (const char* after = ReadShortWholeNumber(p_, end_, number)) {
            p_ = after;
            new (&out) Value(number);
            return true;
        }
        return ParseOtherNumber(out);
    }

    // Any number but a short whole one goes to from_chars, which reads as far as the number
    // goes; a number byte right after what it read (as in "1e" or "1.2.3") makes the whole run
    // invalid. A number byte must follow the sign, so that from_chars never reads "-inf" or "-nan".
    bool ParseOtherNumber(Value& out) {
        const char* const first = p_;
        const char* afterSign = first + (*first == '-' ? 1 : 0);
        if (afterSign == end_ || !IsA(*afterSign, kNumberByte)) return FailAt(first, "invalid number");
        double number = 0.0;
        auto [ptr, ec] = std::from_chars(first, end_, number);
        if (ec == std::errc::result_out_of_range) {
            // The exponent is out of range: take what strtod gives (infinity or a value near 0).
            const char* last = ptr;
            while (last < end_ && IsA(*last, kNumberByte)) ++last;
            std::string run(first, last);
            char* stop = nullptr;
            number = StrtodC(run.c_str(), &stop);
            ptr = first + (stop - run.c_str());
            ec = std::errc();
        }
        if (ec != std::errc() || (ptr < end_ && IsA(*ptr, kNumberByte))) return FailAt(first, "invalid number");
        p_ = ptr;
        new (&out) Value(number);
        return true;
    }

    // Reads four hexadecimal digits after "\u" at p (which is on the first digit) and moves p
    // past them.
    bool ReadHex4(const char*& p, std::uint32_t& value) {
        if (end_ - p < 4) return FailAt(p, "bad \\u escape");
        value = 0;
        for (int i = 0; i < 4; ++i) {
            int d = HexDigit(p[i]);
            if (d < 0) return FailAt(p + i + 1, "bad \\u escape");
            value = value * 16 + std::uint32_t(d);
        }
        p += 4;
        return true;
    }

    // True when "\u" and four hexadecimal digits of a low surrogate follow at p.
    bool LowSurrogateFollows(const char* p, std::uint32_t& low) const {
        if (end_ - p < 6 || p[0] != '\\' || p[1] != 'u') return false;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            int d = HexDigit(p[2 + i]);
            if (d < 0) return false;
            v = v * 16 + std::uint32_t(d);
        }
        if (v < 0xDC00 || v > 0xDFFF) return false;
        low = v;
        return true;
    }

    bool ParseString(std::string& out) {
        const char* p = p_ + 1;  // after the opening quote
        const char* const end = end_;
        const char* stop = FindQuoteOrBackslash(p, end);
        if (stop < end && *stop == '"') {
            // No escapes: the text is the bytes up to the quote.
            out.assign(p, stop);
            p_ = stop + 1;
            return true;
        }
        // Escapes only shorten the text, so its bytes up to the closing quote are room enough
        // (the writing never passes the reading), with eight bytes more for the copies of whole
        // blocks: the text is decoded straight into that room and cut to its length at the end.
        // Blocks are copied only from bytes up to the closing quote, so no copy writes further
        // beyond what it received than the quote is beyond what was read.
        const char* close = stop;
        while (close < end && *close == '\\') close = FindQuoteOrBackslash(end - close > 2 ? close + 2 : end, end);
        const char* const copyEnd = close < end ? close + 1 : end;
        out.resize(std::size_t(close - p) + 8);
        char* const first = out.data();
        char* write = first;
        bool ok = false;
        for (;;) {
            CopyToQuoteOrBackslash(p, copyEnd, write);
            if (p == end) {
                FailAt(p, "unterminated string");
                break;
            }
            if (*p == '"') {
                p_ = p + 1;
                ok = true;
                break;
            }
            ++p;  // the backslash
            if (p == end) {
                FailAt(p, "unterminated string");
                break;
            }
            const char escape = *p++;
            if (const char byte = kShortEscapes[static_cast<unsigned char>(escape)]) {
                *write++ = byte;
                continue;
            }
            if (escape != 'u') {
                FailAt(p, "bad escape");
                break;
            }
            std::uint32_t cp = 0;
            if (!ReadHex4(p, cp)) break;
            std::uint32_t low = 0;
            // A high surrogate pairs only with a low one; a lone surrogate is kept as it is.
            if (cp >= 0xD800 && cp <= 0xDBFF && LowSurrogateFollows(p, low)) {
                p += 6;
                cp = 0x10000 + (cp - 0xD800) * 0x400 + (low - 0xDC00);
            }
            write = WriteUtf8(write, char32_t(cp));
        }
        out.resize(std::size_t(write - first));
        return ok;
    }

    // Elements and members are gathered on the parser's stacks while a list is read, and the
    // finished list is made in the arena at exactly its size. A list whose reading failed keeps
    // what was read before the failure.
    void FinishArray(Value& out, std::size_t base) {
        const std::size_t count = elementStack_.size() - base;
        Value* items = nullptr;
        if (count > 0) {
            items = static_cast<Value*>(arena_->Allocate(count * sizeof(Value)));
            std::memcpy(static_cast<void*>(items), elementStack_.data() + base, count * sizeof(Value));
            elementStack_.resize(base);
        }
        ArenaValues::MakeList(out, arena_, items, count);
    }

    // A member read but not yet placed: its key is the keySize bytes at key in the text when it
    // has no escapes, else (key is null) the decoded text at keySize among the escaped keys.
    struct PendingMember {
        const char* key = nullptr;
        std::size_t keySize = 0;
        RawValue value;
    };

    std::string_view KeyOf(const PendingMember& m) const {
        return m.key ? std::string_view(m.key, m.keySize) : std::string_view(escapedKeys_[m.keySize]);
    }

    void FinishObject(Value& out, std::size_t base, std::size_t escapedBase) {
        const std::size_t count = memberStack_.size() - base;
        Member* items = nullptr;
        if (count > 0) {
            items = static_cast<Member*>(arena_->Allocate(count * sizeof(Member)));
            for (std::size_t i = 0; i < count; ++i) {
                PendingMember& m = memberStack_[base + i];
                Member* const target = items + i;
                if (m.key) {
                    new (&target->key) std::string(m.key, m.keySize);
                } else {
                    new (&target->key) std::string(std::move(escapedKeys_[m.keySize]));
                }
                arena_->KeepText(&target->key);
                std::memcpy(static_cast<void*>(&target->value), m.value.bytes, sizeof(Value));
            }
            memberStack_.resize(base);
        }
        ArenaValues::MakeList(out, arena_, items, count);
        escapedKeys_.resize(escapedBase);
    }

    // Reads the key at p into the member m: in place when it has no escapes. Gives the byte
    // after the key, or null when it does not read (p_ is then at the fault).
    const char* ReadKey(const char* p, PendingMember& m) {
        const char* const first = p + 1;
        const char* stop = FindQuoteOrBackslash(first, end_);
        if (stop < end_ && *stop == '"') {
            m.key = first;
            m.keySize = std::size_t(stop - first);
            return stop + 1;
        }
        m.keySize = escapedKeys_.size();
        p_ = p;
        return ParseString(escapedKeys_.emplace_back()) ? p_ : nullptr;
    }

    // Objects with more than this many members find their keys through an index (KeyIndex) of
    // positions on the member stack, counted from the object's first member; positions stay
    // valid while nested lists come and go above them.
    static constexpr std::size_t kIndexAfter = 32;

    // What is known of the keys of one object being read: the index once it is large, and
    // before that one bit of 64 for each key read, chosen by its length and its first and last
    // bytes. A key whose bit is not set yet was not read before, so most keys of a small object
    // are known to be new without comparing them with the others.
    // Once there is an index, the hash of each key is taken as soon as the key is read, and the
    // index asked to have its slot at hand (Expect) by the time the value is read.
    struct KeysRead {
        std::unique_ptr<KeyIndex> index;
        std::uint64_t bits = 0;
        std::uint32_t hash = 0;
        bool hashed = false;

        void Expect(std::string_view key) {
            hash = KeyIndex::Hash(key);
            hashed = true;
            index->Expect(hash);
        }
    };

    static std::uint64_t KeyBit(std::string_view key) {
        if (key.empty()) return 1;
        const unsigned mix = unsigned(key.size()) * 7 + unsigned(static_cast<unsigned char>(key.front())) * 3 +
                             unsigned(static_cast<unsigned char>(key.back()));
        return std::uint64_t(1) << (mix & 63);
    }

    // Where the key of the member at top was already read in this object (from base), or top
    // itself. Small objects are searched in order; a large one builds its index the first time.
    std::size_t FindKey(std::size_t base, std::size_t top, KeysRead& keys) {
        const std::string_view key = KeyOf(memberStack_[top]);
        if (keys.index || top - base > kIndexAfter) {
            const auto keyAt = [this, base](std::uint32_t at) { return KeyOf(memberStack_[base + at]); };
            if (!keys.index) {
                keys.index = std::make_unique<KeyIndex>();
                for (std::uint32_t at = 0; at < top - base; ++at) keys.index->FindOrAdd(keyAt(at), at, keyAt);
            }
            const std::uint32_t hash = keys.hashed ? keys.hash : KeyIndex::Hash(key);
            keys.hashed = false;
            return base + keys.index->FindOrAdd(key, hash, std::uint32_t(top - base), keyAt);
        }
        const std::uint64_t bit = KeyBit(key);
        if (!(keys.bits & bit)) {
            keys.bits |= bit;
            return top;
        }
        for (std::size_t i = base; i < top; ++i) {
            if (KeyOf(memberStack_[i]) == key) return i;
        }
        return top;
    }

    // Settles the member on top of the stack (at top), whose value is in place: a key already
    // read in this object keeps its place and takes the new value, as setting it would. True
    // when the member stays, as a new one.
    bool PlaceMember(std::size_t base, std::size_t top, KeysRead& keys) {
        const std::size_t found = FindKey(base, top, keys);
        if (found == top) return true;
        // The value replaced is freed here, so its texts must not be freed again with the arena.
        arena_->MarkChanged();
        Destroy(memberStack_[found].value);
        memberStack_[found].value = memberStack_[top].value;
        memberStack_.pop_back();
        return false;
    }

    // Reads the element at p onto the element stack; false when it does not read (p_ is then
    // at the fault, and what was read of the element is on the stack all the same).
    bool ReadElement(const char* p, int depth) {
        p_ = p;
        if (NumberAt(p, depth)) {
            // Numbers are read straight into their place on the stack (a place of zero bytes is
            // a null value), which reading one never moves.
            return ParseNumber(AsValue(elementStack_.emplace_back()));
        }
        Value element;
        const bool read = ParseValue(element, depth);
        elementStack_.push_back(Take(element));
        return read;
    }

    bool ParseArray(Value& out, int depth) {
        const std::size_t base = elementStack_.size();
        const char* p = SkipWhitespace(p_ + 1, end_);
        if (p < end_ && *p == ']') {
            p_ = p + 1;
            FinishArray(out, base);
            return true;
        }
        bool ok = false;
        for (std::size_t count = 0;; ++count) {
            p = SkipWhitespace(p, end_);
            if (count >= kMaxItems) {
                FailAt(p, "too many elements");
                break;
            }
            double number;
            const char* after;
            if (NumberAt(p, depth + 1) && (after = ReadShortWholeNumber(p, end_, number))) {
                new (&AsValue(elementStack_.emplace_back())) Value(number);
                p = after;
            } else {
                if (!ReadElement(p, depth + 1)) break;
                p = p_;
            }
            p = SkipWhitespace(p, end_);
            if (p == end_) {
                FailAt(p, "unterminated array");
                break;
            }
            const char c = *p++;
            if (c == ',') continue;
            if (c == ']') {
                ok = true;
            } else {
                FailAt(p - 1, "expected ',' or ']'");
            }
            break;
        }
        if (ok) p_ = p;
        FinishArray(out, base);
        return ok;
    }

    // Reads the value of the member on top of the stack at p, into its place there; false when
    // it does not read (p_ is then at the fault, and what was read of the value is in place).
    bool ReadMemberValue(const char* p, int depth) {
        p_ = p;
        if (NumberAt(p, depth)) return ParseNumber(AsValue(memberStack_.back().value));
        // Anything else may move the stack: it is read on its own first.
        Value value;
        const bool read = ParseValue(value, depth);
        memberStack_.back().value = Take(value);
        return read;
    }

    bool ParseObject(Value& out, int depth) {
        const std::size_t base = memberStack_.size();
        const std::size_t escapedBase = escapedKeys_.size();
        KeysRead keys;
        const char* p = SkipWhitespace(p_ + 1, end_);
        if (p < end_ && *p == '}') {
            p_ = p + 1;
            FinishObject(out, base, escapedBase);
            return true;
        }
        bool ok = false;
        // The members on the stack from base, counted here: the stack's own count divides.
        std::size_t count = 0;
        for (;;) {
            p = SkipWhitespace(p, end_);
            if (p == end_ || *p != '"') {
                FailAt(p, "expected a key");
                break;
            }
            if (count >= kMaxItems) {
                FailAt(p, "too many members");
                break;
            }
            // The key is read straight into a new member on the stack.
            p = ReadKey(p, memberStack_.emplace_back());
            if (!p) {
                memberStack_.pop_back();
                break;
            }
            p = SkipWhitespace(p, end_);
            if (p == end_ || *p != ':') {
                memberStack_.pop_back();
                FailAt(p, "expected ':'");
                break;
            }
            p = SkipWhitespace(p + 1, end_);
            if (keys.index) keys.Expect(KeyOf(memberStack_.back()));
            double number;
            const char* after;
            bool read = true;
            if (NumberAt(p, depth + 1) && (after = ReadShortWholeNumber(p, end_, number))) {
                new (&AsValue(memberStack_.back().value)) Value(number);
                p = after;
            } else {
                read = ReadMemberValue(p, depth + 1);
                p = p_;
            }
            if (PlaceMember(base, base + count, keys)) ++count;
            if (!read) break;
            p = SkipWhitespace(p, end_);
            if (p == end_) {
                FailAt(p, "unterminated object");
                break;
            }
            const char c = *p++;
            if (c == ',') continue;
            if (c == '}') {
                ok = true;
            } else {
                FailAt(p - 1, "expected ',' or '}'");
            }
            break;
        }
        if (ok) p_ = p;
        FinishObject(out, base, escapedBase);
        return ok;
    }

    const char* const begin_;
    const char* const end_;
    const char* p_;  // the place reached in the text, or of the fault once reading failed
    std::string error_;
    std::vector<RawValue> elementStack_;
    std::vector<PendingMember> memberStack_;
    std::vector<std::string> escapedKeys_;
    Arena* arena_ = nullptr;  // until the document's top list takes it over
};

}  // namespace

ParseResult Parse(std::string_view text, Value& out) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    out = Value();
    Parser parser(text);
    ParseResult result;
    result.ok = parser.ParseDocument(out);
    if (!result.ok) result.error = parser.ErrorText();
    return result;
}

}  // namespace vesk::json
