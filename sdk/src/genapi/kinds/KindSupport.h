/*
 * Wraps a kind's raw Read, Write, Min and Max in the checked integer or float interface of a node.
 * Calls such as ReadNumber, GetInt or SetFloat lead to Get or Set, which test access and open an
 * EvalGuard; Set checks the value before writing it, Get after reading it. Configure has to run
 * first, as it fills the NumberStyle from the description. That style also carries the imposed
 * limits, which can change later and narrow the described bounds. The value type V settles the
 * interface at compile time: calls for the other one go to NodeImpl or end in NotSupported.
 */
#pragma once

// What the node kinds share: reading enumeration elements, the range checks
// and presentation of numbers, and NumberKind, the IInteger / IFloat
// operations every number kind builds on. Private to kinds/.

#include "../Kinds.h"

#include "Corvex/GenApi/EnumClasses.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvex::GenApi::engine
{

using NodeImpl = Node::NodeImpl;

// Class is the helper that goes with E and must offer a static FromString(const char*, E*)
// returning false on unknown text. The error quotes both the element name and its text.
template <class E, class Class>
E EnumOf(SpecReader& reader, const XmlElement& element)
{
    E value{};
    if (!Class::FromString(element.text.c_str(), &value))
        reader.Error(&element, "<" + element.name + "> holds the unknown value '" + element.text + "'");
    return value;
}

// In strict mode "R" and "W" get no special treatment and go through EnumOf like other text.
inline EAccessMode AccessOf(SpecReader& reader, const XmlElement& element)
{
    // Tolerated: "R" and "W", as some descriptions write them.
    if (!reader.Strict() && element.text == "R")
        return RO;
    if (!reader.Strict() && element.text == "W")
        return WO;
    return EnumOf<EAccessMode, EAccessModeClass>(reader, element);
}

template <class V>
constexpr V Lowest()
{
    // Not min(): for double that is the smallest positive normal number, which would shut zero and
    // negative values out of the default range.
    return std::numeric_limits<V>::lowest();
}

template <class V>
constexpr V Highest()
{
    // Finite for double, so an infinite value fails CheckRange even where no maximum is described.
    return std::numeric_limits<V>::max();
}

template <class V>
const char* TypeWord()
{
    return std::is_same_v<V, double> ? "Float" : "Integer";
}

template <class V>
std::string ValueText(V value)
{
    // std::to_string would print a double with six decimals and show 1e-9 as 0.000000, which makes
    // a range message useless.
    if constexpr (std::is_same_v<V, double>)
        return FormatFloatExact(value);
    else
        return std::to_string(value);
}

// The range every number kind checks on a verified read or write.
template <class V>
void CheckRange(const NodeImpl& node, V value, V min, V max, std::optional<V> inc)
{
    if (value < min)
        Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + ValueText(value) + " must be greater than or equal " +
                                           ValueText(min) + " : " + node.Describe());
    if (value > max)
        Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + ValueText(value) + " must be smaller than or equal " +
                                           ValueText(max) + " : " + node.Describe());
    // An increment of zero or less counts as no increment, which also keeps zero out of the
    // division and the modulo below.
    if (!inc || *inc <= 0)
        return;
    if constexpr (std::is_same_v<V, double>)
    {
        // The tolerance is a fraction of one step, not of the value. With min 0 and inc 0.1, the
        // value 0.3 gives 2.9999999999999996 steps and passes, while 0.25 gives 2.5 and fails.
        const double steps = (value - min) / *inc;
        if (std::fabs(steps - std::round(steps)) > 1e-6)
            Fail(GENICAM_ERR_OUT_OF_RANGE,
                 "Value " + ValueText(value) + " must be Min + n * " + ValueText(*inc) + " : " + node.Describe());
    }
    else
    {
        // Subtracted as unsigned because the signed difference can overflow when min is near the
        // lowest int64_t. By now value >= min, so the result is the true distance: value 5, min
        // -3, inc 4 gives 8 % 4 = 0 and passes.
        if ((static_cast<uint64_t>(value) - static_cast<uint64_t>(min)) % static_cast<uint64_t>(*inc) != 0)
            Fail(GENICAM_ERR_OUT_OF_RANGE,
                 "Value " + ValueText(value) + " must be Min + n * " + ValueText(*inc) + " : " + node.Describe());
    }
}

