/*
 * Turns the elements of a GenICam device description into live nodes that read, check and write
 * values. CreateNode chooses a class by element kind, and Configure then pulls the settings
 * through a SpecReader, which notes what was taken so that strict mode can reject leftovers. At
 * run time a request passes an access check and, if asked, a range check, then goes to a stored
 * value, another node, a formula or a register. Registers work out address and length from other
 * nodes and move bytes through a port. Link must follow Configure, because it enters the register
 * in its port's list for cache invalidation.
 */
#include "Kinds.h"

#include "Formula.h"

#include "Corvex/GenApi/EnumClasses.h"
#include "Corvex/GenApi/MemoryPort.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstring>
#include <limits>

namespace Corvex::GenApi::engine
{

using NodeImpl = Node::NodeImpl;

// ---- XmlElement / SpecReader ----

const std::string* XmlElement::Attribute(std::string_view attribute) const
{
    // The list is searched in order, so the first of two equal keys wins. Null means the attribute
    // is absent, which is how callers tell a missing Index or Name from one that is present but
    // empty.
    for (const auto& [key, value] : attributes)
        if (key == attribute)
            return &value;
    return nullptr;
}

// The two flag lists run parallel to the spec's own and inherited elements, one flag per position.
// They start out false and are set by One and All as elements are asked for by name.
SpecReader::SpecReader(const NodeSpec& spec, Resolver resolver, bool strict)
    : m_spec(spec), m_resolver(std::move(resolver)), m_strict(strict), m_usedOwn(spec.own.size(), false),
      m_usedInherited(spec.inherited.size(), false)
{
}

// Null means that the description has no such element, and callers then keep their default or
// report the gap. The pointer leads into the spec's own vectors, so it holds only while these stay
// unchanged.
const XmlElement* SpecReader::One(std::string_view name)
{
    // The node's own element wins over its StructReg's; the last occurrence counts.
    for (size_t i = m_spec.own.size(); i-- > 0;)
        if (m_spec.own[i].name == name)
        {
            // All own elements of this name are marked, not just the one returned. With two Min
            // elements holding 1 and 5, the 5 is used; without the mark on the 1, CheckAllUsed
            // would reject it as an element that does not belong to the node.
            for (size_t j = 0; j < m_spec.own.size(); ++j)
                if (m_spec.own[j].name == name)
                    m_usedOwn[j] = true;
            return &m_spec.own[i];
        }
    for (size_t i = m_spec.inherited.size(); i-- > 0;)
        if (m_spec.inherited[i].name == name)
        {
            // One mark is enough here, because CheckAllUsed looks at own elements and passes over
            // inherited ones. A StructReg may therefore carry an element that one of its entries
            // has no use for.
            m_usedInherited[i] = true;
            return &m_spec.inherited[i];
        }
    return nullptr;
}

// Own elements replace the inherited list as a whole; the two are not merged. A node with one
// pIndex of its own and two inherited ones gets just its own. The order of the description is
// kept, and an empty result is a normal answer.
std::vector<const XmlElement*> SpecReader::All(std::string_view name)
{
    std::vector<const XmlElement*> found;
    for (size_t i = 0; i < m_spec.own.size(); ++i)
        if (m_spec.own[i].name == name)
        {
            m_usedOwn[i] = true;
            found.push_back(&m_spec.own[i]);
        }
    if (!found.empty())
        return found;
    for (size_t i = 0; i < m_spec.inherited.size(); ++i)
        if (m_spec.inherited[i].name == name)
        {
            m_usedInherited[i] = true;
            found.push_back(&m_spec.inherited[i]);
        }
    return found;
}

// Keeps an absent element (no value) apart from one that is present with empty text (an empty
// string), so callers can choose their own default with value_or.
std::optional<std::string> SpecReader::Text(std::string_view name)
{
    if (const XmlElement* element = One(name))
        return element->text;
    return std::nullopt;
}

// An absent element gives no value, but one that is present with unusable text ends in Error
// inside IntOf. A mistyped number therefore cannot pass as a default.
std::optional<int64_t> SpecReader::Int(std::string_view name)
{
    if (const XmlElement* element = One(name))
        return IntOf(*element);
    return std::nullopt;
}

std::optional<double> SpecReader::Float(std::string_view name)
{
    if (const XmlElement* element = One(name))
        return FloatOf(*element);
    return std::nullopt;
}

// Null says that the element is absent. A name that leads to no node has already ended in
// Resolve's error, so callers may take null as "not described" without a further check.
NodeImpl* SpecReader::Ref(std::string_view name)
{
    if (const XmlElement* element = One(name))
        return Resolve(*element, element->text);
    return nullptr;
}

std::vector<NodeImpl*> SpecReader::Refs(std::string_view name)
{
    std::vector<NodeImpl*> nodes;
    for (const XmlElement* element : All(name))
        nodes.push_back(Resolve(*element, element->text));
    return nodes;
}

// The element and the name are separate arguments because the name can come from an attribute, as
// with pOffset, while the element supplies tag and line for the message. The result is not null,
// since Error does not return, so callers use it without a test.
NodeImpl* SpecReader::Resolve(const XmlElement& at, const std::string& nodeName)
{
    if (NodeImpl* node = m_resolver(nodeName))
        return node;
    Error(&at, "<" + at.name + "> refers to '" + nodeName + "', which is not a node of the description");
}

int64_t SpecReader::IntOf(const XmlElement& element)
{
    if (const auto value = ParseInteger(element.text))
        return *value;
    // Tolerated: an integral number written as a float ("1.0").
    if (const auto value = ParseFloat(element.text);
        value && !m_strict && std::trunc(*value) == *value && std::fabs(*value) < 9.2e18)
        return static_cast<int64_t>(*value);
    Error(&element, "<" + element.name + "> holds '" + element.text + "', which is not an integer");
}

double SpecReader::FloatOf(const XmlElement& element)
{
    if (const auto value = ParseFloat(element.text))
        return *value;
    Error(&element, "<" + element.name + "> holds '" + element.text + "', which is not a number");
}

// The comparison is exact and case-sensitive: "Yes" and "true" are accepted, "yes" and "TRUE" are
// errors. Nothing falls back to false.
bool SpecReader::YesNoOf(const XmlElement& element)
{
    if (element.text == "Yes" || element.text == "true" || element.text == "1")
        return true;
    if (element.text == "No" || element.text == "false" || element.text == "0")
        return false;
    Error(&element, "<" + element.name + "> holds '" + element.text + "', expected Yes or No");
}

// Callers rely on this not returning: Resolve, IntOf and CompileAt end with it and have no return
// statement after it. An element without a positive line number, or a null element, is reported at
// the line of the node itself.
void SpecReader::Error(const XmlElement* at, const std::string& why) const
{
    const int line = at != nullptr && at->line > 0 ? at->line : m_spec.line;
    Fail(GENICAM_ERR_PROPERTY,
         m_spec.source + ":" + std::to_string(line) + ": " + m_spec.kind + " '" + m_spec.xmlName + "': " + why);
}

// Has to run after the node's Configure, because an element nobody has asked for by then counts as
// foreign. That is why several Configure methods ask for elements they do not use: the call alone
// sets the mark. The first leftover ends the check.
void SpecReader::CheckAllUsed() const
{
    if (!m_strict)
        return;
    for (size_t i = 0; i < m_spec.own.size(); ++i)
        if (!m_usedOwn[i])
            Error(&m_spec.own[i], "element <" + m_spec.own[i].name + "> is not part of a " + m_spec.kind);
}

namespace
{

// ---- enumeration elements ----

template <class E, class Class>
E EnumOf(SpecReader& reader, const XmlElement& element)
{
    // Class is the companion that knows the texts of E, as EAccessModeClass does for EAccessMode.
    // It is passed as a template argument of its own because the language offers no way to get
    // from the enumeration to it.
    E value{};
    if (!Class::FromString(element.text.c_str(), &value))
        reader.Error(&element, "<" + element.name + "> holds the unknown value '" + element.text + "'");
    return value;
}

EAccessMode AccessOf(SpecReader& reader, const XmlElement& element)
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
    // Uses lowest() and not min(): for double, min() is the smallest positive normal number, so as
    // a default lower bound it would shut out zero and all negative values.
    return std::numeric_limits<V>::lowest();
}

template <class V>
constexpr V Highest()
{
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
    // std::to_string prints a double with six decimals, so 0.0000001 would appear as 0.000000 and
    // a message could show a value and the limit it breaks as the same number.
    if constexpr (std::is_same_v<V, double>)
        return FormatFloatExact(value);
    else
        return std::to_string(value);
}

// The range every number kind checks on a verified read or write.
template <class V>
void CheckRange(const NodeImpl& node, V value, V min, V max, std::optional<V> inc)
{
    // The bounds come before the increment on purpose: the step tests below measure the distance
    // from min, and the unsigned one relies on value being no smaller than min.
    if (value < min)
        Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + ValueText(value) + " must be greater than or equal " +
                                           ValueText(min) + " : " + node.Describe());
    if (value > max)
        Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + ValueText(value) + " must be smaller than or equal " +
                                           ValueText(max) + " : " + node.Describe());
    // A missing, zero or negative increment means that there is no grid to check. Leaving here
    // also keeps the integer branch from taking a remainder by zero.
    if (!inc || *inc <= 0)
        return;
    if constexpr (std::is_same_v<V, double>)
    {
        // Counts steps from min and allows a small error, because decimal fractions are not exact
        // in binary. With min 0 and increment 0.1, 0.3 gives about 2.9999999999999996 steps and
        // passes, while 0.35 gives 3.5 and fails.
        const double steps = (value - min) / *inc;
        if (std::fabs(steps - std::round(steps)) > 1e-6)
            Fail(GENICAM_ERR_OUT_OF_RANGE,
                 "Value " + ValueText(value) + " must be Min + n * " + ValueText(*inc) + " : " + node.Describe());
    }
    else
    {
        // Subtracts as unsigned because the signed difference can overflow: with min at the lowest
        // int64_t and value 5 it is 2^63 + 5, which only uint64_t holds. With min 3 and increment
        // 4, 11 passes (8 % 4 is 0) and 12 fails (9 % 4 is 1).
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
    // The imposed bounds start at the ends of the type, so MinOf and MaxOf can apply them without
    // asking whether anything was imposed.
    V imposedMin = Lowest<V>();
    V imposedMax = Highest<V>();

    // An element that is absent leaves the default above in place. The imposed bounds are not read
    // here: they are set at run time through ImposeIntMin, ImposeFloatMax and the like.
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
    // Read on each call instead of being stored, because the bound may come from a node (pMin)
    // whose value changes while the device runs.
    const V min = described.IsSet() ? described.Read() : fallback;
    // An imposed bound can narrow the range but not widen it: with a described minimum of 10, an
    // imposed 20 gives 20, while an imposed 5 still gives 10.
    return std::max(min, style.imposedMin);
}

