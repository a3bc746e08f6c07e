#pragma once
// The syntax tree of a Luau-syntax script. Nodes live in an arena owned by the parse
// result; pointers between them stay valid as long as it does. Names are resolved while
// parsing: a name is a local (with its declaration) or a global.
#include <deque>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/script/luau/lexer.h"

namespace vesk::script::luau {

struct Block;
struct Function;

// One declared local variable or parameter.
struct Local {
    std::string name;
    Location location;  // the name where it is declared
    int functionDepth = 0;
};

enum class ExprKind {
    Error, Nil, True, False, Number, String, Varargs, Local, Global, Group,
    IndexName, IndexExpr, Call, Function, Table, Unary, Binary, IfElse, Interp,
};

struct TableItem {
    enum class Kind { List, Record, General } kind = Kind::List;
    struct Expr* key = nullptr;  // Record: a String expression with the name; General: the bracketed key
    struct Expr* value = nullptr;
};

struct Expr {
    ExprKind kind = ExprKind::Error;
    Location location;
    std::string text;       // Global and IndexName: the name; String: the decoded text; Unary/Binary: the operator
    std::string raw;        // String and Number: the source spelling
    double number = 0;      // Number
    const Local* local = nullptr;  // Local
    bool upvalue = false;          // Local read from a nested function
    bool method = false;           // IndexName written with ':', Call of a method
    Location indexLocation;        // IndexName: the field's name
    Expr* object = nullptr;        // IndexName, IndexExpr, Call (the callee), Group, Unary, Binary (left)
    Expr* index = nullptr;         // IndexExpr (the key), Binary (right)
    std::vector<Expr*> args;       // Call arguments, Interp expressions, IfElse conditions then values
    std::vector<std::string> strings;  // Interp: the text pieces, one more than the expressions
    std::vector<TableItem> items;      // Table
    Function* function = nullptr;      // Function
};

enum class StatKind {
    Error, Expr, Local, LocalFunction, Function, Assign, CompoundAssign, If, While, Repeat,
    NumericFor, GenericFor, Do, Return, Break, Continue, TypeAlias,
};

struct Stat {
    StatKind kind = StatKind::Error;
    Location location;
    std::vector<Expr*> targets;  // Assign, CompoundAssign (one), Function (the name), Expr (the call)
    std::vector<Expr*> values;   // Assign, Local, Return, NumericFor (from, to, step), GenericFor, If/While/Repeat conditions
    std::vector<Local*> locals;  // Local, LocalFunction, NumericFor, GenericFor
    std::vector<Block*> blocks;  // bodies: If has one per condition plus an else block when written
    Function* function = nullptr;  // Function, LocalFunction
    std::string op;                // CompoundAssign: the binary operator ("+", "..", ...)
    Position keyword;              // the statement's first keyword, for statements that have one
};

struct Block {
    std::vector<Stat*> body;
    Position begin;
    Position close;  // the keyword that ends it ("end", "else", "elseif", "until"), or the text's end
};

struct Function {
    std::vector<Local*> params;
    Local* self = nullptr;  // methods defined with ':'
    bool vararg = false;
    Block* body = nullptr;
    Position keyword;       // "function"
};

// Owns every node of one tree.
class Arena {
public:
    template <typename T>
    T* Make() {
        auto& list = std::get<std::deque<T>>(storage_);
        return &list.emplace_back();
    }

private:
    std::tuple<std::deque<Expr>, std::deque<Stat>, std::deque<Block>, std::deque<Function>, std::deque<Local>> storage_;
};

// Walks a tree in source order: each node first, then its children (unless the visit
// returns false).
class Visitor {
public:
    virtual ~Visitor() = default;
    virtual bool VisitStat(const Stat&) { return true; }
    virtual bool VisitExpr(const Expr&) { return true; }
};

void Walk(const Block& block, Visitor& visitor);
void Walk(const Expr& expr, Visitor& visitor);

}  // namespace vesk::script::luau
