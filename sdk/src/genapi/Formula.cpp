/*
 * Turns formula text into a flat list of operations and computes a value from it. Tokenize splits
 * the text, and FormulaParser walks the tokens by recursive descent, appending operations to the
 * formula, each naming its operands by index into the same list. Compile stores the index of the
 * last result as the root, and Evaluate starts the recursive Eval there, which reads nodes as it
 * meets them. Errors in the text surface while compiling; division by zero or a missing FROM or TO
 * surfaces only during evaluation. Integer arithmetic wraps through unsigned casts, because signed
 * overflow is undefined in C++.
 */
#include "Formula.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

namespace Corvex::GenApi::engine
{

namespace
{

// Token kinds describe spelling, not meaning: Minus serves both the unary and the binary operator,
// and the parser decides which by where it stands. Two spellings can share a kind, as "<>" and
// "!=" both become NotEq.
enum class Tok
{
    End,
    Number,
    Name,
    LParen,
    RParen,
    Comma,
    Question,
    Colon,
    Plus,
    Minus,
    Star,
    Slash,
    Percent,
    Power,
    Amp,
    AndAnd,
    Bar,
    OrOr,
    Caret,
    Tilde,
    Bang,
    Shl,
    Shr,
    Less,
    Greater,
    LessEq,
    GreaterEq,
    Eq,
    NotEq,
};

// The text is filled for Name tokens and the number for Number tokens; other kinds carry just
// their kind and position. The position is a zero-based offset into the formula.
struct Token
{
    Tok kind = Tok::End;
    size_t position = 0;
    std::string text;
    Number number;
};

// Adds one to the offset so that the message counts characters from 1. Being noreturn, it lets
// parser functions with a result end in a call to it without a return statement.
[[noreturn]] void SyntaxError(const std::string& formula, size_t position, const std::string& why)
{
    Fail(GENICAM_ERR_PROPERTY, "Formula '" + formula + "': " + why + " at position " + std::to_string(position + 1));
}

// Takes the longest operator that matches at each point, so "a<<b" gives one Shl and not two Less.
// The list it returns ends in an End token, which the parser relies on to stop.
std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = text.size();
    auto push = [&](Tok kind, size_t start) { tokens.push_back(Token{kind, start, {}, {}}); };
    while (i < n)
    {
        const char c = text[i];
        // The cast to unsigned char is needed at each of these character tests: a plain char may
        // be negative for non-ASCII bytes, and the ctype functions are undefined for such values.
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        const size_t start = i;
        // A sign is never part of a number here: "-5" becomes Minus followed by 5. A leading point
        // needs a digit after it, so ".5" is a number while a lone "." ends in the unexpected
        // character error.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1]))))
        {
            Token token{Tok::Number, start, {}, {}};
            if (c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X'))
            {
                i += 2;
                const size_t digits = i;
                while (i < n && std::isxdigit(static_cast<unsigned char>(text[i])))
                    ++i;
                if (i == digits)
                    SyntaxError(text, start, "hexadecimal number without digits");
                // strtoull reports overflow through errno but does not clear it on success, so a
                // value left by an earlier call must be reset first.
                errno = 0;
                const unsigned long long value = std::strtoull(text.substr(digits, i - digits).c_str(), nullptr, 16);
                if (errno == ERANGE)
                    SyntaxError(text, start, "number too large");
                // The full 64 bits are accepted and reinterpreted as signed, so 0xFFFFFFFFFFFFFFFF
                // becomes -1. Decimal literals behave differently and turn into floats once they
                // exceed the int64 maximum.
                token.number = Number::Int(static_cast<int64_t>(value));
            }
            else
            {
                bool isFloat = false;
                while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
                    ++i;
                if (i < n && text[i] == '.')
                {
                    isFloat = true;
                    ++i;
                    while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
                        ++i;
                }
                // An exponent only when digits follow, so "2E" is not swallowed.
                if (i < n && (text[i] == 'e' || text[i] == 'E'))
                {
                    // Looks ahead with j and moves i only once a digit is found. "2E+3" is
                    // therefore the float 2000, while "2E" leaves i on the E, which becomes a Name
                    // token of its own.
                    size_t j = i + 1;
                    if (j < n && (text[j] == '+' || text[j] == '-'))
                        ++j;
                    if (j < n && std::isdigit(static_cast<unsigned char>(text[j])))
                    {
                        isFloat = true;
                        i = j;
                        while (i < n && std::isdigit(static_cast<unsigned char>(text[i])))
                            ++i;
                    }
                }
                const std::string literal = text.substr(start, i - start);
                // Beyond the largest double a literal is a mistake in the formula;
                // below the smallest it is zero, as the hardware would compute.
                auto asFloat = [&] {
                    errno = 0;
                    const double value = std::strtod(literal.c_str(), nullptr);
                    if (errno == ERANGE && std::isinf(value))
                        SyntaxError(text, start, "number too large");
                    return Number::Float(value);
                };
                if (isFloat)
                    token.number = asFloat();
                else
                {
                    errno = 0;
                    // Base 10 is fixed, so a leading zero does not mean octal: "010" is ten.
                    // 9223372036854775807 is still an integer, but 9223372036854775808 no longer
                    // fits int64 and is kept as a float of about 9.22e18.
                    const unsigned long long value = std::strtoull(literal.c_str(), nullptr, 10);
                    if (errno == ERANGE || value > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))
                        token.number = asFloat();
                    else
                        token.number = Number::Int(static_cast<int64_t>(value));
                }
            }
            tokens.push_back(token);
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
        {
            // A point belongs to the name only when a letter follows. "Gain.Max" is one name,
            // whereas "Gain.5" splits into the name "Gain" and the number .5.
            while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' ||
                             (text[i] == '.' && i + 1 < n && std::isalpha(static_cast<unsigned char>(text[i + 1])))))
                ++i;
            tokens.push_back(Token{Tok::Name, start, text.substr(start, i - start), {}});
            continue;
        }
        auto next = [&](char expected) { return i + 1 < n && text[i + 1] == expected; };
        switch (c)
        {
        case '(':
            push(Tok::LParen, start);
            ++i;
            break;
        case ')':
            push(Tok::RParen, start);
            ++i;
            break;
        case ',':
            push(Tok::Comma, start);
            ++i;
            break;
        case '?':
            push(Tok::Question, start);
            ++i;
            break;
        case ':':
            push(Tok::Colon, start);
            ++i;
            break;
        case '+':
            push(Tok::Plus, start);
            ++i;
            break;
        case '-':
            push(Tok::Minus, start);
            ++i;
            break;
        case '/':
            push(Tok::Slash, start);
            ++i;
            break;
        case '%':
            push(Tok::Percent, start);
            ++i;
            break;
        case '^':
            push(Tok::Caret, start);
            ++i;
            break;
        case '~':
            push(Tok::Tilde, start);
            ++i;
            break;
        case '*':
            if (next('*'))
            {
                push(Tok::Power, start);
                i += 2;
            }
            else
            {
                push(Tok::Star, start);
                ++i;
            }
            break;
        case '&':
            if (next('&'))
            {
                push(Tok::AndAnd, start);
                i += 2;
            }
            else
            {
                push(Tok::Amp, start);
                ++i;
            }
            break;
        case '|':
            if (next('|'))
            {
                push(Tok::OrOr, start);
                i += 2;
            }
            else
            {
                push(Tok::Bar, start);
                ++i;
            }
            break;
        case '!':
            if (next('='))
            {
                push(Tok::NotEq, start);
                i += 2;
            }
            else
            {
                push(Tok::Bang, start);
                ++i;
            }
            break;
        case '=':
            push(Tok::Eq, start);
            i += next('=') ? 2 : 1;  // "==" is taken as "="
            break;
        case '<':
            if (next('<'))
            {
                push(Tok::Shl, start);
                i += 2;
            }
            else if (next('='))
            {
                push(Tok::LessEq, start);
                i += 2;
            }
            else if (next('>'))
            {
                push(Tok::NotEq, start);
                i += 2;
            }
            else
            {
                push(Tok::Less, start);
                ++i;
            }
            break;
        case '>':
            if (next('>'))
            {
                push(Tok::Shr, start);
                i += 2;
            }
            else if (next('='))
            {
                push(Tok::GreaterEq, start);
                i += 2;
            }
            else
            {
                push(Tok::Greater, start);
                ++i;
            }
            break;
        default: SyntaxError(text, start, std::string("unexpected character '") + c + "'");
        }
    }
    // End sits one past the last character, so an "unexpected end" message points just behind the
    // text. No caller accepts this token, which keeps the parser's position from running off the
    // vector.
    tokens.push_back(Token{Tok::End, n, {}, {}});
    return tokens;
}

