#include "engine/script/luau/lower.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "engine/script/luau/parser.h"

namespace vesk::script::luau {
namespace {

// Helpers the lowered text calls, each defined on line 1 only when used. Both capture the
// library functions when the chunk starts, so a script that reuses those names later
// does not change how its loops and texts work.
constexpr std::string_view kIterHelper =
    "local __vx_iter; do local type, getmetatable, rawget, next, error = type, getmetatable, rawget, next, error; "
    "__vx_iter = function(f, s, c) if type(f) == \"table\" then local m = getmetatable(f); "
    "if type(m) == \"table\" then local i = rawget(m, \"__iter\"); if i then return i(f) end; "
    "if rawget(m, \"__call\") then return f, s, c end end; return next, f, nil end; "
    "if type(f) ~= \"function\" then local m = getmetatable(f); if not (type(m) == \"table\" and rawget(m, \"__call\")) "
    "then error(\"attempt to iterate over a \" .. type(f) .. \" value\", 2) end end; return f, s, c end end; ";
constexpr std::string_view kStringHelper = "local __vx_str = tostring; ";
// Equality as Luau has it (the engine's __vx_eq): a metamethod only when both sides have the
// same __eq, and a vector with a NaN component unequal even to itself.
constexpr std::string_view kEqualHelper = "local __vx_eq = __vx_eq; ";
// A numeric loop's limit as the machine's loop takes it: nan becomes the infinity no value
// passes, so such a loop runs no step, as in Luau (the machine would run it once).
constexpr std::string_view kLimitHelper =
    "local __vx_lim = function(b, up) if b ~= b then return up and -1/0 or 1/0 end return b end; ";
// A numeric loop whose step may be zero, stepped as Luau does: it goes on while the value is
// at most the limit for a positive step and at least the limit otherwise, so a zero step is
// no error and a nan limit runs no step.
constexpr std::string_view kForHelper =
    "local __vx_for; do local type, error = type, error; local function __vx_check(v, what) if type(v) ~= \"number\" "
    "then error(\"invalid 'for' \" .. what .. \" (number expected, got \" .. type(v) .. \")\", 3) end end; "
    "__vx_for = function(a, b, c) __vx_check(a, \"initial value\"); __vx_check(b, \"limit\"); __vx_check(c, \"step\"); "
    "return function(_, i) if i == nil then i = a else i = i + c end; if c > 0 then if i <= b then return i end "
    "elseif b <= i then return i end end end end; ";
// A long joined text is handed to the engine's __vx_meter, which counts its copy against the
// time limit as the library's copies are counted, and gives it back. A bare machine without
// the engine has no such function; there the text is only given back.
constexpr std::string_view kMeterHelper = "local __vx_meter = __vx_meter or function(s) return s end; ";
// Joining texts, a .. b .. c as one call: numbers become text through tostring, as Luau
// shows them; other values join only through a __concat metamethod, pair by pair from the
// right as Lua does, and anything else fails at the caller's line. A join longer than 64 KB
// is metered; shorter copies cost no more than the instructions around them, which the
// machine's hook counts.
constexpr std::string_view kConcatHelper =
    "local __vx_cat; do local type, tostring, getmetatable, rawget, error, select = type, tostring, getmetatable, "
    "rawget, error, select; __vx_cat = function(...) local n = select(\"#\", ...); local r = select(n, ...); "
    "for i = n - 1, 1, -1 do local a, b = (select(i, ...)), r; local ta, tb = type(a), type(b); "
    "if (ta == \"string\" or ta == \"number\") and (tb == \"string\" or tb == \"number\") then "
    "if ta == \"number\" then a = tostring(a) end; if tb == \"number\" then b = tostring(b) end; r = a .. b; "
    "if #r > 65536 then __vx_meter(r) end; "
    "else local ma, mb = getmetatable(a), getmetatable(b); "
    "if (type(ma) == \"table\" and rawget(ma, \"__concat\")) or (type(mb) == \"table\" and rawget(mb, \"__concat\")) "
    "then r = a .. b else error(\"attempt to concatenate \" .. ta .. \" with \" .. tb, 2) end end end; "
    "return r end end; ";

std::string Quote(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03u", c);
            out += buffer;
        }
    }
    return out + "\"";
}