template <class V>
V MaxOf(const Source<V>& described, V fallback, const NumberStyle<V>& style)
{
    // The fallback applies when the description names no bound. The result is not compared with
    // the minimum, so a minimum of 10 with an imposed maximum of 5 leaves an empty range, and
    // CheckRange then refuses any integer.
    const V max = described.IsSet() ? described.Read() : fallback;
    return std::min(max, style.imposedMax);
}

// A node's bounds when it has a number node as its value.
template <class V>
V TargetMin(NodeImpl* target)
{
    // Takes over the target's bound only when both have the same number type. A Float on top of an
    // integer node gets no limit from here; a verified write is still passed to that node with the
    // verify flag, where its own checks apply.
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
 * bounds. Kinds derive from it with their value type.
 */
template <class V>
class NumberKind : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return std::is_same_v<V, double> ? intfIFloat : intfIInteger; }

    // ---- what a kind provides ----
    virtual V Read(bool ignoreCache) = 0;
    // Set calls this after its checks. A kind that forwards the value passes verify along, so that
    // the node underneath can check its own limits too; a kind that holds the value itself calls
    // Changed.
    virtual void Write(V value, bool verify) = 0;
    virtual V Min() = 0;
    virtual V Max() = 0;
    // No value means no grid: CheckRange then skips the step test, IntInc reports 1, and FloatInc
    // fails, so callers of the latter ask FloatHasInc first.
    virtual std::optional<V> Inc() { return std::nullopt; }
    virtual std::vector<V> ValidSet() { return {}; }

    // Access is checked before Read, so a node that may not be read causes no traffic. The
    // increment is left out of the check on purpose: a device value that lies between two steps
    // can still be read. Min and Max are evaluated only with verify, since they may have to read
    // further nodes.
    V Get(bool verify, bool ignoreCache)
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const V value = Read(ignoreCache);
        if (verify)
            CheckRange<V>(*this, value, Min(), Max(), std::nullopt);
        return value;
    }

    // The order is access, range and step, list of valid values, then Write, so a refused value
    // does not reach the device or the stored state. Without verify only the access check remains
    // here.
    void Set(V value, bool verify)
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        if (verify)
        {
            CheckRange<V>(*this, value, Min(), Max(), Inc());
            // An empty list means that the node has no such restriction. Otherwise the value must
            // equal a member exactly, for doubles as well, with no tolerance as in the step test.
            const std::vector<V> valid = ValidSet();
            if (!valid.empty() && std::find(valid.begin(), valid.end(), value) == valid.end())
                Fail(GENICAM_ERR_OUT_OF_RANGE,
                     "Value " + ValueText(value) + " is not in the list of valid values : " + Describe());
        }
        Write(value, verify);
    }

    // Min and Max are evaluated only for a list that has members, which spares the other nodes the
    // reads behind their bounds. Values equal to a bound are kept.
    std::vector<V> ValidValues(bool bounded)
    {
        std::vector<V> values = ValidSet();
        if (bounded && !values.empty())
        {
            const V min = Min();
            const V max = Max();
            std::erase_if(values, [&](V value) { return value < min || value > max; });
        }
        return values;
    }

    // The pair ReadNumber and WriteNumber is how nodes reach each other without knowing the
    // other's number type. A value to be written is converted to V first, so the checks in Set see
    // the converted value, not the one handed in.
    Number ReadNumber(bool verify, bool ignoreCache) override { return MakeNumber<V>(Get(verify, ignoreCache)); }
    void WriteNumber(const Number& value, bool verify) override { Set(NumberAs<V>(value), verify); }

    // Of the integer and float accessors, the pair that matches V goes to Get and Set, while the
    // other is left to the base class. The choice falls at compile time, so the branch that does
    // not fit is not even instantiated.
    int64_t GetInt(bool verify, bool ignoreCache) override
    {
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
            // Inc is asked once and kept, because it may read a node and a second call could give
            // a different answer. A float without an increment is an error here, whereas an
            // integer falls back to 1.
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
        // A list of valid values takes precedence over an increment, even if the node has both.
        // Without a list, an integer is reported as fixed, in line with the default of 1 in
        // IntInc.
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

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        style.Configure(reader);
    }

protected:
    NumberStyle<V> style;

private:
    template <class R>
    R Bound(V (NumberKind::*bound)(), const char* operation)
    {
        // Asking for the bound of the wrong type, such as FloatMin on an Integer, is refused
        // rather than converted. The member pointer names a virtual function, so the call below
        // reaches the override of the actual kind.
        if constexpr (!std::is_same_v<R, V>)
            NotSupported(operation);
        else
        {
            EvalGuard guard(*map, name);
            return (this->*bound)();
        }
    }

    template <class R>
    void Impose(R value, bool isMin)
    {
        if constexpr (!std::is_same_v<R, V>)
            NotSupported(isMin ? "ImposeMin" : "ImposeMax");
        else
        {
            (isMin ? style.imposedMin : style.imposedMax) = value;
            // The effective range has changed although the value has not, so the node has to be
            // announced as changed here as well.
            Changed();
        }
    }
};

// ---- Integer and Float ----

template <class V>
class ValueKind final : public NumberKind<V>
{
public:
    using NumberKind<V>::NumberKind;
    using NodeImpl::map;

    const char* KindName() const override { return TypeWord<V>(); }

    void Configure(SpecReader& reader) override
    {
        NumberKind<V>::Configure(reader);
        // pValue and pIndex must be read before Value, because the check for a node without any
        // value looks at both of them.
        m_pValue = reader.Ref("pValue");
        m_index = reader.Ref("pIndex");
        for (const XmlElement* element : reader.All("ValueIndexed"))
            m_table.emplace_back(IndexOf(reader, *element), Constant(reader, *element));
        for (const XmlElement* element : reader.All("pValueIndexed"))
        {
            // An entry from pValueIndexed differs from one of ValueIndexed only in holding a node
            // instead of a constant. Both go into the same table, so Selected does not need to
            // tell them apart.
            Source<V> source;
            source.node = reader.Resolve(*element, element->text);
            m_table.emplace_back(IndexOf(reader, *element), source);
        }
        m_default = reader.NumberOrRef<V>("ValueDefault", "pValueDefault");
        if (const XmlElement* value = reader.One("Value"))
            m_stored = Constant(reader, *value).constant.value_or(V{});
        else if (m_pValue == nullptr && m_index == nullptr)
            reader.Error(nullptr, "has neither <Value>, <pValue> nor <pIndex>");
        // An index with no entries and no default could never select anything. Refusing it while
        // loading reports the line in the description instead of failing at the first read.
        if (m_index != nullptr && !m_default.IsSet() && m_table.empty())
            reader.Error(nullptr, "<pIndex> without indexed values");
        m_min = reader.NumberOrRef<V>("Min", "pMin");
        m_max = reader.NumberOrRef<V>("Max", "pMax");
        m_inc = reader.NumberOrRef<V>("Inc", "pInc");
        if (const XmlElement* set = reader.One("ValidValueSet"))
        {
            std::string text = set->text;
            size_t start = 0;
            // Splits at semicolons and skips empty pieces, so "1;2;;4;" gives 1, 2 and 4. The last
            // piece has no separator after it, so its end is the end of the text; start then moves
            // past the size and ends the loop.
            while (start <= text.size())
            {
                size_t end = text.find(';', start);
                if (end == std::string::npos)
                    end = text.size();
                const std::string item = Trim(std::string_view(text).substr(start, end - start));
                if (!item.empty())
                {
                    // The piece is dressed up as an element so that the usual parsing applies to
                    // it and an error names the tag and line of the whole set.
                    XmlElement piece{set->name, item, {}, set->line};
                    m_validSet.push_back(Constant(reader, piece).constant.value_or(V{}));
                }
                start = end + 1;
            }
        }
    }

    EAccessMode BaseAccess() override
    {
        if (m_pValue != nullptr)
            return m_pValue->AccessMode();
        if (m_index != nullptr)
        {
            // The selected entry can be found only by reading the index, so without access to the
            // index there is no access to the value either. Testing this first also keeps Selected
            // from reading an unreadable node.
            if (!IsReadable(m_index->AccessMode()))
                return NA;
            Source<V>* source = Selected();
            return source->node != nullptr ? source->node->AccessMode() : RW;
        }
        return RW;
    }

