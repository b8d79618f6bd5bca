#pragma once

// The SwissKnife formula language: compiled once when a description loads,
// evaluated on every read.

#include "Engine.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Corvex::GenApi::engine
{

// What the names in a formula may stand for.
struct FormulaSymbols
{
    std::vector<std::pair<std::string, Node::NodeImpl*>> variables;  // pVariable
    std::vector<std::pair<std::string, Number>> constants;           // Constant
    std::vector<std::pair<std::string, std::string>> expressions;    // Expression (formula text)
    bool fromTo = false;                                             // FROM and TO (converters)
    // Any other name: a node of the map, or null.
    std::function<Node::NodeImpl*(const std::string&)> lookupNode;
};

/*
 * A compiled formula. In float mode every value is a double (as SwissKnife
 * and Converter compute); otherwise values keep their type, integer
 * arithmetic stays integer (division truncates) and a float operand makes
 * the operation float (as IntSwissKnife and IntConverter compute).
 */
class Formula
{
public:
    Formula() = default;

    // Throws GENICAM_ERR_PROPERTY with a message that shows where the text is wrong.
    static Formula Compile(const std::string& text, const FormulaSymbols& symbols, bool floatMode);

    Number Evaluate(const Number* from = nullptr, const Number* to = nullptr) const;

    bool IsEmpty() const { return m_ops.empty(); }
    const std::string& Text() const { return m_text; }
    // The nodes the formula reads.
    const std::vector<Node::NodeImpl*>& Nodes() const { return m_nodes; }

    enum class Code : uint8_t;
    struct Op;

private:
    friend class FormulaParser;
    Number Eval(int index, const Number* from, const Number* to) const;

    std::string m_text;
    bool m_floatMode = false;
    std::vector<Op> m_ops;
    int m_root = -1;
    std::vector<Node::NodeImpl*> m_nodes;
};

enum class Formula::Code : uint8_t
{
    Constant,
    Variable,  // node
    From,
    To,
    Negate,
    Plus,
    Not,
    BitNot,
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Power,
    ShiftLeft,
    ShiftRight,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Equal,
    NotEqual,
    BitAnd,
    BitXor,
    BitOr,
    And,
    Or,
    Conditional,
    // functions
    Sgn,
    Neg,
    Abs,
    Sqrt,
    Trunc,
    Floor,
    Ceil,
    Round,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Exp,
    Ln,
    Lg,
};

struct Formula::Op
{
    Code code = Code::Constant;
    int a = -1;
    int b = -1;
    int c = -1;
    Number constant;
    Node::NodeImpl* node = nullptr;
    int depth = 1;  // operations from here down to a leaf: how deep evaluation recurses
};

}  // namespace Corvex::GenApi::engine
