// The formula language, through IntSwissKnife and SwissKnife nodes.

#include "Corvex/Exception.h"
#include "Corvex/GenApi/NodeMap.h"
#include "Corvex/GenApi/Pointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using namespace Corvex::GenApi;

// Wraps the given nodes in a complete register description that also holds the constants 7, -2 and
// 0.5, which the formula helpers bind as S, M and H. The text of nodes goes in verbatim as XML, so
// a formula inside it must have passed through Escape first.
std::string Description(const std::string& nodes)
{
    return R"(<?xml version="1.0"?>
<RegisterDescription ModelName="M" VendorName="V" StandardNameSpace="None" SchemaMajorVersion="1"
  SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
  ProductGuid="0" VersionGuid="0" xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Integer Name="Seven"><Value>7</Value></Integer>
  <Integer Name="MinusTwo"><Value>-2</Value></Integer>
  <Float Name="Half"><Value>0.5</Value></Float>
)" + nodes +
           "\n</RegisterDescription>\n";
}

// Formulas use characters that XML reserves, as in "S = 7 && M = -2" or "3 <> 3". Working through
// the input one character at a time means the ampersand of an entity just written is not escaped
// again.
std::string Escape(const std::string& formula)
{
    std::string text;
    for (char c : formula)
    {
        if (c == '&')
            text += "&amp;";
        else if (c == '<')
            text += "&lt;";
        else if (c == '>')
            text += "&gt;";
        else
            text += c;
    }
    return text;
}

// Builds a fresh node map for each call, so no formula can affect the next. Exceptions from
// loading and from evaluating both pass to the caller, and the error tests rely on that without
// telling which step threw.
int64_t IntFormula(const std::string& formula)
{
    NodeMap map;
    map.LoadXMLFromString(Description(R"(<IntSwissKnife Name="F">
      <pVariable Name="S">Seven</pVariable><pVariable Name="M">MinusTwo</pVariable><pVariable Name="H">Half</pVariable>
      <Formula>)" + Escape(formula) + "</Formula></IntSwissKnife>"));
    return CIntegerPtr(map.GetNode("F"))->GetValue();
}

// Takes the same formula text and variables as IntFormula but evaluates in floating point: "7 / 2"
// gives 3.5 here and 3 there.
double FloatFormula(const std::string& formula)
{
    NodeMap map;
    map.LoadXMLFromString(Description(R"(<SwissKnife Name="F">
      <pVariable Name="S">Seven</pVariable><pVariable Name="M">MinusTwo</pVariable><pVariable Name="H">Half</pVariable>
      <Formula>)" + Escape(formula) + "</Formula></SwissKnife>"));
    return CFloatPtr(map.GetNode("F"))->GetValue();
}

TEST(Formula, IntegerEvaluation)
{
    // Several rows pin down grouping. "2 ** 3 ** 2" groups from the right, 2 ** 9 = 512, where
    // left grouping would give 64. "-2 ** 2" negates after the power, and "1 << 4 + 1" adds first,
    // so it shifts by 5 to give 32.
    const struct
    {
        const char* formula;
        int64_t expected;
    } cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"7 / 2", 3},
        {"-7 / 2", -3},
        {"7 % 3", 1},
        {"2 ** 10", 1024},
        {"2 ** 3 ** 2", 512},
        {"-2 ** 2", -4},
        {"1 << 4 + 1", 32},
        {"0x12345678 & 0x10305070", 0x10305070},
        {"0xF0 | 0x0F", 0xFF},
        {"0xFF ^ 0x0F", 0xF0},
        {"~0", -1},
        {"256 >> 4", 16},
        {"(0 && 1) ? 2 : 3", 3},
        {"1 || 0", 1},
        {"!5", 0},
        {"3 = 3", 1},
        {"3 <> 3", 0},
        {"2 < 3", 1},
        {"2 >= 3", 0},
        {"1 ? 2 : 0 ? 3 : 4", 2},
        {"S * M", -14},
        {"S * H", 4},      // 3.5 rounds to the nearest integer
        {"S / 2 * 2", 6},  // integer division stays integer
        {"ABS(M)", 2},
        {"SGN(M)", -1},
        {"NEG(S)", -7},
        {"NEG(-9223372036854775807 - 1)", INT64_MIN},  // wraps as unary minus does
        {"ABS(-9223372036854775807 - 1)", INT64_MIN},
        {"-(-9223372036854775807 - 1)", INT64_MIN},
        {"TRUNC(3.7)", 3},
        {"FLOOR(-3.5)", -4},
        {"CEIL(3.2)", 4},
        {"ROUND(2.5)", 3},
        {"S = 7 && M = -2", 1},
        {"1 + 2 = 3", 1},
        {"6 & 3 = 2", 0},  // '=' binds tighter than '&'
        {"(6 & 3) = 2", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntFormula(c.formula), c.expected) << c.formula;
}

TEST(Formula, FloatEvaluation)
{
    const struct
    {
        const char* formula;
        double expected;
    } cases[] = {
        {"7 / 2", 3.5},
        {"S / 2", 3.5},
        {"1000000 / 30000", 1000000.0 / 30000.0},
        {"SQRT(16)", 4.0},
        {"2 ** -1", 0.5},
        {"PI", M_PI},
        {"E", M_E},
        {"LN(E)", 1.0},
        {"LG(1000)", 3.0},
        {"EXP(0)", 1.0},
        {"SIN(0) + COS(0)", 1.0},
        {"ATAN(1) * 4", M_PI},
        {"ROUND(3.14159, 2)", 3.14},
        {"H * 3", 1.5},
        {"(S > 3) * 1.5", 1.5},
        {"ASIN(1) * 2", M_PI},
        {"ACOS(1)", 0.0},
        {"TAN(0)", 0.0},
        {"1.5e3", 1500.0},
    };
    // The tolerance is absolute and leaves room for rounding in functions such as LN and ATAN,
    // whose results need not be exact.
    for (const auto& c : cases)
        EXPECT_NEAR(FloatFormula(c.formula), c.expected, 1e-12) << c.formula;
}

TEST(Formula, LiteralsBeyondTheirTypeAreErrorsInTheFormula)
{
    // The hexadecimal literal needs 65 bits, and the last entry is a 1 followed by 400 zeros,
    // beyond the range of a double. Multiplying by 0 does not excuse the oversized literal in the
    // second entry.
    const std::string tooLarge[] = {"1e999", "1.5E+400 * 0", "0x1FFFFFFFFFFFFFFFF", "1" + std::string(400, '0')};
    for (const std::string& formula : tooLarge)
    {
        try
        {
            FloatFormula(formula);
            ADD_FAILURE() << "no error for " << formula;
        }
        catch (const Corvex::Exception& error)
        {
            EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_PROPERTY) << formula;
            // Syntax and nesting errors carry the same error code, so only the message text shows
            // that the literal's size was the cause.
            EXPECT_NE(std::string(error.GetErrorMessage()).find("too large"), std::string::npos)
                << error.GetErrorMessage();
        }
    }
    EXPECT_EQ(FloatFormula("1e-400 + H"), 0.5);  // below the smallest double: zero
    // A literal that fills all 64 bits is accepted and read as the signed value -1, hence -1 + 0.5
    // = -0.5. Both values are exact in binary, so plain equality works.
    EXPECT_EQ(FloatFormula("0xFFFFFFFFFFFFFFFF + 0.5"), -0.5);
}