    V Read(bool ignoreCache) override
    {
        // Here, in Write and in BaseAccess the sources rank alike: pValue, then pIndex, then the
        // stored value. A Value element next to pValue is kept but does not take part.
        if (m_pValue != nullptr)
            return NumberAs<V>(ReadRef(m_pValue, ignoreCache));
        if (m_index != nullptr)
            return Selected()->Read(ignoreCache);
        return m_stored;
    }

    void Write(V value, bool verify) override
    {
        if (m_pValue != nullptr)
        {
            // Returns without calling Changed, as does the indexed case below: only a value that
            // is held in this node is announced from here.
            m_pValue->WriteNumber(MakeNumber<V>(value), verify);
            return;
        }
        if (m_index != nullptr)
        {
            Source<V>* source = Selected();
            if (source->node != nullptr)
            {
                source->node->WriteNumber(MakeNumber<V>(value), verify);
                return;
            }
            // Replaces the constant in the table itself, so a later read with the same index gives
            // the new value. If the index matched no entry, source is the default, and the new
            // value then applies to all indexes without an entry.
            source->constant = value;
        }
        else
            m_stored = value;
        this->Changed();
    }

    V Min() override
    {
        // A described Min wins over the target's, even if it is wider. The target's limit is only
        // a fallback, and MinOf then applies what was imposed.
        const V fallback = m_pValue != nullptr ? TargetMin<V>(m_pValue) : Lowest<V>();
        return MinOf(m_min, fallback, this->style);
    }
    V Max() override
    {
        const V fallback = m_pValue != nullptr ? TargetMax<V>(m_pValue) : Highest<V>();
        return MaxOf(m_max, fallback, this->style);
    }
    std::optional<V> Inc() override
    {
        if (m_inc.IsSet())
            return m_inc.Read();
        // The increment of the target is taken over only from a node of the same number type.
        // Asking FloatHasInc first matters, because FloatInc fails on a node without an increment.
        if (m_pValue != nullptr && m_pValue->Interface() == this->Interface())
        {
            if constexpr (std::is_same_v<V, double>)
                return m_pValue->FloatHasInc() ? std::optional<V>(m_pValue->FloatInc()) : std::nullopt;
            else
                return m_pValue->IntInc();
        }
        return std::nullopt;
    }
    std::vector<V> ValidSet() override { return m_validSet; }

    // Only what the value is read from counts, not the nodes of its bounds.
    bool CacheValid() const override
    {
        if (m_pValue != nullptr)
            return m_pValue->CacheValid();
        if (m_index != nullptr)
        {
            // Has to come before Selected, which reads the index: otherwise the mere question
            // whether the cache is valid could set off a read of the device.
            if (!m_index->CacheValid())
                return false;
            // The cast is needed because Selected hands out a pointer that Write can change and so
            // is not const. Nothing is written through it here. A constant entry has no node and
            // counts as valid.
            const Source<V>* source = const_cast<ValueKind*>(this)->Selected();
            return source->node == nullptr || source->node->CacheValid();
        }
        return true;
    }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        // Lists the nodes of all table entries, not just of the selected one, because the index
        // can move to another entry at any time while this list has no part in that.
        for (NodeImpl* node : {m_pValue, m_index, m_min.node, m_max.node, m_inc.node, m_default.node})
            if (node != nullptr)
                out.push_back(node);
        for (const auto& entry : m_table)
            if (entry.second.node != nullptr)
                out.push_back(entry.second.node);
    }
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override
    {
        // The index is left out: a write reaches the entry it selects but leaves the index itself
        // as it is.
        if (m_pValue != nullptr)
            out.push_back(m_pValue);
        for (const auto& entry : m_table)
            if (entry.second.node != nullptr)
                out.push_back(entry.second.node);
        if (m_default.node != nullptr)
            out.push_back(m_default.node);
    }

private:
    static int64_t IndexOf(SpecReader& reader, const XmlElement& element)
    {
        const std::string* index = element.Attribute("Index");
        if (index == nullptr)
            reader.Error(&element, "<" + element.name + "> without an Index attribute");
        // Wraps the attribute's text in an element so that IntOf parses it and any error carries
        // the line of the indexed entry.
        XmlElement attribute{element.name, *index, {}, element.line};
        return reader.IntOf(attribute);
    }

    static Source<V> Constant(SpecReader& reader, const XmlElement& element)
    {
        Source<V> source;
        if constexpr (std::is_same_v<V, double>)
            source.constant = reader.FloatOf(element);
        else
            source.constant = reader.IntOf(element);
        return source;
    }

    Source<V>* Selected()
    {
        // Gives a pointer into the table or to the default, which lets Write replace a constant in
        // place. If two entries have the same Index, the first one wins. With entries 1 and 2, an
        // index of 7 yields the default, or fails if none is described.
        const int64_t index = ReadRef(m_index).AsInt();
        for (auto& entry : m_table)
            if (entry.first == index)
                return &entry.second;
        if (!m_default.IsSet())
            Fail(GENICAM_ERR_OUT_OF_RANGE,
                 "Index " + std::to_string(index) + " selects no value : " + this->Describe());
        return &m_default;
    }

    V m_stored{};
    NodeImpl* m_pValue = nullptr;
    NodeImpl* m_index = nullptr;
    std::vector<std::pair<int64_t, Source<V>>> m_table;
    Source<V> m_default;
    Source<V> m_min;
    Source<V> m_max;
    Source<V> m_inc;
    std::vector<V> m_validSet;
};

// ---- formulas ----

// pVariable, Constant and Expression elements as formula symbols.
FormulaSymbols SymbolsOf(SpecReader& reader)
{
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
        // Tries an integer first so that a constant keeps its type: "2" stays an integer and keeps
        // integer arithmetic in the integer formulas, while "0.5" becomes a float. A text that is
        // neither ends in FloatOf's error.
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
    // The lambda holds the reader by reference, so the symbols are good only while that reader
    // exists. They are used up within Configure: the compiled formula keeps nodes and operations,
    // not the symbols.
    symbols.lookupNode = [&reader](const std::string& name) { return reader.Lookup(name); };
    return symbols;
}

// The compiler of formulas knows only the text, so its error is raised again through the reader,
// which adds source, line and node to the message. A null element stands for a missing formula and
// is reported at the node's line.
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
        // Asked for only to mark it as known; the result is not needed. Without the call, strict
        // mode would reject a formula node that has a Slope.
        reader.One("Slope");
    }

    // A formula has no inverse here, so the value is read-only by nature. Write still needs a
    // body, since the base declares it pure, and refuses.
    EAccessMode BaseAccess() override { return RO; }
    V Read(bool) override { return NumberAs<V>(m_formula.Evaluate()); }
    void Write(V, bool) override { this->NotSupported("SetValue"); }
    // The empty source stands for "no bound described", so the range is that of the type unless
    // one was imposed.
    V Min() override { return MinOf(Source<V>{}, Lowest<V>(), this->style); }
    V Max() override { return MaxOf(Source<V>{}, Highest<V>(), this->style); }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        out.insert(out.end(), m_formula.Nodes().begin(), m_formula.Nodes().end());
    }

private:
    Formula m_formula;
};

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
        symbols.fromTo = true;
        // FormulaTo turns this node's value (FROM) into the target's, and FormulaFrom turns the
        // target's value (TO) back. Both get the same variables and constants. A missing formula
        // ends in CompileAt's error, so a configured converter has both.
        m_to = CompileAt(reader, reader.One("FormulaTo"), symbols, std::is_same_v<V, double>);
        m_from = CompileAt(reader, reader.One("FormulaFrom"), symbols, std::is_same_v<V, double>);
        m_target = reader.Ref("pValue");
        if (m_target == nullptr)
            reader.Error(nullptr, "has no <pValue>");
        if (const XmlElement* slope = reader.One("Slope"))
            m_slope = EnumOf<ESlope, ESlopeClass>(reader, *slope);
        // Accepted without effect: the call marks the element as used for the strict check.
        reader.One("IsLinear");
    }

    EAccessMode BaseAccess() override { return m_target->AccessMode(); }

    V Read(bool ignoreCache) override
    {
        // With FormulaFrom "TO / 10" a target value of 25 reads as 2.5 in a Converter. The cache
        // flag concerns the target alone; the variables of the formula are not read through this
        // call.
        const Number to = ReadRef(m_target, ignoreCache);
        return NumberAs<V>(m_from.Evaluate(nullptr, &to));
    }

    void Write(V value, bool verify) override
    {
        // The way back: with FormulaTo "FROM * 10" a value of 2.5 writes 25 to the target. The
        // target then checks the computed value against its own limits if verify is set, in
        // addition to the check on this side.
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
        // Only FormulaFrom counts, because reading does not evaluate FormulaTo: a stale variable
        // used just for writing leaves the value read as it was.
        const auto& nodes = m_from.Nodes();
        return m_target->CacheValid() &&
               std::all_of(nodes.begin(), nodes.end(), [](const NodeImpl* node) { return node->CacheValid(); });
    }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        out.push_back(m_target);
        for (const Formula* formula : {&m_to, &m_from})
            out.insert(out.end(), formula->Nodes().begin(), formula->Nodes().end());
    }
    // The variables of FormulaTo are read during a write but not changed by it, so the target is
    // the one node listed.
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override { out.push_back(m_target); }

