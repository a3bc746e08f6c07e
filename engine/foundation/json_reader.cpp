// The JSON reader: one pass over the bytes, building the value in place.
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "engine/foundation/json.h"
#include "engine/foundation/text.h"

namespace vesk::json {
namespace {

// strtod in the "C" locale, whatever locale the process runs in.
double StrtodC(const char* text, char** end) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text, end, c);
}

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool ParseDocument(Value& out) {
        SkipWhitespace();
        if (!ParseValue(out, 0)) return false;
        SkipWhitespace();
        if (pos_ < text_.size()) return Fail("unexpected text after the value");
        return true;
    }

    std::string ErrorText() const {
        int line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        char prefix[48];
        std::snprintf(prefix, sizeof prefix, "%d:%d: ", line, int(pos_ - lineStart + 1));
        return prefix + error_;
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }

    void SkipWhitespace() {
        while (pos_ < text_.size() && IsWhitespace(text_[pos_])) ++pos_;
    }

    bool Fail(const char* message) {
        error_ = message;
        return false;
    }

    bool FailAt(std::size_t pos, const char* message) {
        pos_ = pos;
        return Fail(message);
    }

    bool ParseValue(Value& out, int depth) {
        if (depth > kMaxDepth) return Fail("nesting too deep");
        if (AtEnd()) return Fail("unexpected end of input");
        char c = text_[pos_];
        switch (c) {
            case '"': {
                std::string s;
                if (!ParseString(s)) return false;
                out = Value(std::move(s));
                return true;
            }
            case '[': return ParseArray(out, depth);
            case '{': return ParseObject(out, depth);
            case 't': return ParseLiteral(out, "true", Value(true));
            case 'f': return ParseLiteral(out, "false", Value(false));
            case 'n': return ParseLiteral(out, "null", Value());
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(out);
                return Fail("unexpected character");
        }
    }

    bool ParseLiteral(Value& out, std::string_view word, Value value) {
        if (text_.substr(pos_, word.size()) != word) return Fail("invalid literal");
        pos_ += word.size();
        out = std::move(value);
        return true;
    }

    bool ParseNumber(Value& out) {
        const std::size_t start = pos_;
        std::size_t end = pos_;
        if (text_[end] == '-') ++end;
        while (end < text_.size()) {
            char c = text_[end];
            if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E') {
                ++end;
            } else {
                break;
            }
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + end;
        double number = 0.0;
        auto [ptr, ec] = std::from_chars(first, last, number);
        if (ec == std::errc::result_out_of_range) {
            // The exponent is out of range: take what strtod gives (infinity or a value near 0).
            std::string run(first, last);
            char* stop = nullptr;
            number = StrtodC(run.c_str(), &stop);
            ptr = first + (stop - run.c_str());
            ec = std::errc();
        }
        if (ec != std::errc() || ptr != last) return FailAt(start, "invalid number");
        pos_ = end;
        out = Value(number);
        return true;
    }

    // Reads four hexadecimal digits after "\u" at pos_ (which is on the first digit).
    bool ReadHex4(std::uint32_t& value) {
        if (text_.size() - pos_ < 4) return Fail("bad \\u escape");
        value = 0;
        for (int i = 0; i < 4; ++i) {
            int d = HexDigit(text_[pos_ + i]);
            if (d < 0) return FailAt(pos_ + i + 1, "bad \\u escape");
            value = value * 16 + std::uint32_t(d);
        }
        pos_ += 4;
        return true;
    }

    // True when "\u" and four hexadecimal digits of a low surrogate follow at pos_.
    bool LowSurrogateFollows(std::uint32_t& low) const {
        if (text_.size() - pos_ < 6 || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') return false;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            int d = HexDigit(text_[pos_ + 2 + i]);
            if (d < 0) return false;
            v = v * 16 + std::uint32_t(d);
        }
        if (v < 0xDC00 || v > 0xDFFF) return false;
        low = v;
        return true;
    }

    bool ParseString(std::string& out) {
        ++pos_;  // the opening quote
        for (;;) {
            std::size_t runStart = pos_;
            while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\\') ++pos_;
            out.append(text_.data() + runStart, pos_ - runStart);
            if (AtEnd()) return Fail("unterminated string");
            if (text_[pos_] == '"') {
                ++pos_;
                return true;
            }
            ++pos_;  // the backslash
            if (AtEnd()) return Fail("unterminated string");
            char e = text_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!ReadHex4(cp)) return false;
                    std::uint32_t low = 0;
                    // A high surrogate pairs only with a low one; a lone surrogate is kept as it is.
                    if (cp >= 0xD800 && cp <= 0xDBFF && LowSurrogateFollows(low)) {
                        pos_ += 6;
                        cp = 0x10000 + (cp - 0xD800) * 0x400 + (low - 0xDC00);
                    }
                    AppendUtf8(out, char32_t(cp));
                    break;
                }
                default: return Fail("bad escape");
            }
        }
    }

    bool ParseArray(Value& out, int depth) {
        ++pos_;
        out = Value::Array();
        SkipWhitespace();
        if (!AtEnd() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipWhitespace();
            Value& element = out.Append(Value());
            if (!ParseValue(element, depth + 1)) return false;
            SkipWhitespace();
            if (AtEnd()) return Fail("unterminated array");
            char c = text_[pos_];
            if (c == ',') {
                ++pos_;
                continue;
            }
            if (c == ']') {
                ++pos_;
                return true;
            }
            return Fail("expected ',' or ']'");
        }
    }

    bool ParseObject(Value& out, int depth) {
        ++pos_;
        out = Value::Object();
        SkipWhitespace();
        if (!AtEnd() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipWhitespace();
            if (AtEnd() || text_[pos_] != '"') return Fail("expected a key");
            std::string key;
            if (!ParseString(key)) return false;
            SkipWhitespace();
            if (AtEnd() || text_[pos_] != ':') return Fail("expected ':'");
            ++pos_;
            SkipWhitespace();
            Value value;
            bool ok = ParseValue(value, depth + 1);
            out.Set(std::move(key), std::move(value));
            if (!ok) return false;
            SkipWhitespace();
            if (AtEnd()) return Fail("unterminated object");
            char c = text_[pos_];
            if (c == ',') {
                ++pos_;
                continue;
            }
            if (c == '}') {
                ++pos_;
                return true;
            }
            return Fail("expected ',' or '}'");
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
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