// Presentation of a number: unit, representation, display hints, impositions.
template <class V>
struct NumberStyle
{
    std::string unit;
    ERepresentation representation = PureNumber;
    EDisplayNotation notation = fnAutomatic;
    int64_t precision = 6;
    // Starting at the limits of the type makes the imposed bounds neutral: std::max and std::min
    // then return the described bound until something is imposed.
    V imposedMin = Lowest<V>();
    V imposedMax = Highest<V>();

    // An element that is absent leaves the default in place. The imposed bounds are not part of
    // the description and are left alone here.
    void Configure(SpecReader& reader)
    {
        if (auto text = reader.Text("Unit"))
            unit = *text;
        if (const XmlElement* element = reader.One("Representation"))
            representation = EnumOf<ERepresentation, ERepresentationClass>(reader, *element);
        if (const XmlElement* element = reader.One("DisplayNotation"))
            notation = EnumOf<EDisplayNotation, EDisplayNotationClass>(reader, *element);
        if (auto value = reader.Int("DisplayPrecision"))
            precision = *value;
    }
};

// Bounds shared by the number kinds: described, defaulted, then imposed.
template <class V>
V MinOf(const Source<V>& described, V fallback, const NumberStyle<V>& style)
{
    const V min = described.IsSet() ? described.Read() : fallback;
    // Imposing can narrow the range but not widen it: with a described minimum of 0, an imposed 10
    // gives 10 and an imposed -5 still gives 0.
    return std::max(min, style.imposedMin);
}

template <class V>
V MaxOf(const Source<V>& described, V fallback, const NumberStyle<V>& style)
{
    const V max = described.IsSet() ? described.Read() : fallback;
    return std::min(max, style.imposedMax);
}

// A node's bounds when it has a number node as its value.
template <class V>
V TargetMin(NodeImpl* target)
{
    // The target is asked for bounds only when it has the same interface, since a number kind
    // answers the other interface's bounds with NotSupported. An Integer that points at a Float
    // therefore falls back to the whole int64_t range.
    if constexpr (std::is_same_v<V, double>)
        return target->Interface() == intfIFloat ? target->FloatMin() : Lowest<V>();
    else
        return target->Interface() == intfIInteger ? target->IntMin() : Lowest<V>();
}

template <class V>
V TargetMax(NodeImpl* target)
{
    if constexpr (std::is_same_v<V, double>)
        return target->Interface() == intfIFloat ? target->FloatMax() : Highest<V>();
    else
        return target->Interface() == intfIInteger ? target->IntMax() : Highest<V>();
}

/*
 * The operations of IInteger / IFloat on top of a kind's Read, Write and
 * bounds. Kinds derive from it with their value type; the register kinds put
 * it on top of RegisterBase, which gives them their bytes.
 */
template <class V, class Base = NodeImpl>
class NumberKind : public Base
{
public:
    using Base::Base;
    using Base::Changed;
    using Base::Describe;
    using Base::map;
    using Base::name;
    using Base::NotSupported;
    using Base::RequireReadable;
    using Base::RequireWritable;

    // Follows from V alone. TargetMin, TargetMax and a kind's Inc compare it before they call
    // type-specific methods on another node.
    EInterfaceType Interface() const override { return std::is_same_v<V, double> ? intfIFloat : intfIInteger; }