private:
    // The target's range seen through FormulaFrom, whichever way it slopes.
    std::pair<V, V> Bounds()
    {
        Number low;
        Number high;
        // A target that is neither integer nor float has no numeric bounds to convert, so the
        // converter is then limited only by its type and by what is imposed.
        switch (m_target->Interface())
        {
        case intfIInteger:
            low = Number::Int(m_target->IntMin());
            high = Number::Int(m_target->IntMax());
            break;
        case intfIFloat:
            low = Number::Float(m_target->FloatMin());
            high = Number::Float(m_target->FloatMax());
            break;
        default: return {Lowest<V>(), Highest<V>()};
        }
        try
        {
            // Through floats, so that integer formulas cannot wrap around at the extremes.
            const Number lowAsFloat = Number::Float(low.AsFloat());
            const Number highAsFloat = Number::Float(high.AsFloat());
            const double a = m_from.Evaluate(nullptr, &lowAsFloat).AsFloat();
            const double b = m_from.Evaluate(nullptr, &highAsFloat).AsFloat();
            // A formula such as "1 / TO" over a range that starts at 0 has no usable value at that
            // end. The range then falls back to that of the type rather than passing on an
            // infinity or NaN.
            if (!std::isfinite(a) || !std::isfinite(b))
                return {Lowest<V>(), Highest<V>()};
            double lo = std::min(a, b);
            double hi = std::max(a, b);
            // Only the two ends are evaluated. "100 - TO" over 0 to 30 gives a = 100 and b = 70,
            // sorted to 70 and 100. A described slope fixes which end is the lower one: a for
            // Increasing, b for Decreasing.
            if (m_slope == Increasing)
                lo = a, hi = b;
            else if (m_slope == Decreasing)
                lo = b, hi = a;
            if constexpr (std::is_same_v<V, double>)
                return {lo, hi};
            else
            {
                // Converting a double outside int64_t is undefined, so values from 9.2e18 upward,
                // just under 2^63, become the end of the type. Others are rounded to the nearest
                // integer, so 2.6 becomes 3.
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
            // An error while evaluating a bound widens the range instead of failing the request,
            // so a read or write of the value itself can still go ahead.
            return {Lowest<V>(), Highest<V>()};
        }
    }

    NodeImpl* m_target = nullptr;
    Formula m_to;
    Formula m_from;
    ESlope m_slope = Automatic;
};

// ---- ports and registers ----

class RegisterBase;

class PortKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfIPort; }
    const char* KindName() const override { return "Port"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        if (const XmlElement* element = reader.One("ChunkID"))
        {
            m_chunkID = element->text;
            // Hexadecimal digits, with or without the 0x.
            const bool prefixed = m_chunkID.starts_with("0x") || m_chunkID.starts_with("0X");
            // The digits are hexadecimal even without a prefix, so "0x" is put in front before
            // parsing: "1234" means 0x1234, which is 4660. Outside strict mode an unusable ID is
            // kept as text only.
            if (const auto id = ParseInteger(prefixed ? m_chunkID : "0x" + m_chunkID))
                m_chunkNumber = static_cast<uint64_t>(*id);
            else if (reader.Strict())
                reader.Error(element, "<ChunkID> holds '" + m_chunkID + "', which is not a hexadecimal chunk ID");
        }
        // Neither element has an effect here; the calls mark them as used so that strict mode
        // accepts them.
        reader.One("SwapEndianess");
        reader.One("CacheChunkData");
    }

    // A port without a connection is not available. Registers combine their own access with that
    // of their port, so disconnecting it takes them along.
    EAccessMode BaseAccess() override { return m_port != nullptr ? m_port->GetAccessMode() : NA; }
    ECachingMode CachingMode() const override { return NoCache; }
    // Caching is left to the registers, which know address and length; the port passes each
    // transfer on.
    bool CacheValid() const override { return false; }

    void PortRead(void* buffer, int64_t address, int64_t length) override { Port()->Read(buffer, address, length); }
    void PortWrite(const void* buffer, int64_t address, int64_t length) override
    {
        Port()->Write(buffer, address, length);
    }
    void Connect(IPort* port) override;
    bool AttachChunk(std::span<const ChunkView> chunks) override;

    std::string WhyNotAvailable() const override
    {
        // The reason is meant to be appended to an error message, hence the leading space and the
        // empty text when there is nothing to explain. Only a chunk port can tell "no image yet"
        // from "image without this chunk".
        if (!IsChunkPort() || m_port != nullptr)
            return {};
        if (!m_chunkSeen)
            return " (no image has been delivered yet to read chunk ID " + m_chunkID + " from)";
        return " (the last image delivered carries no chunk with ID " + m_chunkID + ")";
    }

    bool IsChunkPort() const { return !m_chunkID.empty(); }
    // Filled by RegisterBase::Link. The port uses the list to drop caches when its connection
    // changes, and a register uses it to find others that overlap a write. The pointers do not own
    // the registers.
    std::vector<RegisterBase*> registers;

private:
    IPort* Port() const
    {
        if (m_port == nullptr)
            Fail(GENICAM_ERR_ACCESS, "The port is not connected : " + Describe() + WhyNotAvailable());
        return m_port;
    }
    void DropRegisterCaches();

    // Points either to a port given to Connect, which this node does not own, or to the copy held
    // in m_chunk. Null means that nothing is connected.
    IPort* m_port = nullptr;
    std::string m_chunkID;
    std::optional<uint64_t> m_chunkNumber;  // unset when the ID is not a number: never attached
    std::unique_ptr<MemoryPort> m_chunk;    // the attached chunk's bytes, when m_port points at them
    bool m_chunkSeen = false;               // an image's chunks have been attached
};

/*
 * Where a register lives (address, length, port) and its cache. The value
 * kinds on top decode its bytes.
 */
class RegisterBase : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    bool IsRegisterKind() const override { return true; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        // Several Address elements add up: 0x1000 and 0x20 give a base of 0x1020. Values from
        // pAddress and pIndex are added on each access, because their nodes can change.
        for (const XmlElement* element : reader.All("Address"))
            m_address += reader.IntOf(*element);
        m_addressNodes = reader.Refs("pAddress");
        for (const XmlElement* element : reader.All("pIndex"))
        {
            Index index;
            index.node = reader.Resolve(*element, element->text);
            // A fixed Offset takes precedence over pOffset. If neither is given, the offset stays
            // unset, and Address uses the register's length as the step.
            if (const std::string* offset = element->Attribute("Offset"))
                index.offset.constant = reader.IntOf(XmlElement{element->name, *offset, {}, element->line});
            else if (const std::string* pOffset = element->Attribute("pOffset"))
                index.offset.node = reader.Resolve(*element, *pOffset);
            m_indexes.push_back(index);
        }
        m_length = reader.NumberOrRef<int64_t>("Length", "pLength");
        if (!m_length.IsSet())
            reader.Error(nullptr, "has no <Length>");
        if (const XmlElement* port = reader.One("pPort"))
            m_port = reader.Resolve(*port, port->text);
        else
        {
            // Tolerated: no <pPort> means the device's port.
            XmlElement fallback{"pPort", "Device", {}, reader.Spec().line};
            if (reader.Strict())
                reader.Error(nullptr, "has no <pPort>");
            m_port = reader.Resolve(fallback, "Device");
        }
        if (const XmlElement* access = reader.One("AccessMode"))
            m_access = AccessOf(reader, *access);
        if (const XmlElement* caching = reader.One("Cachable"))
            m_caching = EnumOf<ECachingMode, ECachingModeClass>(reader, *caching);
        if (const XmlElement* endianess = reader.One("Endianess"))
            m_endianess = EnumOf<EEndianess, EEndianessClass>(reader, *endianess);
    }

    void Link() override
    {
        // Only a PortKind keeps a list of registers. With a node of another kind as the port, the
        // register is simply not listed, and InvalidateOverlapping leaves early for the same
        // reason.
        if (auto* port = dynamic_cast<PortKind*>(m_port))
            port->registers.push_back(this);
    }

    // The port's state enters on each call, so a register described as readable becomes
    // unavailable while its port has no connection.
    EAccessMode BaseAccess() override { return Combine(m_access, m_port->AccessMode()); }
    std::string WhyNotAvailable() const override { return m_port->WhyNotAvailable(); }
    ECachingMode CachingMode() const override { return m_caching; }
    // Says only that bytes are held, not that they belong to the current address: Bytes compares
    // address and length itself before it uses them.
    bool CacheValid() const override { return m_caching != NoCache && m_cacheValid; }
    void DropCache() override { m_cacheValid = false; }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        // The nodes behind address and length are listed with the port, since a change in any of
        // them can make this register show a different value.
        out.insert(out.end(), m_addressNodes.begin(), m_addressNodes.end());
        for (const Index& index : m_indexes)
        {
            out.push_back(index.node);
            if (index.offset.node != nullptr)
                out.push_back(index.offset.node);
        }
        if (m_length.node != nullptr)
            out.push_back(m_length.node);
        out.push_back(m_port);
    }

    int64_t Address()
    {
        int64_t address = m_address;
        for (NodeImpl* node : m_addressNodes)
            address += ReadRef(node).AsInt();
        for (const Index& index : m_indexes)
        {
            // Without an offset the registers lie one after another: base 0x1000, length 4 and
            // index 3 give 0x1000 + 3 * 4 = 0x100C.
            const int64_t offset = index.offset.IsSet() ? index.offset.Read() : Length();
            address += ReadRef(index.node).AsInt() * offset;
        }
        return address;
    }

    int64_t Length() { return m_length.Read(); }

    // The register's bytes, from the cache when it holds them.
    const std::vector<uint8_t>& Bytes(bool ignoreCache)
    {
        // Address and length are worked out before the cache is looked at, because an index may
        // have moved the register to another place since the last read.
        const int64_t address = Address();
        const int64_t length = Length();
        // The length can come from a node and thus from the device, so it is checked before it
        // sizes the buffer. The upper limit is 2^30 bytes, or 1 GiB.
        if (length < 0 || length > (int64_t(1) << 30))
            Fail(GENICAM_ERR_OUT_OF_RANGE, "Invalid register length " + std::to_string(length) + " : " + Describe());
        if (m_caching != NoCache && m_cacheValid && !ignoreCache && m_cacheAddress == address &&
            static_cast<int64_t>(m_cache.size()) == length)
            return m_cache;
        // Cleared before the transfer, so that a read that fails halfway leaves no partly filled
        // buffer marked as valid.
        m_cacheValid = false;
        m_cache.resize(static_cast<size_t>(length));
        // The cache also serves as the read buffer when caching is off; it is then just not marked
        // valid. The returned reference shows the bytes only until the next read or write of this
        // register, so callers decode them at once.
        m_port->PortRead(m_cache.data(), address, length);
        m_cacheAddress = address;
        m_cacheValid = m_caching != NoCache;
        return m_cache;
    }

    void WriteBytes(const uint8_t* data, int64_t length)
    {
        const int64_t address = Address();
        m_port->PortWrite(data, address, length);
        // Keeps the written bytes only in write-through mode and for a write of the full length.
        // After a shorter write the rest of the register is not known here, so the next read has
        // to fetch it again.
        if (m_caching == WriteThrough && length == Length())
        {
            m_cache.assign(data, data + length);
            m_cacheAddress = address;
            m_cacheValid = true;
        }
        else
            m_cacheValid = false;
        // Comes after the port write, since other registers must lose their bytes only once the
        // device holds the new ones, and before Changed, so that no stale neighbour is left when
        // the change is announced.
        InvalidateOverlapping(address, length);
        Changed();
    }

    bool IsBigEndian() const { return m_endianess == BigEndian; }

    // ---- IRegister ----
    void RegGet(uint8_t* buffer, int64_t length, bool, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const std::vector<uint8_t>& bytes = Bytes(ignoreCache);
        // A buffer shorter than the register is allowed and receives the first bytes; a longer or
        // negative length is refused, which keeps the copy inside the cached bytes.
        CheckBufferLength(length, static_cast<int64_t>(bytes.size()));
        // memcpy must not get a null pointer even for zero bytes, and both sides may be null when
        // the length is 0.
        if (length > 0)
            std::memcpy(buffer, bytes.data(), static_cast<size_t>(length));
    }
    void RegSet(const uint8_t* buffer, int64_t length, bool) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        // Allows a write that covers only the first part of the register; WriteBytes then drops
        // the cache instead of filling it.
        CheckBufferLength(length, Length());
        WriteBytes(buffer, length);
    }
    int64_t RegLength() override
    {
        EvalGuard guard(*map, name);
        return Length();
    }
    int64_t RegAddress() override
    {
        EvalGuard guard(*map, name);
        return Address();
    }