// Links a function name to its operation code. An arity of 2 makes the second argument optional,
// not required.
struct FunctionInfo
{
    const char* name;
    Formula::Code code;
    int arity;  // ROUND takes 1 or 2
};

// Names must be written in upper case, since the parser upper-cases what it read before comparing.
// A new function needs an entry here, a code at or after Sgn in Formula::Code and a case in Eval.
constexpr FunctionInfo kFunctions[] = {
    {"SGN", Formula::Code::Sgn, 1},   {"NEG", Formula::Code::Neg, 1},     {"ABS", Formula::Code::Abs, 1},
    {"SQRT", Formula::Code::Sqrt, 1}, {"TRUNC", Formula::Code::Trunc, 1}, {"FLOOR", Formula::Code::Floor, 1},
    {"CEIL", Formula::Code::Ceil, 1}, {"ROUND", Formula::Code::Round, 2}, {"SIN", Formula::Code::Sin, 1},
    {"COS", Formula::Code::Cos, 1},   {"TAN", Formula::Code::Tan, 1},     {"ASIN", Formula::Code::Asin, 1},
    {"ACOS", Formula::Code::Acos, 1}, {"ATAN", Formula::Code::Atan, 1},   {"EXP", Formula::Code::Exp, 1},
    {"LN", Formula::Code::Ln, 1},     {"LG", Formula::Code::Lg, 1},
};

}  // namespace

