// SwissKnife and Converter (and their integer forms): numbers computed by formulas.

#include "KindSupport.h"

#include "../Formula.h"

namespace Corvex::GenApi::engine
{

namespace
{

// pVariable, Constant and Expression elements as formula symbols.
FormulaSymbols SymbolsOf(SpecReader& reader)
{
    // Gathers everything a formula may refer to by name. Variables become resolved nodes,
    // constants become numbers, and expressions stay as text.
    FormulaSymbols symbols;
    for (const XmlElement* element : reader.All("pVariable"))
    {
        const std::string* variable = element->Attribute("Name");
        if (variable == nullptr)
            reader.Error(element, "<pVariable> without a Name attribute");
        symbols.variables.emplace_back(*variable, reader.Resolve(*element, element->text));
    }
    for (const XmlElement* element : reader.All("Constant"))
    {
        const std::string* constant = element->Attribute("Name");
        if (constant == nullptr)
            reader.Error(element, "<Constant> without a Name attribute");
        // Keeps whole numbers as integers so that integer formulas do not go through floats: 10
        // becomes an Int, 0.5 a Float.
        const auto integer = ParseInteger(element->text);
        symbols.constants.emplace_back(*constant,
                                       integer ? Number::Int(*integer) : Number::Float(reader.FloatOf(*element)));
    }
    for (const XmlElement* element : reader.All("Expression"))
    {
        const std::string* expression = element->Attribute("Name");
        if (expression == nullptr)
            reader.Error(element, "<Expression> without a Name attribute");
        symbols.expressions.emplace_back(*expression, element->text);
    }
    // Holds the reader by reference, so the lookup must not be called after the reader is gone.
    // Both Configure methods keep the symbols local.
    symbols.lookupNode = [&reader](const std::string& name) { return reader.Lookup(name); };
    return symbols;
}

// Compiles one formula and reports a failure against its XML element, so the message points at the
// place in the description. A null element means the formula is missing and is an error too;
// neither failure path returns.
Formula CompileAt(SpecReader& reader, const XmlElement* element, const FormulaSymbols& symbols, bool floatMode)
{
    if (element == nullptr)
        reader.Error(nullptr, "has no formula");
    try
    {
        return Formula::Compile(element->text, symbols, floatMode);
    }
    catch (const Exception& error)
    {
        reader.Error(element, error.GetErrorMessage());
    }
}

// A read-only number computed from other nodes. V picks the number type and the formula mode
// together: double compiles in float mode, int64_t in integer mode.
template <class V>
class SwissKnifeKind final : public NumberKind<V>
{
public:
    using NumberKind<V>::NumberKind;

    const char* KindName() const override { return std::is_same_v<V, double> ? "SwissKnife" : "IntSwissKnife"; }

    void Configure(SpecReader& reader) override
    {
        NumberKind<V>::Configure(reader);
        const FormulaSymbols symbols = SymbolsOf(reader);
        m_formula = CompileAt(reader, reader.One("Formula"), symbols, std::is_same_v<V, double>);
        reader.One("Slope");
    }

    EAccessMode BaseAccess() override { return RO; }
    // The cache flag is ignored; the formula is evaluated on each call.
    V Read(bool) override { return NumberAs<V>(m_formula.Evaluate()); }
    // The base class depends on V, so its members must be named through this-> to be found.
    void Write(V, bool) override { this->NotSupported("SetValue"); }
    // A formula gives no range of its own, so the limits start from the full range of V.
    V Min() override { return MinOf(Source<V>{}, Lowest<V>(), this->style); }
    V Max() override { return MaxOf(Source<V>{}, Highest<V>(), this->style); }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        // The nodes the formula uses are what this value depends on.
        out.insert(out.end(), m_formula.Nodes().begin(), m_formula.Nodes().end());
    }

private:
    Formula m_formula;
};

// Shows another node's value in converted form. Read passes the target's number through
// FormulaFrom, and Write passes the new value through FormulaTo and on to the target. With
// FormulaFrom TO*0.5 and FormulaTo FROM/0.5, a target of 20 reads as 10, and writing 10 stores 20.
template <class V>
class ConverterKind final : public NumberKind<V>
{
public:
    using NumberKind<V>::NumberKind;

    const char* KindName() const override { return std::is_same_v<V, double> ? "Converter" : "IntConverter"; }

    void Configure(SpecReader& reader) override
    {
        NumberKind<V>::Configure(reader);
        const FormulaSymbols base = SymbolsOf(reader);
        FormulaSymbols symbols = base;
        // Must be set before the two compilations, since these formulas also refer to the value
        // being converted.
        symbols.fromTo = true;
        m_to = CompileAt(reader, reader.One("FormulaTo"), symbols, std::is_same_v<V, double>);
        m_from = CompileAt(reader, reader.One("FormulaFrom"), symbols, std::is_same_v<V, double>);
        m_target = reader.Ref("pValue");
        // The other methods use m_target without a check, so a converter without one must fail
        // here.
        if (m_target == nullptr)
            reader.Error(nullptr, "has no <pValue>");
        if (const XmlElement* slope = reader.One("Slope"))
            m_slope = EnumOf<ESlope, ESlopeClass>(reader, *slope);
        reader.One("IsLinear");
    }

