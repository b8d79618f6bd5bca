// libFuzzer target for the formula language. The first input byte sets the
// mode (bit 0: float arithmetic, bit 1: converter with FROM and TO); the rest
// is the formula, compiled with a few constants and evaluated.

#include "Corvex/Exception.h"
#include "genapi/Formula.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Corvex::GenApi::engine;
    if (size < 1)
        return 0;
    FormulaSymbols symbols;
    symbols.constants = {{"A", Number::Int(7)}, {"B", Number::Float(-2.5)}, {"BIG", Number::Int(INT64_MIN)}};
    symbols.expressions = {{"E", "A*2+B"}};
    symbols.fromTo = (data[0] & 2) != 0;
    symbols.lookupNode = [](const std::string&) -> Corvex::GenApi::Node::NodeImpl* { return nullptr; };
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try
    {
        const Formula formula = Formula::Compile(text, symbols, (data[0] & 1) != 0);
        const Number from = Number::Int(INT64_MAX), to = Number::Float(0.5);
        formula.Evaluate(&from, &to);
    }
    catch (const Corvex::Exception&)
    {
    }
    return 0;
}