// Recursive descent, lowest precedence first:
//   ?:  ||  &&  |  ^  &  = <>  < > <= >=  << >>  + -  * / %  unary - + ! ~  **
class FormulaParser
{
public:
    // Text and symbols are kept by reference, so both must outlive the parser. Tokenizing happens
    // here, which means an invalid character throws from the constructor before any operation is
    // added.
    FormulaParser(Formula& formula, const std::string& text, const FormulaSymbols& symbols)
        : m_formula(formula), m_text(text), m_symbols(symbols), m_tokens(Tokenize(text))
    {
    }

    // Requires that the grammar used up the whole text. In "1 2" the first number parses as a
    // complete formula, and the leftover 2 is then reported instead of being ignored.
    int ParseAll()
    {
        const int root = Ternary();
        if (Peek().kind != Tok::End)
            SyntaxError(m_text, Peek().position, "unexpected text");
        return root;
    }

private:
    using Code = Formula::Code;

    const Token& Peek() const { return m_tokens[m_position]; }
    bool Accept(Tok kind)
    {
        if (Peek().kind != kind)
            return false;
        ++m_position;
        return true;
    }
    void Expect(Tok kind, const char* what)
    {
        if (!Accept(kind))
            SyntaxError(m_text, Peek().position, std::string("expected ") + what);
    }

    // Appends an operation and returns its index, which is how the parser functions pass results
    // to each other. Operands must already be in the list, so they have lower indexes and no cycle
    // can form. An operand of -1 means unused and is skipped. Depth is one more than the deepest
    // operand: 1+2+3 has depth 3, as the first sum has depth 2 and the second builds on it.
    int Add(Formula::Op op)
    {
        for (const int operand : {op.a, op.b, op.c})
            if (operand >= 0)
                op.depth = std::max(op.depth, m_formula.m_ops[static_cast<size_t>(operand)].depth + 1);
        if (op.depth > kMaxDepth)
            SyntaxError(m_text, Peek().position,
                        "more than " + std::to_string(kMaxDepth) + " operations applied one to the result of another");
        m_formula.m_ops.push_back(op);
        return static_cast<int>(m_formula.m_ops.size() - 1);
    }
    int Binary(Code code, int a, int b) { return Add(Formula::Op{code, a, b, -1, {}, nullptr}); }
    int Unary(Code code, int a) { return Add(Formula::Op{code, a, -1, -1, {}, nullptr}); }

    // Formulas come from device descriptions, that is from cameras and files:
    // one nested deeper than any real one is refused instead of exhausting the
    // stack, while parsing (nesting) and later while evaluating (depth).
    static constexpr int kMaxNesting = 256;
    // Nesting alone does not bound this, because a long chain such as 1+1+1+... is parsed in a
    // loop without nesting, yet each sum sits on the one before it and evaluation recurses through
    // them all. A chain of 1024 numbers just passes.
    static constexpr int kMaxDepth = 1024;