    EAccessMode BaseAccess() override { return m_target->AccessMode(); }

    V Read(bool ignoreCache) override
    {
        const Number to = ReadRef(m_target, ignoreCache);
        // The second argument is the target's side of the conversion; Write fills the first one,
        // the user's side, instead.
        return NumberAs<V>(m_from.Evaluate(nullptr, &to));
    }

    void Write(V value, bool verify) override
    {
        const Number from = MakeNumber<V>(value);
        m_target->WriteNumber(m_to.Evaluate(&from, nullptr), verify);
    }

    V Min() override { return MinOf(Source<V>{}, Bounds().first, this->style); }
    V Max() override { return MaxOf(Source<V>{}, Bounds().second, this->style); }
    std::optional<V> Inc() override
    {
        if constexpr (std::is_same_v<V, double>)
            return std::nullopt;
        else
            return 1;
    }

    bool CacheValid() const override
    {
        // Only FormulaFrom counts, because Read never evaluates FormulaTo.
        const auto& nodes = m_from.Nodes();
        return m_target->CacheValid() &&
               std::all_of(nodes.begin(), nodes.end(), [](const NodeImpl* node) { return node->CacheValid(); });
    }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        out.push_back(m_target);
        // Nodes of both formulas are included, so one used in both is added twice.
        for (const Formula* formula : {&m_to, &m_from})
            out.insert(out.end(), formula->Nodes().begin(), formula->Nodes().end());
    }
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override { out.push_back(m_target); }

private:
    // The target's range seen through FormulaFrom, whichever way it slopes.
    std::pair<V, V> Bounds()
    {
        // Evaluates FormulaFrom at the two ends of the target's range only, so it relies on the
        // formula running in one direction between them. With a target of 0 to 100 and the formula
        // 50-TO, the ends give 50 and -50, and the range becomes -50 to 50.
        Number low;
        Number high;
        switch (m_target->Interface())
        {
        case intfIInteger:
            // The limits are read outside the try block, so a failure of the target itself reaches
            // the caller, while a failing formula only widens the range.
            low = Number::Int(m_target->IntMin());
            high = Number::Int(m_target->IntMax());
            break;
        case intfIFloat:
            low = Number::Float(m_target->FloatMin());
            high = Number::Float(m_target->FloatMax());
            break;
        // Targets that are neither integer nor float, such as enumerations, have no limits to
        // convert.
        default: return {Lowest<V>(), Highest<V>()};
        }
        try
        {
            // Through floats, so that integer formulas cannot wrap around at the extremes.
            const Number lowAsFloat = Number::Float(low.AsFloat());
            const Number highAsFloat = Number::Float(high.AsFloat());
            const double a = m_from.Evaluate(nullptr, &lowAsFloat).AsFloat();
            const double b = m_from.Evaluate(nullptr, &highAsFloat).AsFloat();
            // A formula can run to infinity at an end, for example when it divides by a target
            // value of 0; the full range is used then.
            if (!std::isfinite(a) || !std::isfinite(b))
                return {Lowest<V>(), Highest<V>()};
            double lo = std::min(a, b);
            double hi = std::max(a, b);
            // A declared direction fixes which end is the minimum, even if the results come out
            // the other way round. For other slopes the smaller result is the minimum.
            if (m_slope == Increasing)
                lo = a, hi = b;
            else if (m_slope == Decreasing)
                lo = b, hi = a;
            if constexpr (std::is_same_v<V, double>)
                return {lo, hi};
            else
            {
                // llround has no defined result outside the int64_t range, which ends near
                // 9.22e18, so values from 9.2e18 on become the type's limit. Others round to the
                // nearest integer, halves away from zero: 2.5 gives 3.
                auto clamp = [](double x) {
                    if (x <= -9.2e18)
                        return Lowest<int64_t>();
                    if (x >= 9.2e18)
                        return Highest<int64_t>();
                    return static_cast<int64_t>(std::llround(x));
                };
                return {clamp(lo), clamp(hi)};
            }
        }
        catch (const Exception&)
        {
            // A range that cannot be computed must not make the node unusable, so the full range
            // of V is reported.
            return {Lowest<V>(), Highest<V>()};
        }
    }

    NodeImpl* m_target = nullptr;
    Formula m_to;
    Formula m_from;
    ESlope m_slope = Automatic;
};

}  // namespace

// The four functions below differ only in class and V. The node they return has just its name; its
// formulas and target come from Configure.
std::shared_ptr<NodeImpl> MakeSwissKnife(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<SwissKnifeKind<double>>(map, spec.name);
}

std::shared_ptr<NodeImpl> MakeIntSwissKnife(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<SwissKnifeKind<int64_t>>(map, spec.name);
}

std::shared_ptr<NodeImpl> MakeConverter(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<ConverterKind<double>>(map, spec.name);
}

std::shared_ptr<NodeImpl> MakeIntConverter(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<ConverterKind<int64_t>>(map, spec.name);
}

}  // namespace Corvex::GenApi::engine