    // ---- what a kind provides ----
    virtual V Read(bool ignoreCache) = 0;
    // Called by Set after the access check and, with verify, the range checks. The flag is passed
    // on for kinds that write through to another node, which can then check its own range.
    virtual void Write(V value, bool verify) = 0;
    // Min and Max must already include the imposed bounds from style, because Get, Set and Bound
    // use the results as they are.
    virtual V Min() = 0;
    virtual V Max() = 0;
    // No value means no step check in Set. IntInc reports that case as 1, FloatInc as an error.
    virtual std::optional<V> Inc() { return std::nullopt; }
    // An empty list means that no list restricts the value.
    virtual std::vector<V> ValidSet() { return {}; }

    // The value is read first and checked afterwards, so a failed check still costs the read. The
    // guard lives until the return and covers the evaluation of Min and Max too.
    V Get(bool verify, bool ignoreCache)
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const V value = Read(ignoreCache);
        // No increment is passed and ValidSet is not consulted, so a value that lies off the step
        // but within the bounds can still be read.
        if (verify)
            CheckRange<V>(*this, value, Min(), Max(), std::nullopt);
        return value;
    }

    // Writability is required even without verify; the flag switches off only the range, step and
    // list checks.
    void Set(V value, bool verify)
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        if (verify)
        {
            CheckRange<V>(*this, value, Min(), Max(), Inc());
            const std::vector<V> valid = ValidSet();
            // The comparison is exact, for doubles as well, with no tolerance like the one in
            // CheckRange.
            if (!valid.empty() && std::find(valid.begin(), valid.end(), value) == valid.end())
                Fail(GENICAM_ERR_OUT_OF_RANGE,
                     "Value " + ValueText(value) + " is not in the list of valid values : " + Describe());
        }
        Write(value, verify);
    }

    std::vector<V> ValidValues(bool bounded)
    {
        std::vector<V> values = ValidSet();
        // Min and Max can read other nodes, so they are evaluated only when there is something to
        // filter. The list {1, 2, 4, 8} with bounds 2 to 4 becomes {2, 4}.
        if (bounded && !values.empty())
        {
            const V min = Min();
            const V max = Max();
            std::erase_if(values, [&](V value) { return value < min || value > max; });
        }
        return values;
    }

    // The type-neutral way in: a node that refers to another one reads and writes it as a Number,
    // whichever V the other has.
    Number ReadNumber(bool verify, bool ignoreCache) override { return MakeNumber<V>(Get(verify, ignoreCache)); }
    void WriteNumber(const Number& value, bool verify) override { Set(NumberAs<V>(value), verify); }

    int64_t GetInt(bool verify, bool ignoreCache) override
    {
        // The qualified NodeImpl:: call is not dispatched virtually, so it reaches the general
        // implementation instead of coming back here.
        if constexpr (std::is_same_v<V, double>)
            return NodeImpl::GetInt(verify, ignoreCache);
        else
            return Get(verify, ignoreCache);
    }
    void SetInt(int64_t value, bool verify) override
    {
        if constexpr (std::is_same_v<V, double>)
            NodeImpl::SetInt(value, verify);
        else
            Set(value, verify);
    }
    double GetFloat(bool verify, bool ignoreCache) override
    {
        if constexpr (std::is_same_v<V, double>)
            return Get(verify, ignoreCache);
        else
            return NodeImpl::GetFloat(verify, ignoreCache);
    }
    void SetFloat(double value, bool verify) override
    {
        if constexpr (std::is_same_v<V, double>)
            Set(value, verify);
        else
            NodeImpl::SetFloat(value, verify);
    }

    int64_t IntMin() override { return Bound<int64_t>(&NumberKind::Min, "GetMin"); }
    int64_t IntMax() override { return Bound<int64_t>(&NumberKind::Max, "GetMax"); }
    double FloatMin() override { return Bound<double>(&NumberKind::Min, "GetMin"); }
    double FloatMax() override { return Bound<double>(&NumberKind::Max, "GetMax"); }
    // Reporting 1 for a missing increment agrees with IncMode, which calls an integer without a
    // value list fixedIncrement.
    int64_t IntInc() override
    {
        if constexpr (std::is_same_v<V, double>)
            NotSupported("IInteger::GetInc");
        else
            return Inc().value_or(1);
    }
    double FloatInc() override
    {
        if constexpr (std::is_same_v<V, double>)
        {
            // Callers should ask FloatHasInc first, as having no increment is an error here.
            const auto inc = Inc();
            if (!inc)
                Fail(GENICAM_ERR_LOGICAL, "The node has no increment : " + Describe());
            return *inc;
        }
        else
            NotSupported("IFloat::GetInc");
    }
    bool FloatHasInc() override { return Inc().has_value(); }
    EIncMode IncMode() override
    {
        // A list of valid values takes precedence over a described increment.
        if (!ValidSet().empty())
            return listIncrement;
        if constexpr (std::is_same_v<V, double>)
            return Inc() ? fixedIncrement : noIncrement;
        else
            return fixedIncrement;
    }
    std::vector<int64_t> IntValidValues(bool bounded) override
    {
        if constexpr (std::is_same_v<V, double>)
            NotSupported("IInteger::GetListOfValidValues");
        else
            return ValidValues(bounded);
    }
    std::vector<double> FloatValidValues(bool bounded) override
    {
        if constexpr (std::is_same_v<V, double>)
            return ValidValues(bounded);
        else
            NotSupported("IFloat::GetListOfValidValues");
    }
    void ImposeIntMin(int64_t value) override { Impose(value, true); }
    void ImposeIntMax(int64_t value) override { Impose(value, false); }
    void ImposeFloatMin(double value) override { Impose(value, true); }
    void ImposeFloatMax(double value) override { Impose(value, false); }

    ERepresentation Representation() override { return style.representation; }
    std::string Unit() const override { return style.unit; }
    EDisplayNotation DisplayNotation() const override { return style.notation; }
    int64_t DisplayPrecision() const override { return style.precision; }

    // A kind that overrides this must call it, or both the settings of Base and the presentation
    // stay at their defaults.
    void Configure(SpecReader& reader) override
    {
        Base::Configure(reader);
        style.Configure(reader);
    }