    // Counts one level of parentheses, function arguments, conditionals,
    // unary operators or expression references while it lives.
    class Nesting
    {
    public:
        explicit Nesting(FormulaParser& parser) : m_parser(parser)
        {
            // Throws before the increment, because the destructor does not run for an object whose
            // constructor failed; incrementing first would leave the count one too high.
            if (m_parser.m_nesting == kMaxNesting)
                SyntaxError(m_parser.m_text, m_parser.Peek().position, "nested too deeply");
            ++m_parser.m_nesting;
        }
        ~Nesting() { --m_parser.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        FormulaParser& m_parser;
    };

    // Both branches call Ternary again, so conditionals chain to the right: "a ? 1 : b ? 2 : 3"
    // reads as "a ? 1 : (b ? 2 : 3)". The level is taken even when no question mark follows.
    int Ternary()
    {
        const Nesting level(*this);
        const int condition = LogicalOr();
        if (!Accept(Tok::Question))
            return condition;
        const int whenTrue = Ternary();
        Expect(Tok::Colon, "':'");
        const int whenFalse = Ternary();
        return Add(Formula::Op{Code::Conditional, condition, whenTrue, whenFalse, {}, nullptr});
    }

    // Handles one precedence level: next parses the operands, which are of the next tighter level,
    // and the loop folds each result into the left side. For 8-4-2 left is 8, then 8-4, then
    // (8-4)-2, giving 2. The scan of the operators restarts after each match so that equal ones
    // such as * and / can be mixed in any order.
    template <class Next>
    int LeftAssociative(Next next, std::initializer_list<std::pair<Tok, Code>> operators)
    {
        int left = (this->*next)();
        for (;;)
        {
            bool matched = false;
            for (const auto& [tok, code] : operators)
            {
                if (Accept(tok))
                {
                    left = Binary(code, left, (this->*next)());
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return left;
        }
    }

    int LogicalOr() { return LeftAssociative(&FormulaParser::LogicalAnd, {{Tok::OrOr, Code::Or}}); }
    int LogicalAnd() { return LeftAssociative(&FormulaParser::BitOr, {{Tok::AndAnd, Code::And}}); }
    int BitOr() { return LeftAssociative(&FormulaParser::BitXor, {{Tok::Bar, Code::BitOr}}); }
    int BitXor() { return LeftAssociative(&FormulaParser::BitAnd, {{Tok::Caret, Code::BitXor}}); }
    // Equality binds tighter than the bit operators, as in C. "6 & 3 = 3" first compares 3 = 3,
    // giving 1, and then computes 6 & 1, which is 0.
    int BitAnd() { return LeftAssociative(&FormulaParser::Equality, {{Tok::Amp, Code::BitAnd}}); }
    int Equality()
    {
        return LeftAssociative(&FormulaParser::Relational, {{Tok::Eq, Code::Equal}, {Tok::NotEq, Code::NotEqual}});
    }
    // Comparisons can be chained but work on the 0 or 1 of the one before: "3 > 2 > 1" becomes 1 >
    // 1, which is 0.
    int Relational()
    {
        return LeftAssociative(&FormulaParser::Shift, {{Tok::LessEq, Code::LessEqual},
                                                       {Tok::GreaterEq, Code::GreaterEqual},
                                                       {Tok::Less, Code::Less},
                                                       {Tok::Greater, Code::Greater}});
    }
    int Shift()
    {
        return LeftAssociative(&FormulaParser::Additive, {{Tok::Shl, Code::ShiftLeft}, {Tok::Shr, Code::ShiftRight}});
    }
    int Additive()
    {
        return LeftAssociative(&FormulaParser::Multiplicative, {{Tok::Plus, Code::Add}, {Tok::Minus, Code::Subtract}});
    }
    int Multiplicative()
    {
        return LeftAssociative(&FormulaParser::UnaryExpression,
                               {{Tok::Star, Code::Multiply}, {Tok::Slash, Code::Divide}, {Tok::Percent, Code::Modulo}});
    }

    int UnaryExpression()
    {
        const Nesting level(*this);
        if (Accept(Tok::Minus))
            return Unary(Code::Negate, UnaryExpression());
        if (Accept(Tok::Plus))
            return Unary(Code::Plus, UnaryExpression());
        if (Accept(Tok::Bang))
            return Unary(Code::Not, UnaryExpression());
        if (Accept(Tok::Tilde))
            return Unary(Code::BitNot, UnaryExpression());
        return PowerExpression();
    }

    // "**" binds tighter than a unary sign on its left and is right-associative:
    // -2**2 is -4, 2**3**2 is 512, 2**-1 is 0.5.
    int PowerExpression()
    {
        const int base = Primary();
        if (Accept(Tok::Power))
            return Binary(Code::Power, base, UnaryExpression());
        return base;
    }

    int Primary()
    {
        const Token token = Peek();
        if (Accept(Tok::Number))
            return Add(Formula::Op{Code::Constant, -1, -1, -1, token.number, nullptr});
        if (Accept(Tok::LParen))
        {
            const int inner = Ternary();
            Expect(Tok::RParen, "')'");
            return inner;
        }
        if (Accept(Tok::Name))
        {
            // An opening parenthesis after a name settles that it is a function, so a variable
            // named "Sin" is still reachable as long as none follows it.
            if (Peek().kind == Tok::LParen)
                return Function(token);
            return Name(token);
        }
        SyntaxError(m_text, token.position, token.kind == Tok::End ? "unexpected end" : "expected a value");
    }

    // Function names match in any case, unlike the names handled by Name. A missing second
    // argument stays -1, and Eval tests for that in ROUND.
    int Function(const Token& token)
    {
        std::string upper = token.text;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const FunctionInfo& info : kFunctions)
        {
            if (upper != info.name)
                continue;
            Expect(Tok::LParen, "'('");
            const int first = Ternary();
            int second = -1;
            if (info.arity == 2 && Accept(Tok::Comma))
                second = Ternary();
            Expect(Tok::RParen, "')'");
            return Binary(info.code, first, second);
        }
        SyntaxError(m_text, token.position, "unknown function '" + token.text + "'");
    }

    // The order of the lookups decides which meaning wins. Variables, constants and expressions
    // come before the built-in names, so a description can define its own "E" or "PI", while a
    // node of the map with such a name is hidden by the built-in constant. FROM and TO are
    // ordinary names unless the symbols enable them.
    int Name(const Token& token)
    {
        const std::string& name = token.text;
        for (const auto& [variable, node] : m_symbols.variables)
            if (variable == name)
                return Variable(node);
        for (const auto& [constant, value] : m_symbols.constants)
            if (constant == name)
                return Add(Formula::Op{Code::Constant, -1, -1, -1, value, nullptr});
        for (const auto& [expression, text] : m_symbols.expressions)
        {
            if (expression != name)
                continue;
            // A name used again in the same text reuses the operations already built, so several
            // operations may share one operand.
            if (const auto known = m_expressionRoots.find(name); known != m_expressionRoots.end())
                return known->second;
            // The set holds the expressions that are still open. If A uses B and B uses A, the set
            // is {A, B} when A is met again, the insertion fails and the cycle is reported.
            if (!m_expanding.insert(name).second)
                SyntaxError(m_text, token.position, "expression '" + name + "' refers to itself");
            // The inner parser appends to the same formula, so the root it returns is a valid
            // operand here. The expression is parsed as a unit and needs no parentheses: with X
            // defined as 1+2, "X*2" is 6. Syntax errors inside it quote the expression's own text
            // and position.
            FormulaParser inner(m_formula, text, m_symbols);
            inner.m_expanding = m_expanding;
            inner.m_nesting = m_nesting;  // its recursion continues this one's
            const int root = inner.ParseAll();
            // Without this, "A + B" with a B that also uses A would be refused, as the parser for
            // B starts from a copy of this set.
            m_expanding.erase(name);
            m_expressionRoots.emplace(name, root);
            return root;
        }
        if (m_symbols.fromTo && name == "FROM")
            return Add(Formula::Op{Code::From, -1, -1, -1, {}, nullptr});
        if (m_symbols.fromTo && name == "TO")
            return Add(Formula::Op{Code::To, -1, -1, -1, {}, nullptr});
        if (name == "PI")
            return Add(Formula::Op{Code::Constant, -1, -1, -1, Number::Float(std::numbers::pi), nullptr});
        if (name == "E")
            return Add(Formula::Op{Code::Constant, -1, -1, -1, Number::Float(std::numbers::e), nullptr});
        if (m_symbols.lookupNode)
            if (Node::NodeImpl* node = m_symbols.lookupNode(name))
                return Variable(node);
        SyntaxError(m_text, token.position, "unknown name '" + name + "'");
    }

    // Lists a node once in m_nodes however often it occurs, but adds an operation for each
    // occurrence, so "A * A" reads the node twice when evaluated.
    int Variable(Node::NodeImpl* node)
    {
        auto& nodes = m_formula.m_nodes;
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end())
            nodes.push_back(node);
        return Add(Formula::Op{Code::Variable, -1, -1, -1, {}, node});
    }