protected:
    void CheckBufferLength(int64_t requested, int64_t available) const
    {
        if (requested < 0 || requested > available)
            Fail(GENICAM_ERR_INVALID_ARGUMENT, "Buffer length " + std::to_string(requested) +
                                                   " does not fit the register length " + std::to_string(available) +
                                                   " : " + Describe());
    }

private:
    struct Index
    {
        NodeImpl* node = nullptr;
        Source<int64_t> offset;
    };

    // Registers of the same port whose cached bytes a write just overwrote.
    void InvalidateOverlapping(int64_t address, int64_t length)
    {
        auto* port = dynamic_cast<PortKind*>(m_port);
        if (port == nullptr)
            return;
        for (RegisterBase* other : port->registers)
        {
            // This register is skipped because WriteBytes has already settled its cache, and one
            // without valid bytes has nothing to lose.
            if (other == this || !other->m_cacheValid)
                continue;
            // Ranges are half-open and use the address the bytes were read from, not a freshly
            // computed one. A write of 4 bytes at 0x100 hits a 2-byte register at 0x102 but not
            // one at 0x104, which begins where the write ends.
            const int64_t otherEnd = other->m_cacheAddress + static_cast<int64_t>(other->m_cache.size());
            if (other->m_cacheAddress < address + length && address < otherEnd)
            {
                other->m_cacheValid = false;
                other->Changed();
            }
        }
    }

    int64_t m_address = 0;
    std::vector<NodeImpl*> m_addressNodes;
    std::vector<Index> m_indexes;
    Source<int64_t> m_length;
    NodeImpl* m_port = nullptr;
    // Holds when the description has no AccessMode: such a register can be read but not written.
    // In the same way caching defaults to write-through and byte order to little-endian.
    EAccessMode m_access = RO;
    ECachingMode m_caching = WriteThrough;
    EEndianess m_endianess = LittleEndian;

    std::vector<uint8_t> m_cache;
    int64_t m_cacheAddress = 0;
    bool m_cacheValid = false;
};

void PortKind::DropRegisterCaches()
{
    for (RegisterBase* reg : registers)
        reg->DropCache();
}

void PortKind::Connect(IPort* port)
{
    m_port = port;
    m_chunk.reset();
    // The bytes held by the registers came from the old connection and say nothing about the new
    // one.
    DropRegisterCaches();
    Changed();
}

bool PortKind::AttachChunk(std::span<const ChunkView> chunks)
{
    if (!IsChunkPort())
        return false;
    // Without a usable number the search is skipped and counts as "not found", so such a port
    // stays without data.
    const auto found = m_chunkNumber ? std::ranges::find(chunks, *m_chunkNumber, &ChunkView::id) : chunks.end();
    m_chunkSeen = true;
    // Nothing was attached and nothing is now, so the caller learns that the state is the same. If
    // an earlier chunk is still attached, the code goes on and detaches it, since its values do
    // not belong to this image.
    if (found == chunks.end() && m_port == nullptr)
        return false;
    // Copied: the image's buffer goes back to the stream while the value may still be read.
    auto copy =
        found == chunks.end() ? nullptr : std::make_unique<MemoryPort>(found->bytes.data(), found->bytes.size(), 0, RO);
    // The new pointer is set before the old chunk is released by the next line, so m_port does not
    // point to freed memory in between. With no chunk found, both become null.
    m_port = copy.get();
    m_chunk = std::move(copy);
    // Registers on this port would otherwise go on showing values of the previous image. Changed
    // is not called here; the result true reports the change to the caller.
    DropRegisterCaches();
    return true;
}

uint64_t LoadUnsigned(const std::vector<uint8_t>& bytes, bool bigEndian)
{
    // Builds the number from the most significant byte down. The bytes 12 34 (hex) give 0x1234 in
    // big-endian order and 0x3412 in little-endian order, whatever the byte order of the host.
    uint64_t raw = 0;
    const size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i)
    {
        const uint8_t byte = bigEndian ? bytes[i] : bytes[n - 1 - i];
        raw = (raw << 8) | byte;
    }
    return raw;
}

std::vector<uint8_t> StoreUnsigned(uint64_t raw, size_t n, bool bigEndian)
{
    // The inverse of LoadUnsigned: byte i carries bits 8i to 8i + 7. The value 0x1234 in two bytes
    // becomes 34 12 for little-endian and 12 34 for big-endian; bits above the n bytes are cut
    // off.
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
    {
        const uint8_t byte = static_cast<uint8_t>(raw >> (8 * i));
        bytes[bigEndian ? n - 1 - i : i] = byte;
    }
    return bytes;
}

// An integer in a register, or in some of its bits (MaskedIntReg, StructEntry).
class IntRegKind final : public RegisterBase
{
public:
    IntRegKind(NodeMap::Impl& owner, std::string nodeName, std::string kind)
        : RegisterBase(owner, std::move(nodeName)), m_kind(std::move(kind))
    {
    }

    EInterfaceType Interface() const override { return intfIInteger; }
    const char* KindName() const override { return m_kind.c_str(); }

    void Configure(SpecReader& reader) override
    {
        RegisterBase::Configure(reader);
        m_style.Configure(reader);
        if (const XmlElement* sign = reader.One("Sign"))
            m_signed = EnumOf<ESign, ESignClass>(reader, *sign) == Signed;
        const auto bit = reader.Int("Bit");
        const auto lsb = reader.Int("LSB");
        const auto msb = reader.Int("MSB");
        if (bit)
            m_lsb = m_msb = *bit;
        else if (lsb || msb)
        {
            // A single one of the two describes one bit: with only LSB 3, both ends become 3. Bit,
            // handled before, takes precedence over LSB and MSB.
            m_lsb = lsb.value_or(msb.value_or(0));
            m_msb = msb.value_or(*m_lsb);
        }
        else if (m_kind != "IntReg")
            reader.Error(nullptr, "has no <Bit>, <LSB> or <MSB>");
        // Only a plain integer register has to fit in 64 bits as a whole, so one with a bit field
        // is not checked here. A length given through pLength is known only at run time and is not
        // seen by this test either.
        if (const XmlElement* length = reader.One("Length"); length != nullptr && !m_lsb)
        {
            const int64_t bytes = reader.IntOf(*length);
            if (bytes < 1 || bytes > 8)
                reader.Error(length, "an integer register must be 1 to 8 bytes long");
        }
    }

