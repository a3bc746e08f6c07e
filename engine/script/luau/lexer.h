#pragma once
// Splits Luau-syntax text into tokens with their positions. Lines and columns count
// from 0; columns are byte offsets in the line.
#include <string>
#include <string_view>
#include <vector>

namespace vesk::script::luau {

struct Position {
    int line = 0;
    int column = 0;
};

struct Location {
    Position begin;
    Position end;
};

enum class TokenKind {
    Eof,
    Name,
    Keyword,      // one of the 21 reserved words
    Number,
    String,       // quoted or long-bracket text; value holds the decoded bytes
    InterpSimple, // `text` without any {expression}
    InterpBegin,  // `text{
    InterpMid,    // }text{
    InterpEnd,    // }text`
    Symbol,       // operators and punctuation, text holds the spelling
    Broken,       // a malformed token; value holds the message
};

struct Token {
    TokenKind kind = TokenKind::Eof;
    std::string text;   // the source spelling
    std::string value;  // decoded text of strings, or the message of a broken token
    Location location;
    std::size_t offset = 0;  // byte offset of the token's first byte
};

bool IsReservedWord(std::string_view word);

// Lexes the whole text. The list always ends with one Eof token; comments are dropped.
std::vector<Token> Lex(std::string_view source);

}  // namespace vesk::script::luau