    Formula& m_formula;
    const std::string& m_text;
    const FormulaSymbols& m_symbols;
    std::vector<Token> m_tokens;
    size_t m_position = 0;
    int m_nesting = 0;
    std::set<std::string> m_expanding;
    std::map<std::string, int> m_expressionRoots;
};

// The formula keeps raw node pointers from the symbols, so those nodes must stay alive as long as
// it is evaluated. The text is copied because evaluation errors quote it; the symbols are not
// needed afterwards.
Formula Formula::Compile(const std::string& text, const FormulaSymbols& symbols, bool floatMode)
{
    Formula formula;
    formula.m_text = text;
    formula.m_floatMode = floatMode;
    FormulaParser parser(formula, text, symbols);
    formula.m_root = parser.ParseAll();
    return formula;
}

// FROM and TO are needed just for formulas that use them. Comparisons and some functions yield
// integers even in float mode, so the final result is converted here: "2 > 1" gives 1.0 there and
// the integer 1 otherwise.
Number Formula::Evaluate(const Number* from, const Number* to) const
{
    if (m_root < 0)
        Fail(GENICAM_ERR_LOGICAL, "Empty formula evaluated");
    Number result = Eval(m_root, from, to);
    if (m_floatMode && !result.isFloat)
        result = Number::Float(static_cast<double>(result.i));
    return result;
}

namespace
{

bool BothInt(const Number& a, const Number& b)
{
    return !a.isFloat && !b.isFloat;
}

Number Bool(bool value)
{
    return Number::Int(value ? 1 : 0);
}

// Two's-complement negation: the most negative value is its own negative.
int64_t WrappingNegate(int64_t value)
{
    return static_cast<int64_t>(0 - static_cast<uint64_t>(value));
}

// Squares the base for each bit of the exponent and multiplies it in where the bit is set. For 3
// to the 5th, bits 101: result 3, base 9, then 81, and 3 * 81 is 243. Overflow wraps, and an
// exponent of 0 gives 1, also for base 0.
int64_t IntPower(int64_t base, int64_t exponent)
{
    int64_t result = 1;
    while (exponent > 0)
    {
        if (exponent & 1)
            result = static_cast<int64_t>(static_cast<uint64_t>(result) * static_cast<uint64_t>(base));
        base = static_cast<int64_t>(static_cast<uint64_t>(base) * static_cast<uint64_t>(base));
        exponent >>= 1;
    }
    return result;
}

// A float result that is integral and fits is returned as an integer.
Number IntegralOf(double value)
{
    // The bounds lie a little inside the int64 range of about 9.223e18, because casting a double
    // outside that range is undefined. Infinities, NaN and larger values stay floats. Callers
    // round first, so the cast drops no fraction.
    if (std::isfinite(value) && value >= -9.2e18 && value <= 9.2e18)
        return Number::Int(static_cast<int64_t>(value));
    return Number::Float(value);
}

}  // namespace

// Evaluates one operation and, through arg, the operands it needs. Operands are fetched inside the
// cases and not up front, since some of them must not be evaluated at all.
Number Formula::Eval(int index, const Number* from, const Number* to) const
{
    const Op& op = m_ops[static_cast<size_t>(index)];
    auto arg = [&](int which) {
        Number value = Eval(which, from, to);
        // In float mode this makes each operand a float, so the integer paths below are not taken:
        // 7 / 2 is 3.5 in float mode and 3 otherwise.
        if (m_floatMode && !value.isFloat)
            value = Number::Float(static_cast<double>(value.i));
        return value;
    };
    auto integral = [&](int which) { return arg(which).AsInt(); };

    switch (op.code)
    {
    case Code::Constant: return m_floatMode ? Number::Float(op.constant.AsFloat()) : op.constant;
    case Code::Variable: {
        const Number value = ReadRef(op.node);
        return m_floatMode ? Number::Float(value.AsFloat()) : value;
    }
    case Code::From:
        if (from == nullptr)
            Fail(GENICAM_ERR_LOGICAL, "Formula '" + m_text + "' uses FROM where it has no value");
        return m_floatMode ? Number::Float(from->AsFloat()) : *from;
    case Code::To:
        if (to == nullptr)
            Fail(GENICAM_ERR_LOGICAL, "Formula '" + m_text + "' uses TO where it has no value");
        return m_floatMode ? Number::Float(to->AsFloat()) : *to;
    case Code::Negate: {
        const Number a = arg(op.a);
        return a.isFloat ? Number::Float(-a.f) : Number::Int(WrappingNegate(a.i));
    }
    case Code::Plus: return arg(op.a);
    case Code::Not: return Bool(!arg(op.a).Truthy());
    case Code::BitNot: return Number::Int(~integral(op.a));
    // The right side is evaluated only when the left one does not settle the result, so nodes
    // there may go unread.
    case Code::And: return Bool(arg(op.a).Truthy() && arg(op.b).Truthy());
    case Code::Or: return Bool(arg(op.a).Truthy() || arg(op.b).Truthy());
    // Just the chosen branch is evaluated. "D = 0 ? 0 : N / D" relies on this: with an integer D
    // of 0 the division, which would fail, is never reached.
    case Code::Conditional: return arg(op.a).Truthy() ? arg(op.b) : arg(op.c);
    default: break;
    }

    // Relies on the functions standing last in Formula::Code. A function code needs a case in this
    // block, because the code behind it evaluates both a and b, and b is -1 for a function with
    // one argument.
    if (op.code >= Code::Sgn)
    {
        const Number x = arg(op.a);
        const double d = x.AsFloat();
        switch (op.code)
        {
        // NaN is neither above nor below zero and gives 0.
        case Code::Sgn: return Number::Int(d > 0 ? 1 : (d < 0 ? -1 : 0));
        // Integers wrap as unary minus does: NEG and ABS of the most negative value give it back.
        case Code::Neg: return x.isFloat ? Number::Float(-x.f) : Number::Int(WrappingNegate(x.i));
        case Code::Abs:
            return x.isFloat ? Number::Float(std::fabs(x.f)) : Number::Int(x.i < 0 ? WrappingNegate(x.i) : x.i);
        // Arguments outside a function's domain do not fail but follow the math library: SQRT(-1)
        // is NaN and LN(0) is negative infinity.
        case Code::Sqrt: return Number::Float(std::sqrt(d));
        case Code::Trunc:
            // Outside float mode the rounded value becomes an integer again, so that later
            // operations stay integer: TRUNC(7.9) / 2 is 3 there but 3.5 in float mode. FLOOR,
            // CEIL and ROUND without digits follow the same pattern.
            return x.isFloat && !m_floatMode ? IntegralOf(std::trunc(d))
                                             : (x.isFloat ? Number::Float(std::trunc(d)) : x);
        case Code::Floor:
            return x.isFloat && !m_floatMode ? IntegralOf(std::floor(d))
                                             : (x.isFloat ? Number::Float(std::floor(d)) : x);
        case Code::Ceil:
            return x.isFloat && !m_floatMode ? IntegralOf(std::ceil(d)) : (x.isFloat ? Number::Float(std::ceil(d)) : x);
        case Code::Round: {
            // A precision of zero or less acts as if none was given. Halves round away from zero,
            // so ROUND(-2.5) is -3. With digits the result is always a float: ROUND(3.14159, 2)
            // scales to 314.159, rounds to 314 and divides back to 3.14.
            const int64_t precision = op.b >= 0 ? arg(op.b).AsInt() : 0;
            if (precision <= 0)
                return x.isFloat && !m_floatMode ? IntegralOf(std::round(d))
                                                 : (x.isFloat ? Number::Float(std::round(d)) : x);
            const double scale = std::pow(10.0, static_cast<double>(precision));
            return Number::Float(std::round(d * scale) / scale);
        }
        case Code::Sin: return Number::Float(std::sin(d));
        case Code::Cos: return Number::Float(std::cos(d));
        case Code::Tan: return Number::Float(std::tan(d));
        case Code::Asin: return Number::Float(std::asin(d));
        case Code::Acos: return Number::Float(std::acos(d));
        case Code::Atan: return Number::Float(std::atan(d));
        case Code::Exp: return Number::Float(std::exp(d));
        case Code::Ln: return Number::Float(std::log(d));
        case Code::Lg: return Number::Float(std::log10(d));
        default: break;
        }
    }

    const Number a = arg(op.a);
    const Number b = arg(op.b);
    // One float operand is enough to make the operation float. In float mode this is always false.
    const bool ints = BothInt(a, b);
    switch (op.code)
    {
    case Code::Add:
        return ints ? Number::Int(static_cast<int64_t>(static_cast<uint64_t>(a.i) + static_cast<uint64_t>(b.i)))
                    : Number::Float(a.AsFloat() + b.AsFloat());
    case Code::Subtract:
        return ints ? Number::Int(static_cast<int64_t>(static_cast<uint64_t>(a.i) - static_cast<uint64_t>(b.i)))
                    : Number::Float(a.AsFloat() - b.AsFloat());
    case Code::Multiply:
        return ints ? Number::Int(static_cast<int64_t>(static_cast<uint64_t>(a.i) * static_cast<uint64_t>(b.i)))
                    : Number::Float(a.AsFloat() * b.AsFloat());
    case Code::Divide:
        if (ints)
        {
            if (b.i == 0)
                Fail(GENICAM_ERR_RUN_TIME, "Division by zero in formula '" + m_text + "'");
            // The most negative integer divided by -1 does not fit int64 and is undefined in C++,
            // so the quotient is formed by wrapping negation. Modulo has the same problem and
            // returns 0 for -1. Other quotients truncate toward zero: -7 / 2 is -3 and -7 % 2 is
            // -1.
            if (b.i == -1)
                return Number::Int(static_cast<int64_t>(0 - static_cast<uint64_t>(a.i)));
            return Number::Int(a.i / b.i);
        }
        // Floats have no zero check: dividing by 0.0 gives an infinity or NaN.
        return Number::Float(a.AsFloat() / b.AsFloat());
    case Code::Modulo:
        if (ints)
        {
            if (b.i == 0)
                Fail(GENICAM_ERR_RUN_TIME, "Division by zero in formula '" + m_text + "'");
            return Number::Int(b.i == -1 ? 0 : a.i % b.i);
        }
        return Number::Float(std::fmod(a.AsFloat(), b.AsFloat()));
    case Code::Power:
        // A negative exponent leaves the integers, so 2**-1 is 0.5 even outside float mode.
        if (ints && b.i >= 0)
            return Number::Int(IntPower(a.i, b.i));
        return Number::Float(std::pow(a.AsFloat(), b.AsFloat()));
    case Code::ShiftLeft: {
        const int64_t count = b.AsInt();
        // C++ leaves shifts by a negative count or by 64 and more undefined, so those give 0 here.
        // The shift is done unsigned, which lets bits move into the sign: 1 << 63 is the most
        // negative integer.
        const Number result =
            Number::Int(count >= 64 || count < 0 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(a.AsInt()) << count));
        return m_floatMode ? Number::Float(static_cast<double>(result.i)) : result;
    }
    case Code::ShiftRight: {
        const int64_t count = b.AsInt();
        const int64_t value = a.AsInt();
        // Keeps the sign, so -8 >> 1 is -4. A count out of range gives what shifting out all the
        // bits would leave: -1 for negative values and 0 for others.
        const Number result = Number::Int(count >= 64 || count < 0 ? (value < 0 ? -1 : 0) : (value >> count));
        return m_floatMode ? Number::Float(static_cast<double>(result.i)) : result;
    }
    case Code::BitAnd:
    case Code::BitOr:
    case Code::BitXor: {
        const int64_t x = a.AsInt();
        const int64_t y = b.AsInt();
        const int64_t r = op.code == Code::BitAnd ? (x & y) : (op.code == Code::BitOr ? (x | y) : (x ^ y));
        return m_floatMode ? Number::Float(static_cast<double>(r)) : Number::Int(r);
    }
    // Two integers are compared as such, since a double cannot tell neighbouring integers apart
    // beyond 2 to the 53rd. Mixed operands are compared as doubles.
    case Code::Less: return Bool(ints ? a.i < b.i : a.AsFloat() < b.AsFloat());
    case Code::Greater: return Bool(ints ? a.i > b.i : a.AsFloat() > b.AsFloat());
    case Code::LessEqual: return Bool(ints ? a.i <= b.i : a.AsFloat() <= b.AsFloat());
    case Code::GreaterEqual: return Bool(ints ? a.i >= b.i : a.AsFloat() >= b.AsFloat());
    case Code::Equal: return Bool(ints ? a.i == b.i : a.AsFloat() == b.AsFloat());
    case Code::NotEqual: return Bool(ints ? a.i != b.i : a.AsFloat() != b.AsFloat());
    default: break;
    }
    Fail(GENICAM_ERR_LOGICAL, "Unknown formula operation");
}

}  // namespace Corvex::GenApi::engine