// A float literal Lua reads back as exactly this double.
std::string FloatLiteral(double value) {
    if (std::isinf(value)) return "1e999";
    char buffer[40];
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    std::string text = buffer;
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

constexpr int kJoinOperandsPerCall = 100;

bool IsLuaOnlyKeyword(std::string_view name) { return name == "goto"; }

struct LoopLabel {
    int id = 0;
    bool used = false;
};

class Lowerer {
public:
    std::string error;
    Position errorAt;

    std::string Run(const Block& root) {
        functions_.push_back({true, {}});
        EmitBlock(root);
        Sync(root.close.line);
        std::string prelude;
        if (usesIter_) prelude += kIterHelper;
        if (usesFor_) prelude += kForHelper;
        if (usesLimit_) prelude += kLimitHelper;
        if (usesString_) prelude += kStringHelper;
        if (usesConcat_ || usesString_) prelude = std::string(kMeterHelper) + prelude;
        if (usesConcat_) prelude += kConcatHelper;
        if (usesEqual_) prelude += kEqualHelper;
        return prelude + out_;
    }

private:
    struct FunctionState {
        bool vararg = false;
        std::vector<LoopLabel> loops;
    };

    void Sync(int line) {
        while (line_ < line) {
            out_ += '\n';
            ++line_;
        }
    }

    void Put(std::string_view text) {
        if (!out_.empty() && out_.back() != '\n' && out_.back() != ' ') out_ += ' ';
        out_ += text;
        for (char c : text)
            if (c == '\n') ++line_;
    }

    void Put(std::string_view text, Position at) {
        Sync(at.line);
        Put(text);
    }

    void Fail(Position at, std::string message) {
        if (error.empty()) {
            error = std::move(message);
            errorAt = at;
        }
    }

    std::string LocalName(const std::string& name) const {
        return IsLuaOnlyKeyword(name) ? "__vx_" + name : name;
    }

    // ---- statements ----

    void EmitBlock(const Block& block) {
        for (const Stat* stat : block.body) EmitStat(*stat);
    }

    void EmitNames(const std::vector<Local*>& locals) {
        for (std::size_t i = 0; i < locals.size(); ++i) {
            if (i) Put(",");
            Put(LocalName(locals[i]->name), locals[i]->location.begin);
        }
    }

    // A number written in the source (or its negation) that is not zero.
    static bool IsNonZeroNumber(const Expr& expr) {
        if (expr.kind == ExprKind::Unary && expr.text == "-" && expr.object != nullptr) return IsNonZeroNumber(*expr.object);
        if (expr.kind == ExprKind::Group && expr.object != nullptr) return IsNonZeroNumber(*expr.object);
        return expr.kind == ExprKind::Number && expr.number != 0 && expr.number == expr.number;
    }

    static bool IsNegative(const Expr& expr) {
        if (expr.kind == ExprKind::Group && expr.object != nullptr) return IsNegative(*expr.object);
        return expr.kind == ExprKind::Unary && expr.text == "-" && expr.object != nullptr && IsNonZeroNumber(*expr.object);
    }

    void EmitList(const std::vector<Expr*>& list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i) Put(",");
            EmitExpr(*list[i]);
        }
    }

    // A loop body with the label that its continue statements jump to at its end.
    void EmitLoopBody(const Block& body) {
        functions_.back().loops.push_back({++labels_, false});
        EmitBlock(body);
        const LoopLabel label = functions_.back().loops.back();
        functions_.back().loops.pop_back();
        if (label.used) Put("::__vx_continue" + std::to_string(label.id) + "::", body.close);
    }

    // "do", the body and its "end" on the line the author closed it.
    void EmitLoopTail(const Block& body) {
        Put("do");
        EmitLoopBody(body);
        Put("end", body.close);
    }

    void EmitStat(const Stat& stat) {
        switch (stat.kind) {
        case StatKind::Error:
        case StatKind::TypeAlias:
            return;
        case StatKind::Expr:
            EmitExpr(*stat.targets[0]);
            Put(";");
            return;
        case StatKind::Local:
            Put("local", stat.keyword);
            EmitNames(stat.locals);
            if (!stat.values.empty()) {
                Put("=");
                EmitList(stat.values);
            }
            Put(";");
            return;
        case StatKind::Assign:
            EmitList(stat.targets);
            Put("=");
            EmitList(stat.values);
            Put(";");
            return;
        case StatKind::CompoundAssign:
            EmitCompound(stat);
            return;
        case StatKind::LocalFunction:
            Put("local function", stat.function->keyword);
            EmitNames(stat.locals);
            EmitFunctionBody(*stat.function);
            return;
        case StatKind::Function:
            Put("function", stat.keyword);
            EmitFunctionName(*stat.targets[0]);
            EmitFunctionBody(*stat.function);
            return;
        case StatKind::If:
            Put("if", stat.keyword);
            for (std::size_t i = 0; i < stat.blocks.size(); ++i) {
                if (i < stat.values.size()) {
                    if (i) Put("elseif", stat.blocks[i - 1]->close);
                    EmitExpr(*stat.values[i]);
                    Put("then");
                } else {
                    Put("else", stat.blocks[i - 1]->close);
                }
                EmitBlock(*stat.blocks[i]);
            }
            Put("end", stat.blocks.back()->close);
            return;
        case StatKind::While:
            Put("while", stat.keyword);
            EmitExpr(*stat.values[0]);
            EmitLoopTail(*stat.blocks[0]);
            return;
        case StatKind::Repeat:
            EmitRepeat(stat);
            return;
        case StatKind::NumericFor:
            Put("for", stat.keyword);
            EmitNames(stat.locals);
            // The machine's own loop refuses a zero step; a step that may be zero goes
            // through the helper.
            if (stat.values.size() == 3 && !IsNonZeroNumber(*stat.values[2])) {
                Put("in __vx_for(");
                usesFor_ = true;
                EmitList(stat.values);
                Put(")");
            } else if (stat.values.size() >= 2 && stat.values[1]->kind != ExprKind::Number) {
                // A nan limit runs no step, as no value is at most (or at least) nan.
                Put("=");
                EmitExpr(*stat.values[0]);
                Put(", __vx_lim(");
                usesLimit_ = true;
                EmitExpr(*stat.values[1]);
                Put(stat.values.size() == 3 && IsNegative(*stat.values[2]) ? ", false)" : ", true)");
                if (stat.values.size() == 3) {
                    Put(",");
                    EmitExpr(*stat.values[2]);
                }
            } else {
                Put("=");
                EmitList(stat.values);
            }
            EmitLoopTail(*stat.blocks[0]);
            return;
        case StatKind::GenericFor:
            Put("for", stat.keyword);
            EmitNames(stat.locals);
            Put("in __vx_iter(");
            usesIter_ = true;
            EmitList(stat.values);
            Put(")");
            EmitLoopTail(*stat.blocks[0]);
            return;
        case StatKind::Do:
            Put("do", stat.keyword);
            EmitBlock(*stat.blocks[0]);
            Put("end", stat.blocks[0]->close);
            return;
        case StatKind::Return:
            // Wrapped so a continue label may follow it at the end of a loop body.
            Put("do return", stat.keyword);
            EmitList(stat.values);
            Put("end");
            return;
        case StatKind::Break:
            Put("break", stat.keyword);
            Put(";");
            return;
        case StatKind::Continue: {
            LoopLabel& label = functions_.back().loops.back();
            label.used = true;
            Put("goto __vx_continue" + std::to_string(label.id), stat.keyword);
            Put(";");
            return;
        }
        }
    }

    // Writes `left op (right)`, joining texts through the join helper.
    void EmitCombined(const std::string& left, const std::string& op, const Expr& right) {
        if (op == "..") {
            usesConcat_ = true;
            Put("(__vx_cat(" + left + ", (");
            EmitExpr(right);
            Put(")))");
            return;
        }
        Put(left + " " + op + " (");
        EmitExpr(right);
        Put(")");
    }

    void EmitCompound(const Stat& stat) {
        const Expr& target = *stat.targets[0];
        if (target.kind == ExprKind::Local || target.kind == ExprKind::Global) {
            const std::string name = target.kind == ExprKind::Local || !IsLuaOnlyKeyword(target.text)
                                         ? LocalName(target.text)
                                         : "_ENV[\"" + target.text + "\"]";
            Put(name + " =", target.location.begin);
            EmitCombined(name, stat.op, *stat.values[0]);
            Put(";");
            return;
        }
        // The object and key are evaluated once, as the compound assignment does.
        Put("do local __vx_o", target.location.begin);
        if (target.kind == ExprKind::IndexExpr) Put(", __vx_k");
        Put("=");
        EmitExpr(*target.object);
        std::string slot;
        if (target.kind == ExprKind::IndexExpr) {
            Put(",");
            EmitExpr(*target.index);
            slot = "__vx_o[__vx_k]";
        } else {
            slot = "__vx_o[" + Quote(target.text) + "]";
        }
        Put("; " + slot + " =");
        EmitCombined(slot, stat.op, *stat.values[0]);
        Put("end;");
    }

    // Whether the block holds a continue of the loop whose body it is.
    static bool HasContinue(const Block& block) {
        for (const Stat* stat : block.body) {
            if (stat->kind == StatKind::Continue) return true;
            if (stat->kind == StatKind::If || stat->kind == StatKind::Do)
                for (const Block* inner : stat->blocks)
                    if (HasContinue(*inner)) return true;
        }
        return false;
    }

    struct LocalFinder : Visitor {
        const std::set<const Local*>* locals = nullptr;
        const Local* found = nullptr;
        bool VisitExpr(const Expr& e) override {
            if (!found && e.kind == ExprKind::Local && locals->count(e.local)) found = e.local;
            return true;
        }
    };

    void EmitRepeat(const Stat& stat) {
        const Block& body = *stat.blocks[0];
        // A continue jumps to the condition. When a local is declared after it, the jump
        // would enter that local's scope, so the body gets a block of its own; that only
        // works while the condition reads none of the body's locals.
        std::size_t firstContinue = body.body.size();
        for (std::size_t i = 0; i < body.body.size(); ++i) {
            const Stat* s = body.body[i];
            Block single;
            single.body.push_back(const_cast<Stat*>(s));
            if (HasContinue(single)) {
                firstContinue = i;
                break;
            }
        }
        bool localAfterContinue = false;
        std::set<const Local*> bodyLocals;
        int continueLine = 0;
        for (std::size_t i = 0; i < body.body.size(); ++i) {
            const Stat* s = body.body[i];
            if (s->kind == StatKind::Local || s->kind == StatKind::LocalFunction) {
                for (const Local* local : s->locals) bodyLocals.insert(local);
                if (i > firstContinue) localAfterContinue = true;
            }
            if (i == firstContinue) continueLine = s->location.begin.line + 1;
        }
        const bool wrap = firstContinue < body.body.size() && localAfterContinue;
        if (wrap) {
            LocalFinder finder;
            finder.locals = &bodyLocals;
            Walk(*stat.values[0], finder);
            if (finder.found)
                Fail(stat.values[0]->location.begin,
                     "Local " + finder.found->name +
                         " used as the repeat loop condition is undefined because continue statement on line " +
                         std::to_string(continueLine) + " jumps over it");
        }
        Put("repeat", stat.keyword);
        if (wrap) Put("do");
        functions_.back().loops.push_back({++labels_, false});
        EmitBlock(body);
        const LoopLabel label = functions_.back().loops.back();
        functions_.back().loops.pop_back();
        if (wrap) Put("end", body.close);
        if (label.used) Put("::__vx_continue" + std::to_string(label.id) + "::", body.close);
        Put("until", body.close);
        EmitExpr(*stat.values[0]);
        Put(";");
    }

    void EmitFunctionName(const Expr& name) {
        if (name.kind == ExprKind::IndexName) {
            EmitFunctionName(*name.object);
            if (IsLuaOnlyKeyword(name.text)) Fail(name.indexLocation.begin, "'goto' cannot name a function here");
            Put(std::string(name.method ? ":" : ".") + name.text, name.indexLocation.begin);
            return;
        }
        EmitExpr(name);
    }

    void EmitFunctionBody(const Function& function) {
        Put("(");
        bool first = true;
        for (const Local* param : function.params) {
            if (!first) Put(",");
            first = false;
            Put(LocalName(param->name), param->location.begin);
        }
        if (function.vararg) Put(first ? "..." : ", ...");
        Put(")");
        functions_.push_back({function.vararg, {}});
        EmitBlock(*function.body);
        functions_.pop_back();
        Put("end", function.body->close);
    }

    // ---- expressions ----

    struct Priority {
        int left;
        int right;
    };

    // The operators' binding, the same in Luau and Lua 5.4 for every operator Luau has.
    static Priority PriorityOf(const std::string& op) {
        if (op == "or") return {1, 1};
        if (op == "and") return {2, 2};
        if (op == "==" || op == "~=" || op == "<" || op == "<=" || op == ">" || op == ">=") return {3, 3};
        if (op == "..") return {9, 8};
        if (op == "+" || op == "-") return {10, 10};
        if (op == "^") return {14, 13};
        return {11, 11};
    }
    static constexpr int kUnary = 12;

    // Whether an operand must be put in parentheses so that Lua reads back the same tree:
    // only where the operators' binding would otherwise regroup it, so long chains such
    // as a + b + c + ... stay flat and within Lua's nesting limit.
    static bool NeedsParens(const Expr& child, const Expr& parent, bool left) {
        const bool parentUnary = parent.kind == ExprKind::Unary;
        if (child.kind == ExprKind::Unary) return !parentUnary && left && PriorityOf(parent.text).left > kUnary;
        if (child.kind != ExprKind::Binary) return false;
        if (child.text == ".." && !IsNativeConcat(child)) return false;  // written as a call
        const Priority c = PriorityOf(child.text);
        if (parentUnary) return c.left <= kUnary;
        const Priority p = PriorityOf(parent.text);
        return left ? p.left > c.right : c.left <= p.right;
    }

    void EmitOperand(const Expr& e, const Expr& parent, bool left) {
        if (NeedsParens(e, parent, left)) {
            Put("(");
            EmitExpr(e);
            Put(")");
        } else {
            EmitExpr(e);
        }
    }

    // A bracketed operand of the if expression's short form.
    void EmitBracketed(const Expr& e) {
        const bool bracket = e.kind == ExprKind::Binary || e.kind == ExprKind::Unary;
        if (bracket) Put("(");
        EmitExpr(e);
        if (bracket) Put(")");
    }

    static bool AlwaysTruthy(const Expr& e) {
        return e.kind == ExprKind::Number || e.kind == ExprKind::String || e.kind == ExprKind::Table ||
               e.kind == ExprKind::Function || e.kind == ExprKind::True || e.kind == ExprKind::Interp;
    }

    void EmitIfElse(const Expr& e) {
        // args: condition, value, condition, value, ..., else value.
        bool simple = true;
        for (std::size_t i = 1; i + 1 < e.args.size(); i += 2)
            if (!AlwaysTruthy(*e.args[i])) simple = false;
        if (simple) {
            Put("(", e.location.begin);
            for (std::size_t i = 0; i + 1 < e.args.size(); i += 2) {
                EmitBracketed(*e.args[i]);
                Put("and");
                EmitBracketed(*e.args[i + 1]);
                Put("or");
            }
            EmitBracketed(*e.args.back());
            Put(")");
            return;
        }
        // Only the chosen branch may be evaluated, so the choice runs in a function of its own.
        const bool vararg = functions_.back().vararg;
        Put(vararg ? "((function(...)" : "((function()", e.location.begin);
        functions_.push_back({vararg, {}});
        for (std::size_t i = 0; i + 1 < e.args.size(); i += 2) {
            Put(i == 0 ? "if" : "elseif");
            EmitExpr(*e.args[i]);
            Put("then return");
            EmitExpr(*e.args[i + 1]);
        }
        Put("else return");
        EmitExpr(*e.args.back());
        functions_.pop_back();
        Put(vararg ? "end end)(...))" : "end end)())");
    }

    static bool IsText(const Expr& e) { return e.kind == ExprKind::String || e.kind == ExprKind::Interp; }
    static bool IsNativeConcat(const Expr& e) { return IsText(*e.object) && IsText(*e.index); }

    void EmitConcat(const Expr& e) {
        if (IsNativeConcat(e)) {
            EmitExpr(*e.object);
            Put("..");
            EmitExpr(*e.index);
            return;
        }
        // A chain a .. (b .. (c .. d)) becomes one call, so a long chain nests nothing;
        // In parentheses, so a returned join is never a tail call that would hide the line.
        // Lua holds every argument of a call in a register of its own, so a chain of more
        // than a hundred operands is joined a hundred at a time: each call's result becomes the
        // first operand of the next. Operands are still evaluated in order; only the pairing of
        // __concat metamethods across those hundred-operand seams differs from one long join.
        std::vector<const Expr*> operands;
        const Expr* link = &e;
        while (link->kind == ExprKind::Binary && link->text == ".." && !IsNativeConcat(*link)) {
            operands.push_back(link->object);
            link = link->index;
        }
        operands.push_back(link);
        usesConcat_ = true;
        const std::size_t calls = (operands.size() - 1) / kJoinOperandsPerCall + 1;
        Put("(", e.location.begin);
        for (std::size_t i = 0; i < calls; ++i) Put("__vx_cat(");
        for (std::size_t i = 0; i < operands.size(); ++i) {
            if (i > 0) Put(i % kJoinOperandsPerCall == 0 ? "), " : ",");
            EmitExpr(*operands[i]);
        }
        Put("))");
    }

    // A value written out that no metamethod compares: the machine's own == is Luau's for it.
    static bool IsPlainValue(const Expr& e) {
        return e.kind == ExprKind::Nil || e.kind == ExprKind::True || e.kind == ExprKind::False ||
               e.kind == ExprKind::Number || IsText(e);
    }

    // a == b between two values that may be tables or userdata: the helper compares as Luau.
    void EmitEquality(const Expr& e) {
        usesEqual_ = true;
        const bool unequal = e.text == "~=";
        Put(unequal ? "(not __vx_eq(" : "__vx_eq(", e.location.begin);
        EmitExpr(*e.object);
        Put(",");
        EmitExpr(*e.index);
        Put(unequal ? "))" : ")");
    }

    void EmitInterp(const Expr& e) {
        usesString_ = true;
        Put("(__vx_meter(", e.location.begin);
        Put(Quote(e.strings[0]));
        for (std::size_t i = 0; i < e.args.size(); ++i) {
            Put(".. __vx_str(");
            EmitExpr(*e.args[i]);
            Put(") ..");
            Put(Quote(i + 1 < e.strings.size() ? e.strings[i + 1] : std::string()));
        }
        Put("))");
    }

    void EmitExpr(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Error:
            Fail(e.location.begin, "Expected expression");
            return;
        case ExprKind::Nil: Put("nil", e.location.begin); return;
        case ExprKind::True: Put("true", e.location.begin); return;
        case ExprKind::False: Put("false", e.location.begin); return;
        case ExprKind::Varargs: Put("...", e.location.begin); return;
        case ExprKind::Number: Put(FloatLiteral(e.number), e.location.begin); return;
        case ExprKind::String:
            Put(e.raw.size() >= 2 && e.raw[0] == '[' ? e.raw : Quote(e.text), e.location.begin);
            return;
        case ExprKind::Local:
            Put(LocalName(e.text), e.location.begin);
            return;
        case ExprKind::Global:
            Put(IsLuaOnlyKeyword(e.text) ? "_ENV[\"" + e.text + "\"]" : e.text, e.location.begin);
            return;
        case ExprKind::Group:
            Put("(", e.location.begin);
            EmitExpr(*e.object);
            Put(")");
            return;
        case ExprKind::IndexName:
            EmitExpr(*e.object);
            if (IsLuaOnlyKeyword(e.text)) Put("[\"" + e.text + "\"]", e.indexLocation.begin);
            else Put("." + e.text, e.indexLocation.begin);
            return;
        case ExprKind::IndexExpr:
            EmitExpr(*e.object);
            Put("[");
            EmitExpr(*e.index);
            Put("]");
            return;
        case ExprKind::Call:
            if (e.method) {
                const Expr& callee = *e.object;
                EmitExpr(*callee.object);
                if (IsLuaOnlyKeyword(callee.text)) Fail(callee.indexLocation.begin, "'goto' cannot name a method");
                Put(":" + callee.text, callee.indexLocation.begin);
            } else {
                EmitExpr(*e.object);
            }
            Put("(");
            EmitList(e.args);
            Put(")");
            return;
        case ExprKind::Function:
            Put("function", e.location.begin);
            EmitFunctionBody(*e.function);
            return;
        case ExprKind::Table:
            Put("{", e.location.begin);
            for (const TableItem& item : e.items) {
                if (item.kind == TableItem::Kind::Record) {
                    if (IsLuaOnlyKeyword(item.key->text)) Put("[\"" + item.key->text + "\"] =", item.key->location.begin);
                    else Put(item.key->text + " =", item.key->location.begin);
                } else if (item.kind == TableItem::Kind::General) {
                    Put("[");
                    EmitExpr(*item.key);
                    Put("] =");
                }
                EmitExpr(*item.value);
                Put(",");
            }
            Put("}");
            return;
        case ExprKind::Unary:
            if (e.text == "#") {
                // The machine's length is an integer; dividing by one makes it the double
                // Luau gives, so two lengths multiply and divide as numbers do.
                Put("(#", e.location.begin);
                EmitOperand(*e.object, e, false);
                Put("/ 1)");
                return;
            }
            Put(e.text, e.location.begin);
            EmitOperand(*e.object, e, false);
            return;
        case ExprKind::Binary:
            if (e.text == "..") {
                EmitConcat(e);
                return;
            }
            if ((e.text == "==" || e.text == "~=") && !IsPlainValue(*e.object) && !IsPlainValue(*e.index)) {
                EmitEquality(e);
                return;
            }
            EmitOperand(*e.object, e, true);
            Put(e.text);
            EmitOperand(*e.index, e, false);
            return;
        case ExprKind::IfElse:
            EmitIfElse(e);
            return;
        case ExprKind::Interp:
            EmitInterp(e);
            return;
        }
    }

    std::string out_;
    int line_ = 0;
    int labels_ = 0;
    bool usesIter_ = false;
    bool usesFor_ = false;
    bool usesLimit_ = false;
    bool usesString_ = false;
    bool usesConcat_ = false;
    bool usesEqual_ = false;
    std::vector<FunctionState> functions_;
};

}  // namespace

LowerResult LowerLuau(std::string_view source, std::string_view /*chunkName*/) {
    LowerResult result;
    ParseResult parsed = Parse(source);
    if (!parsed.errors.empty()) {
        const ParseError& first = parsed.errors.front();
        result.error = first.message;
        result.line = first.location.begin.line + 1;
        result.column = first.location.begin.column;
        return result;
    }
    Lowerer lowerer;
    std::string lua = lowerer.Run(*parsed.root);
    if (!lowerer.error.empty()) {
        result.error = lowerer.error;
        result.line = lowerer.errorAt.line + 1;
        result.column = lowerer.errorAt.column;
        return result;
    }
    result.ok = true;
    result.lua = std::move(lua);
    return result;
}

}  // namespace vesk::script::luau