    int64_t GetInt(bool verify, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const std::vector<uint8_t>& bytes = Bytes(ignoreCache);
        const Field field = FieldOf(bytes.size());
        const uint64_t raw = LoadUnsigned(bytes, IsBigEndian());
        uint64_t value = (raw >> field.shift) & field.mask;
        // Sign extension: in a field of width 4 the bits 1110 have the top bit set, so all higher
        // bits are set too and the result is -2 instead of 14. A width of 64 needs none, since the
        // cast below already yields the signed value.
        if (m_signed && field.width < 64 && (value >> (field.width - 1)) & 1)
            value |= ~field.mask;
        const auto result = static_cast<int64_t>(value);
        if (verify)
            CheckRange<int64_t>(*this, result, IntMin(), IntMax(), std::nullopt);
        return result;
    }

    void SetInt(int64_t value, bool verify) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        if (verify)
            CheckRange<int64_t>(*this, value, IntMin(), IntMax(), std::nullopt);
        const size_t length = static_cast<size_t>(Length());
        const Field field = FieldOf(length);
        uint64_t raw = 0;
        // When the field covers the whole register there is nothing to preserve, which saves a
        // read before the write.
        if (field.width < 8 * length)
        {
            // Other bits of the register keep their value.
            if (IsReadable(RegisterBase::BaseAccess()))
                raw = LoadUnsigned(Bytes(false), IsBigEndian());
            // Clears the field's old bits so that the new ones can be merged in with OR. With
            // shift 4, width 4, register 0xAB and value 5: 0xAB becomes 0x0B and then 0x5B.
            raw &= ~(field.mask << field.shift);
        }
        // The mask keeps a value from spilling into neighbouring bits. Without verify nothing else
        // stops it: 300 in an 8-bit field is stored as 44. A negative value becomes its two's
        // complement pattern, cut to the width.
        raw |= (static_cast<uint64_t>(value) & field.mask) << field.shift;
        const std::vector<uint8_t> bytes = StoreUnsigned(raw, length, IsBigEndian());
        WriteBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
    }

    int64_t IntMin() override
    {
        const unsigned width = FieldOf(static_cast<size_t>(Length())).width;
        // A signed field of 12 bits starts at -2048, an unsigned one at 0. Width 64 is handled
        // apart because its limit is the type's own minimum, which the shift and negation cannot
        // form without overflow.
        const int64_t min = m_signed ? (width >= 64 ? Lowest<int64_t>() : -(int64_t(1) << (width - 1))) : 0;
        return std::max(min, m_style.imposedMin);
    }
    int64_t IntMax() override
    {
        const unsigned width = FieldOf(static_cast<size_t>(Length())).width;
        // With 12 bits the maximum is 2047 signed and 4095 unsigned. The interface works in
        // int64_t, so an unsigned field of 63 or more bits is capped at that type's maximum; 63
        // bits reach it exactly.
        int64_t max = 0;
        if (m_signed)
            max = width >= 64 ? Highest<int64_t>() : (int64_t(1) << (width - 1)) - 1;
        else
            max = width >= 63 ? Highest<int64_t>() : (int64_t(1) << width) - 1;
        return std::min(max, m_style.imposedMax);
    }
    int64_t IntInc() override { return 1; }
    EIncMode IncMode() override { return fixedIncrement; }
    std::vector<int64_t> IntValidValues(bool) override { return {}; }
    void ImposeIntMin(int64_t value) override
    {
        m_style.imposedMin = value;
        Changed();
    }
    void ImposeIntMax(int64_t value) override
    {
        m_style.imposedMax = value;
        Changed();
    }
    ERepresentation Representation() override { return m_style.representation; }
    std::string Unit() const override { return m_style.unit; }

    Number ReadNumber(bool verify, bool ignoreCache) override { return Number::Int(GetInt(verify, ignoreCache)); }
    void WriteNumber(const Number& value, bool verify) override { SetInt(value.AsInt(), verify); }

private:
    struct Field
    {
        unsigned shift;
        unsigned width;
        uint64_t mask;
    };

    // Bit numbers count from the least significant bit in little-endian
    // registers and from the most significant bit in big-endian ones.
    Field FieldOf(size_t length) const
    {
        const unsigned total = static_cast<unsigned>(8 * length);
        // Without a bit description the field is the whole register. The test for 64 bits avoids a
        // shift by the full width of the type, which is undefined.
        if (!m_lsb)
            return Field{0, total, total >= 64 ? ~uint64_t(0) : (uint64_t(1) << total) - 1};
        int64_t low = *m_lsb;
        int64_t high = *m_msb;
        if (IsBigEndian())
        {
            // Converts to numbers counted from the least significant bit. In a 2-byte big-endian
            // register LSB 15 and MSB 8 become low 0 and high 7, which is the lower byte: shift 0,
            // width 8, mask 0xFF.
            low = total - 1 - *m_lsb;
            high = total - 1 - *m_msb;
        }
        // Accepts the two ends in either order, so a big-endian field described as LSB 8 and MSB
        // 15 selects the same byte.
        if (low > high)
            std::swap(low, high);
        // Checked on use and not while loading, because the length may come from a node. It also
        // keeps the shift and mask below within the register.
        if (low < 0 || high >= static_cast<int64_t>(total))
            Fail(GENICAM_ERR_OUT_OF_RANGE, "Bit field lies outside the register : " + Describe());
        const unsigned width = static_cast<unsigned>(high - low + 1);
        return Field{static_cast<unsigned>(low), width, width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1};
    }

    std::string m_kind;
    NumberStyle<int64_t> m_style;
    bool m_signed = false;
    // Configure sets both ends or neither. FieldOf relies on this: it tests m_lsb alone and then
    // reads m_msb as well.
    std::optional<int64_t> m_lsb;
    std::optional<int64_t> m_msb;
};

class FloatRegKind final : public RegisterBase
{
public:
    using RegisterBase::RegisterBase;

    EInterfaceType Interface() const override { return intfIFloat; }
    const char* KindName() const override { return "FloatReg"; }

    void Configure(SpecReader& reader) override
    {
        RegisterBase::Configure(reader);
        m_style.Configure(reader);
        // Strict mode rejects a Sign, while otherwise it is ignored. The message has to be raised
        // here, because asking for the element marks it as used and CheckAllUsed would then let it
        // pass.
        if (reader.Strict() && reader.One("Sign") != nullptr)
            reader.Error(reader.One("Sign"), "element <Sign> is not part of a FloatReg");
        reader.One("Sign");
        // The length decides between float and double when decoding, so no other size makes sense.
        // Only a fixed length can be checked at this point.
        if (const XmlElement* length = reader.One("Length"))
        {
            const int64_t bytes = reader.IntOf(*length);
            if (bytes != 4 && bytes != 8)
                reader.Error(length, "a float register must be 4 or 8 bytes long");
        }
    }

    double GetFloat(bool verify, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const std::vector<uint8_t>& bytes = Bytes(ignoreCache);
        const uint64_t raw = LoadUnsigned(bytes, IsBigEndian());
        // Reinterprets the bits rather than converting the number: the four-byte pattern
        // 0x3F800000 becomes 1.0. The narrowing to uint32_t is needed because bit_cast demands
        // types of equal size.
        const double value = bytes.size() == 4 ? static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(raw)))
                                               : std::bit_cast<double>(raw);
        if (verify)
            CheckRange<double>(*this, value, FloatMin(), FloatMax(), std::nullopt);
        return value;
    }

    void SetFloat(double value, bool verify) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        if (verify)
            CheckRange<double>(*this, value, FloatMin(), FloatMax(), std::nullopt);
        const size_t length = static_cast<size_t>(Length());
        // A four-byte register rounds the value to float before its bits are taken, so 0.1 reads
        // back as the nearest float and not as the same double.
        const uint64_t raw =
            length == 4 ? std::bit_cast<uint32_t>(static_cast<float>(value)) : std::bit_cast<uint64_t>(value);
        const std::vector<uint8_t> bytes = StoreUnsigned(raw, length, IsBigEndian());
        WriteBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
    }

    double FloatMin() override
    {
        // The range follows the stored type. For a four-byte register a verified write of 1e39 is
        // refused, because it exceeds the largest float of about 3.4e38 and could not be stored as
        // a finite number.
        return std::max(Length() == 4 ? -double(FLT_MAX) : Lowest<double>(), m_style.imposedMin);
    }
    double FloatMax() override
    {
        return std::min(Length() == 4 ? double(FLT_MAX) : Highest<double>(), m_style.imposedMax);
    }
    bool FloatHasInc() override { return false; }
    double FloatInc() override { Fail(GENICAM_ERR_LOGICAL, "The node has no increment : " + Describe()); }
    EIncMode IncMode() override { return noIncrement; }
    std::vector<double> FloatValidValues(bool) override { return {}; }
    void ImposeFloatMin(double value) override
    {
        m_style.imposedMin = value;
        Changed();
    }
    void ImposeFloatMax(double value) override
    {
        m_style.imposedMax = value;
        Changed();
    }
    ERepresentation Representation() override { return m_style.representation; }
    std::string Unit() const override { return m_style.unit; }
    EDisplayNotation DisplayNotation() const override { return m_style.notation; }
    int64_t DisplayPrecision() const override { return m_style.precision; }

    Number ReadNumber(bool verify, bool ignoreCache) override { return Number::Float(GetFloat(verify, ignoreCache)); }
    void WriteNumber(const Number& value, bool verify) override { SetFloat(value.AsFloat(), verify); }

private:
    NumberStyle<double> m_style;
};

class StringRegKind final : public RegisterBase
{
public:
    using RegisterBase::RegisterBase;

    EInterfaceType Interface() const override { return intfIString; }
    const char* KindName() const override { return "StringReg"; }

    std::string GetString(bool, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const std::vector<uint8_t>& bytes = Bytes(ignoreCache);
        // The text ends at the first zero byte or, if there is none, at the end of the register,
        // so a text that fills it completely needs no terminator.
        const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
        return std::string(bytes.begin(), end);
    }