std::string Repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A description may hold any text: nesting that would take the parser or the
// evaluation through the whole stack is an error in the formula.
TEST(Formula, NestingBeyondAnyRealFormulaIsAnErrorNotAStackOverflow)
{
    const struct
    {
        // Holds its own string because these formulas are concatenated at run time; a pointer into
        // the temporary would dangle after the initializer.
        std::string formula;
        const char* why;
    } cases[] = {
        {Repeated("(", 100000) + "1" + Repeated(")", 100000), "nested too deeply"},
        {Repeated("-", 100000) + "1", "nested too deeply"},
        {Repeated("S ? 1 : ", 50000) + "0", "nested too deeply"},
        {Repeated("ABS(", 50000) + "1" + Repeated(")", 50000), "nested too deeply"},
        {"1" + Repeated(" + 1", 100000), "more than 1024 operations"},
        {"2" + Repeated(" ** 1", 100000), "nested too deeply"},
    };
    for (const auto& c : cases)
    {
        try
        {
            IntFormula(c.formula);
            ADD_FAILURE() << "no error for " << c.formula.substr(0, 40) << "...";
        }
        catch (const Corvex::Exception& error)
        {
            EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_PROPERTY) << c.formula.substr(0, 40);
            EXPECT_NE(std::string(error.GetErrorMessage()).find(c.why), std::string::npos) << error.GetErrorMessage();
        }
    }
    // Deep, but within what any real formula needs.
    EXPECT_EQ(IntFormula(Repeated("(", 100) + "S" + Repeated(")", 100)), 7);
    // 1000 additions stay under the limit of 1024 operations that the 100000-term sum above
    // exceeds.
    EXPECT_EQ(IntFormula("0" + Repeated(" + 1", 1000)), 1000);
    // An even number of minus signs cancels out, leaving S.
    EXPECT_EQ(IntFormula(Repeated("-", 200) + "S"), 7);
}

TEST(Formula, ErrorsSayWhereAndWhy)
{
    // In order: a missing operand, an unclosed parenthesis, an unknown function, an unknown name,
    // a stray character and a conditional without its else branch.
    const char* broken[] = {"1 +", "(1", "FOO(1)", "NoSuchName + 1", "1 $ 2", "1 ? 2"};
    for (const char* formula : broken)
    {
        try
        {
            IntFormula(formula);
            ADD_FAILURE() << "no error for " << formula;
        }
        catch (const Corvex::Exception& error)
        {
            EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_PROPERTY) << formula;
            EXPECT_NE(std::string(error.GetErrorMessage()).find("Formula"), std::string::npos)
                << error.GetErrorMessage();
        }
    }
    try
    {
        // M + 2 is -2 + 2 = 0. The formula is well formed and fails only when evaluated, so the
        // expected code is the run-time one, not the property error used for malformed text.
        IntFormula("S / (M + 2)");
        ADD_FAILURE() << "division by zero accepted";
    }
    catch (const Corvex::Exception& error)
    {
        EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_RUN_TIME);
    }
}

}  // namespace