protected:
    NumberStyle<V> style;

private:
    // Calling through the member pointer still dispatches virtually, so the kind's own Min or Max
    // runs. R is the type of the interface asked for; if it differs from V the node has no such
    // bound.
    template <class R>
    R Bound(V (NumberKind::*bound)(), const char* operation)
    {
        if constexpr (!std::is_same_v<R, V>)
            NotSupported(operation);
        else
        {
            EvalGuard guard(*map, name);
            return (this->*bound)();
        }
    }

    // Moves the limit without touching the value. With 5 stored and a minimum of 10 imposed, a
    // verified Get fails until a value in range is written.
    template <class R>
    void Impose(R value, bool isMin)
    {
        if constexpr (!std::is_same_v<R, V>)
            NotSupported(isMin ? "ImposeMin" : "ImposeMax");
        else
        {
            (isMin ? style.imposedMin : style.imposedMax) = value;
            // Reported although the value is the same, because the bounds other nodes may take
            // from this one have moved.
            Changed();
        }
    }
};

// ---- the kinds, one factory each (see KindTable.cpp) ----

std::shared_ptr<NodeImpl> MakePlainNode(NodeMap::Impl& map, const NodeSpec& spec);
// The factories share one signature because KindTable.cpp keeps them as plain function pointers in
// a single table.
std::shared_ptr<NodeImpl> MakeCategory(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeInteger(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeFloat(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeSwissKnife(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeIntSwissKnife(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeConverter(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeIntConverter(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakePort(NodeMap::Impl& map, const NodeSpec& spec);
// Serves the elements IntReg, MaskedIntReg and StructEntry, which spec.kind tells apart.
std::shared_ptr<NodeImpl> MakeIntReg(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeFloatReg(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeStringReg(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeRegister(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeBoolean(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeCommand(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeString(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeEnumeration(NodeMap::Impl& map, const NodeSpec& spec);
std::shared_ptr<NodeImpl> MakeEnumEntry(NodeMap::Impl& map, const NodeSpec& spec);

}  // namespace Corvex::GenApi::engine