    void SetString(const std::string& value, bool) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        const int64_t length = Length();
        if (static_cast<int64_t>(value.size()) > length)
            Fail(GENICAM_ERR_OUT_OF_RANGE, "A text of " + std::to_string(value.size()) + " bytes does not fit in " +
                                               std::to_string(length) + " : " + Describe());
        // The rest is filled with zeros, so nothing of a longer old text remains behind the new
        // one. Writing the full length also lets WriteBytes keep the bytes in the cache.
        std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
        std::copy(value.begin(), value.end(), bytes.begin());
        WriteBytes(bytes.data(), length);
    }

    int64_t MaxLength() override
    {
        EvalGuard guard(*map, name);
        return Length();
    }
};

// Adds no decoding of its own: the content is reached as plain bytes through RegGet and RegSet of
// the base class.
class RawRegisterKind final : public RegisterBase
{
public:
    using RegisterBase::RegisterBase;

    EInterfaceType Interface() const override { return intfIRegister; }
    const char* KindName() const override { return "Register"; }
};

// ---- Boolean, Command, String ----

class BooleanKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfIBoolean; }
    const char* KindName() const override { return "Boolean"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        // Must be read before Value, because the words "true" and "false" are translated into
        // these two numbers. They default to 1 and 0.
        m_on = reader.Int("OnValue").value_or(1);
        m_off = reader.Int("OffValue").value_or(0);
        m_target = reader.Ref("pValue");
        if (const XmlElement* value = reader.One("Value"))
        {
            if (value->text == "true")
                m_stored = m_on;
            else if (value->text == "false")
                m_stored = m_off;
            else
                m_stored = reader.IntOf(*value);
        }
        else if (m_target == nullptr)
            reader.Error(nullptr, "has neither <Value> nor <pValue>");
    }

    EAccessMode BaseAccess() override { return m_target != nullptr ? m_target->AccessMode() : RW; }

    bool GetBool(bool, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const int64_t value = m_target != nullptr ? ReadRef(m_target, ignoreCache).AsInt() : m_stored;
        // With OnValue 1 and OffValue 0, a raw 2 is an error rather than true, because it stands
        // for neither state. If both were described as the same number, true would win.
        if (value == m_on)
            return true;
        if (value == m_off)
            return false;
        Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(value) + " is neither OnValue " +
                                           std::to_string(m_on) + " nor OffValue " + std::to_string(m_off) + " : " +
                                           Describe());
    }

    void SetBool(bool value, bool verify) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        const int64_t raw = value ? m_on : m_off;
        if (m_target != nullptr)
            m_target->WriteNumber(Number::Int(raw), verify);
        else
        {
            m_stored = raw;
            Changed();
        }
    }

    Number ReadNumber(bool verify, bool ignoreCache) override
    {
        // Other nodes see 1 or 0, not the raw number: with OnValue 5 a formula gets 1. WriteNumber
        // is the counterpart and turns any number that counts as true into OnValue.
        return Number::Int(GetBool(verify, ignoreCache) ? 1 : 0);
    }
    void WriteNumber(const Number& value, bool verify) override { SetBool(value.Truthy(), verify); }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_target != nullptr)
            out.push_back(m_target);
    }
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override { AppendReadingChildren(out); }

private:
    NodeImpl* m_target = nullptr;
    int64_t m_stored = 0;
    int64_t m_on = 1;
    int64_t m_off = 0;
};

class CommandKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfICommand; }
    const char* KindName() const override { return "Command"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        m_target = reader.Ref("pValue");
        if (m_target == nullptr)
        {
            // Value is looked at only without a pValue, so a command that has both fails the
            // strict check over the unused Value.
            if (const XmlElement* value = reader.One("Value"))
                m_stored = reader.IntOf(*value);
            else
                reader.Error(nullptr, "has neither <Value> nor <pValue>");
        }
        m_commandValue = reader.NumberOrRef<int64_t>("CommandValue", "pCommandValue");
        // With neither CommandValue nor pCommandValue described, executing the command writes 1.
        if (!m_commandValue.IsSet())
            m_commandValue.constant = 1;
    }

    EAccessMode BaseAccess() override
    {
        if (m_target == nullptr)
            return RW;
        const EAccessMode mode = m_target->AccessMode();
        // A command can only be carried out by writing, so a target that is read-only makes the
        // command unavailable instead of readable.
        return mode == RO ? NA : mode;
    }

    void Execute(bool verify) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        // Read on each execution, since the command value may come from a node.
        const int64_t value = m_commandValue.Read();
        if (m_target != nullptr)
            m_target->WriteNumber(Number::Int(value), verify);
        else
        {
            m_stored = value;
            Changed();
        }
    }

    // Done once the device no longer shows the command value; a command whose
    // register cannot be read is done as soon as it was written.
    bool IsDone(bool) override
    {
        EvalGuard guard(*map, name);
        if (m_target == nullptr)
            return true;
        if (!IsReadable(m_target->AccessMode()))
            return true;
        // The cache is bypassed because the device resets the register by itself: a write-through
        // cache would go on showing the command value, and the command would never appear done.
        return ReadRef(m_target, true).AsInt() != m_commandValue.Read();
    }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_target != nullptr)
            out.push_back(m_target);
        if (m_commandValue.node != nullptr)
            out.push_back(m_commandValue.node);
    }
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_target != nullptr)
            out.push_back(m_target);
    }
    ECachingMode CachingMode() const override { return NoCache; }

private:
    NodeImpl* m_target = nullptr;
    int64_t m_stored = 0;
    Source<int64_t> m_commandValue;
};

class StringKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfIString; }
    const char* KindName() const override { return "String"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        m_target = reader.Ref("pValue");
        if (auto value = reader.Text("Value"))
            m_stored = *value;
        else if (m_target == nullptr)
            reader.Error(nullptr, "has neither <Value> nor <pValue>");
    }

    EAccessMode BaseAccess() override { return m_target != nullptr ? m_target->AccessMode() : RW; }

    std::string GetString(bool verify, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        // The length of the text is left to the target; the limit below concerns only a text
        // stored in this node.
        return m_target != nullptr ? m_target->GetString(verify, ignoreCache) : m_stored;
    }

    void SetString(const std::string& value, bool verify) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        if (m_target != nullptr)
        {
            m_target->SetString(value, verify);
            return;
        }
        // Compares the size in bytes, not in characters. A text of exactly 4096 bytes is still
        // accepted.
        if (static_cast<int64_t>(value.size()) > kMaxStoredLength)
            Fail(GENICAM_ERR_OUT_OF_RANGE, "Text too long : " + Describe());
        m_stored = value;
        Changed();
    }

    int64_t MaxLength() override { return m_target != nullptr ? m_target->MaxLength() : kMaxStoredLength; }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_target != nullptr)
            out.push_back(m_target);
    }
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override { AppendReadingChildren(out); }

private:
    // A text held by the node itself; a limit so that GetMaxLength means something.
    static constexpr int64_t kMaxStoredLength = 4096;

    NodeImpl* m_target = nullptr;
    std::string m_stored;
};

// ---- Enumeration, EnumEntry, Category, Node ----

class EnumEntryKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfIEnumEntry; }
    const char* KindName() const override { return "EnumEntry"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        const XmlElement* value = reader.One("Value");
        if (value == nullptr)
            reader.Error(nullptr, "has no <Value>");
        m_value = reader.IntOf(*value);
        // Without a NumericValue the entry's integer value serves as its number, so callers need
        // no special case.
        m_numeric = reader.Float("NumericValue").value_or(static_cast<double>(m_value));
        m_symbolic = reader.Text("Symbolic").value_or("");
        if (m_symbolic.empty())
        {
            // The name is derived by cutting off the usual prefix: in an enumeration called Gain,
            // "EnumEntry_Gain_High" gives "High". A name without that prefix is used whole.
            const std::string prefix = "EnumEntry_" + reader.Spec().owner + "_";
            m_symbolic = reader.Spec().xmlName.starts_with(prefix) ? reader.Spec().xmlName.substr(prefix.size())
                                                                   : reader.Spec().xmlName;
        }
        if (const XmlElement* clearing = reader.One("IsSelfClearing"))
            m_selfClearing = reader.YesNoOf(*clearing);
    }

    EAccessMode BaseAccess() override { return RO; }
    int64_t EntryValue() override { return m_value; }
    std::string Symbolic() const override { return m_symbolic; }
    double NumericValue() override { return m_numeric; }
    bool SelfClearing() override { return m_selfClearing; }
    Number ReadNumber(bool, bool) override { return Number::Int(m_value); }

private:
    int64_t m_value = 0;
    double m_numeric = 0;
    std::string m_symbolic;
    bool m_selfClearing = false;
};

class EnumerationKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfIEnumeration; }
    const char* KindName() const override { return "Enumeration"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        m_target = reader.Ref("pValue");
        if (const XmlElement* value = reader.One("Value"))
            m_stored = reader.IntOf(*value);
        else if (m_target == nullptr)
            reader.Error(nullptr, "has neither <Value> nor <pValue>");
        for (const std::string& entry : reader.Spec().entries)
        {
            // The entries are nodes of their own and are found by name. The element built here
            // only gives a failed lookup a tag and a line for its message.
            XmlElement at{"EnumEntry", entry, {}, reader.Spec().line};
            m_entries.push_back(reader.Resolve(at, entry));
        }
        // The entries were taken from the spec's list above, so the elements are asked for only to
        // mark them as used.
        reader.All("EnumEntry");
    }

    EAccessMode BaseAccess() override { return m_target != nullptr ? m_target->AccessMode() : RW; }

    int64_t GetInt(bool verify, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const int64_t value = m_target != nullptr ? ReadRef(m_target, ignoreCache).AsInt() : m_stored;
        // Without verify a number that has no entry is handed out as it is, which lets a caller
        // see what the device holds; CurrentEntry then gives null for it.
        if (verify && EntryByValue(value) == nullptr)
            Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(value) + " matches no entry : " + Describe());
        return value;
    }

    void SetInt(int64_t value, bool verify) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        // A value must match an entry even without verify, since an enumeration has no meaning for
        // other numbers. Verify adds the test that the entry is available at the moment.
        NodeImpl* entry = EntryByValue(value);
        if (entry == nullptr)
            Fail(GENICAM_ERR_INVALID_ARGUMENT, "Value " + std::to_string(value) + " matches no entry : " + Describe());
        if (verify && !IsAvailable(entry->AccessMode()))
            Fail(GENICAM_ERR_ACCESS, "Entry '" + entry->Symbolic() + "' is not available : " + Describe());
        if (m_target != nullptr)
            m_target->WriteNumber(Number::Int(value), verify);
        else
        {
            m_stored = value;
            Changed();
        }
    }

    Number ReadNumber(bool verify, bool ignoreCache) override { return Number::Int(GetInt(verify, ignoreCache)); }
    void WriteNumber(const Number& value, bool verify) override { SetInt(value.AsInt(), verify); }

    // Replaces the content of out and includes entries that are not available. Symbolics, in
    // contrast, appends to its list and leaves those out.
    void Entries(std::vector<NodeImpl*>& out) override { out = m_entries; }
    void Symbolics(std::vector<std::string>& out) override
    {
        for (NodeImpl* entry : m_entries)
            if (IsAvailable(entry->AccessMode()))
                out.push_back(entry->Symbolic());
    }
    // Ignores access, so an entry is found by name even if it is not available now. SetInt is
    // where availability is checked.
    NodeImpl* EntryByName(std::string_view symbolic) override
    {
        for (NodeImpl* entry : m_entries)
            if (entry->Symbolic() == symbolic)
                return entry;
        return nullptr;
    }
    NodeImpl* EntryByValue(int64_t value) override
    {
        // Entries that are not implemented are passed over, so two entries may share a number if
        // the device implements just one of them. Among implemented ones the first wins.
        for (NodeImpl* entry : m_entries)
            if (entry->EntryValue() == value && IsImplemented(entry->AccessMode()))
                return entry;
        return nullptr;
    }
    NodeImpl* CurrentEntry(bool verify, bool ignoreCache) override { return EntryByValue(GetInt(verify, ignoreCache)); }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_target != nullptr)
            out.push_back(m_target);
        // The entries count as sources too, because their access decides which value is accepted
        // and which names are listed.
        out.insert(out.end(), m_entries.begin(), m_entries.end());
    }
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_target != nullptr)
            out.push_back(m_target);
    }

private:
    NodeImpl* m_target = nullptr;
    int64_t m_stored = 0;
    std::vector<NodeImpl*> m_entries;
};

class CategoryKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfICategory; }
    const char* KindName() const override { return "Category"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        m_features = reader.Refs("pFeature");
    }

    EAccessMode BaseAccess() override { return RO; }
    void Features(std::vector<NodeImpl*>& out) const override { out = m_features; }
    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        out.insert(out.end(), m_features.begin(), m_features.end());
    }
    ECachingMode CachingMode() const override { return WriteThrough; }
    // A category has no value that could become stale; its list of features is fixed once
    // Configure has run.
    bool CacheValid() const override { return true; }

private:
    std::vector<NodeImpl*> m_features;
};

// A node without a value: the plain Node element and the legacy kinds.
class PlainKind final : public NodeImpl
{
public:
    // The kind is kept as text because one class serves several element names, and KindName has to
    // report the one from the description.
    PlainKind(NodeMap::Impl& owner, std::string nodeName, std::string kind)
        : NodeImpl(owner, std::move(nodeName)), m_kind(std::move(kind))
    {
    }

    EInterfaceType Interface() const override { return intfIBase; }
    const char* KindName() const override { return m_kind.c_str(); }
    EAccessMode BaseAccess() override { return RO; }

private:
    std::string m_kind;
};

// The names accepted as nodes are more than CreateNode has classes for. ConfRom, TextDesc, IntKey,
// AdvFeatureLock, SmartFeature and StructReg have no case there: they yield a plain node, or null
// in strict mode.
constexpr std::string_view kNodeKinds[] = {
    "Node",      "Category",     "Integer",    "IntReg",         "MaskedIntReg", "Float",       "FloatReg",
    "Converter", "IntConverter", "SwissKnife", "IntSwissKnife",  "Boolean",      "Command",     "Enumeration",
    "EnumEntry", "String",       "StringReg",  "Register",       "StructReg",    "StructEntry", "Port",
    "ConfRom",   "TextDesc",     "IntKey",     "AdvFeatureLock", "SmartFeature",
};

}  // namespace

// ---- common elements ----

}  // namespace Corvex::GenApi::engine

namespace Corvex::GenApi
{

// Reads the elements that all kinds share; the overriding Configure methods call it before they
// read their own. Absent texts become empty strings, while the other settings keep the values the
// node was created with. References that are absent become null or an empty list.
void Node::NodeImpl::Configure(engine::SpecReader& reader)
{
    using namespace engine;
    nameSpace = reader.Spec().nameSpace == "Standard" ? Standard : Custom;
    toolTip = reader.Text("ToolTip").value_or("");
    description = reader.Text("Description").value_or("");
    displayName = reader.Text("DisplayName").value_or("");
    docuURL = reader.Text("DocuURL").value_or("");
    eventID = reader.Text("EventID").value_or("");
    if (const XmlElement* element = reader.One("Visibility"))
        visibility = EnumOf<EVisibility, EVisibilityClass>(reader, *element);
    if (const XmlElement* element = reader.One("ImposedAccessMode"))
        describedImposedAccess = AccessOf(reader, *element);
    if (const XmlElement* element = reader.One("IsDeprecated"))
        deprecated = reader.YesNoOf(*element);
    if (const XmlElement* element = reader.One("Streamable"))
        streamable = reader.YesNoOf(*element);
    if (const auto polling = reader.Int("PollingTime"))
        pollingTime = *polling;
    isImplemented = reader.Ref("pIsImplemented");
    isAvailable = reader.Ref("pIsAvailable");
    isLocked = reader.Ref("pIsLocked");
    alias = reader.Ref("pAlias");
    castAlias = reader.Ref("pCastAlias");
    invalidators = reader.Refs("pInvalidator");
    selected = reader.Refs("pSelected");
    // Known elements without an effect here.
    for (const char* ignored : {"Extension", "pError", "pBlockPolling", "Comment", "pIsValueCacheValid"})
        reader.All(ignored);
}

}  // namespace Corvex::GenApi

namespace Corvex::GenApi::engine
{

bool IsNodeKind(std::string_view elementName)
{
    return std::find(std::begin(kNodeKinds), std::end(kNodeKinds), elementName) != std::end(kNodeKinds);
}

// Hands out a node that is not yet configured: access, reads and writes make sense only after
// Configure, because members such as a register's port or a converter's target are null until
// then.
std::shared_ptr<NodeImpl> CreateNode(NodeMap::Impl& map, const NodeSpec& spec, bool strict)
{
    const std::string& kind = spec.kind;
    const std::string& name = spec.name;
    if (kind == "Integer")
        return std::make_shared<ValueKind<int64_t>>(map, name);
    if (kind == "Float")
        return std::make_shared<ValueKind<double>>(map, name);
    // One class serves the three kinds, so it is told which one it stands for. It needs this for
    // KindName and to demand a bit description from all but IntReg.
    if (kind == "IntReg" || kind == "MaskedIntReg" || kind == "StructEntry")
        return std::make_shared<IntRegKind>(map, name, kind);
    if (kind == "FloatReg")
        return std::make_shared<FloatRegKind>(map, name);
    if (kind == "StringReg")
        return std::make_shared<StringRegKind>(map, name);
    if (kind == "Register")
        return std::make_shared<RawRegisterKind>(map, name);
    if (kind == "SwissKnife")
        return std::make_shared<SwissKnifeKind<double>>(map, name);
    if (kind == "IntSwissKnife")
        return std::make_shared<SwissKnifeKind<int64_t>>(map, name);
    if (kind == "Converter")
        return std::make_shared<ConverterKind<double>>(map, name);
    if (kind == "IntConverter")
        return std::make_shared<ConverterKind<int64_t>>(map, name);
    if (kind == "Boolean")
        return std::make_shared<BooleanKind>(map, name);
    if (kind == "Command")
        return std::make_shared<CommandKind>(map, name);
    if (kind == "String")
        return std::make_shared<StringKind>(map, name);
    if (kind == "Enumeration")
        return std::make_shared<EnumerationKind>(map, name);
    if (kind == "EnumEntry")
        return std::make_shared<EnumEntryKind>(map, name);
    if (kind == "Category")
        return std::make_shared<CategoryKind>(map, name);
    if (kind == "Port")
        return std::make_shared<PortKind>(map, name);
    // Outside strict mode a kind without a class still becomes a node, so references to it resolve
    // and the rest of the description can load. In strict mode null leaves the refusal to the
    // caller.
    if (kind == "Node" || !strict)
        return std::make_shared<PlainKind>(map, name, kind);
    return nullptr;
}

}  // namespace Corvex::GenApi::engine
