/*
 * Converts GenApi enumeration values to their text names and back. A constant table per
 * enumeration is the sole source for both directions, so a name written by ToString is accepted by
 * FromString. The macro near the end stamps out the class methods, which pass their table to
 * shared templates that search it from the front. Parsing reports an unknown name by returning
 * false, while formatting treats a value without a table entry as an error and calls
 * internal::Fail. The tables are constexpr and nothing else is stored, so there is no
 * initialisation order to respect.
 */
#include "Corvex/GenApi/EnumClasses.h"

#include "Internal.h"

#include <span>
#include <string>
#include <string_view>

namespace Corvex::GenApi
{

namespace
{

// Pairs one enumerator with its text. Templating on the enumeration type keeps a table from being
// searched with a value of another enumeration, even where two tables share a text, as "Automatic"
// does for display notation and slope.
template <class E>
struct NamedValue
{
    E value;
    // A non-owning view; the tables fill it with string literals, which live as long as the
    // program.
    std::string_view name;
};

// One table per enumeration, in member order.
constexpr NamedValue<EAccessMode> kAccessModeNames[] = {{NI, "NI"},
                                                        {NA, "NA"},
                                                        {WO, "WO"},
                                                        {RO, "RO"},
                                                        {RW, "RW"},
                                                        {_UndefinedAccesMode, "_UndefinedAccesMode"},
                                                        {_CycleDetectAccesMode, "_CycleDetectAccesMode"}};

constexpr NamedValue<ECachingMode> kCachingModeNames[] = {{NoCache, "NoCache"},
                                                          {WriteThrough, "WriteThrough"},
                                                          {WriteAround, "WriteAround"},
                                                          {_UndefinedCachingMode, "_UndefinedCachingMode"}};

// The text drops the fn prefix of the enumerators, so fnFixed is written and parsed as "Fixed";
// "fnFixed" is not recognised.
constexpr NamedValue<EDisplayNotation> kDisplayNotationNames[] = {
    {fnAutomatic, "Automatic"},
    {fnFixed, "Fixed"},
    {fnScientific, "Scientific"},
    {_UndefinedEDisplayNotation, "_UndefinedEDisplayNotation"}};

constexpr NamedValue<EEndianess> kEndianessNames[] = {
    {BigEndian, "BigEndian"}, {LittleEndian, "LittleEndian"}, {_UndefinedEndian, "_UndefinedEndian"}};

constexpr NamedValue<EGenApiSchemaVersion> kSchemaVersionNames[] = {
    {v1_0, "v1_0"}, {v1_1, "v1_1"}, {_Undefined, "_Undefined"}};

// Without an entry for an undefined value, converting anything but these three enumerators to text
// fails instead of yielding a placeholder name.
constexpr NamedValue<EInputDirection> kInputDirectionNames[] = {{idFrom, "From"}, {idTo, "To"}, {idNone, "None"}};

constexpr NamedValue<ENameSpace> kNameSpaceNames[] = {
    {Custom, "Custom"}, {Standard, "Standard"}, {_UndefinedNameSpace, "_UndefinedNameSpace"}};

constexpr NamedValue<ERepresentation> kRepresentationNames[] = {
    {Linear, "Linear"},         {Logarithmic, "Logarithmic"},
    {Boolean, "Boolean"},       {PureNumber, "PureNumber"},
    {HexNumber, "HexNumber"},   {IPV4Address, "IPV4Address"},
    {MACAddress, "MACAddress"}, {_UndefinedRepresentation, "_UndefinedRepresentation"}};

constexpr NamedValue<ESign> kSignNames[] = {
    {Signed, "Signed"}, {Unsigned, "Unsigned"}, {_UndefinedSign, "_UndefinedSign"}};

constexpr NamedValue<ESlope> kSlopeNames[] = {{Increasing, "Increasing"},
                                              {Decreasing, "Decreasing"},
                                              {Varying, "Varying"},
                                              {Automatic, "Automatic"},
                                              {_UndefinedESlope, "_UndefinedESlope"}};

// The text for _None has no underscore, unlike that of the undefined entry, which keeps its
// enumerator's spelling.
constexpr NamedValue<EStandardNameSpace> kStandardNameSpaceNames[] = {
    {_None, "None"}, {GEV, "GEV"}, {IIDC, "IIDC"},
    {CL, "CL"},      {USB, "USB"}, {_UndefinedStandardNameSpace, "_UndefinedStandardNameSpace"}};

constexpr NamedValue<EVisibility> kVisibilityNames[] = {{Beginner, "Beginner"},
                                                        {Expert, "Expert"},
                                                        {Guru, "Guru"},
                                                        {Invisible, "Invisible"},
                                                        {_UndefinedVisibility, "_UndefinedVisibility"}};

constexpr NamedValue<EYesNo> kYesNoNames[] = {{Yes, "Yes"}, {No, "No"}, {_UndefinedYesNo, "_UndefinedYesNo"}};

// Looks up an exact, case-sensitive match: "RW" parses as an access mode, but "rw" or "RW " does
// not. On failure *pValue keeps its old content, so callers have to look at the result before
// using it.
template <class E>
bool ParseName(std::span<const NamedValue<E>> table, const GenICam::gcstring& name, E* pValue)
{
    // A null target gives false even when the name is valid, so false does not always mean an
    // unknown name.
    if (pValue == nullptr)
        return false;
    for (const auto& entry : table)
    {
        if (entry.name == name.str())
        {
            *pValue = entry.value;
            return true;
        }
    }
    return false;
}

// Finds the text for a value by linear search. An enum variable can hold a number that matches no
// enumerator, for instance after a cast, which is why the search may come up empty.
template <class E>
GenICam::gcstring NameOf(std::span<const NamedValue<E>> table, E value, const char* enumName)
{
    for (const auto& entry : table)
    {
        if (entry.value == value)
            return GenICam::gcstring(entry.name.data(), entry.name.size());
    }
    // No return statement follows, so this function depends on Fail never returning. The number is
    // widened to long long so that it prints whatever the enumeration's underlying type is.
    internal::Fail(GENICAM_ERR_INVALID_ARGUMENT,
                   std::to_string(static_cast<long long>(value)) + " is not a valid " + enumName + " value");
}

// Pointer variant of NameOf. The assignment happens only after the lookup has succeeded, so name
// is unchanged when the pointer is null or the value has no entry.
template <class E>
void NameInto(std::span<const NamedValue<E>> table, GenICam::gcstring& name, const E* pValue, const char* enumName)
{
    if (pValue == nullptr)
        internal::Fail(GENICAM_ERR_INVALID_ARGUMENT, std::string("Null pointer passed for the ") + enumName + " value");
    name = NameOf(table, *pValue, enumName);
}

}  // namespace

// Enum##Class builds the class name and #Enum the text used in error messages. The template
// argument is spelled out because the compiler cannot deduce E through the conversion from a plain
// array to std::span.
#define CORVEX_DEFINE_ENUM_CLASS(Enum, table)                                                                          \
    bool Enum##Class::FromString(const GenICam::gcstring& ValueStr, Enum* pValue)                                      \
    {                                                                                                                  \
        return ParseName<Enum>(table, ValueStr, pValue);                                                               \
    }                                                                                                                  \
    void Enum##Class::ToString(GenICam::gcstring& ValueStr, Enum* pValue)                                              \
    {                                                                                                                  \
        NameInto<Enum>(table, ValueStr, pValue, #Enum);                                                                \
    }                                                                                                                  \
    GenICam::gcstring Enum##Class::ToString(Enum Value)                                                                \
    {                                                                                                                  \
        return NameOf<Enum>(table, Value, #Enum);                                                                      \
    }

// A further enumeration needs both a table above and a line here; pairing an enumeration with a
// table of another type does not compile.
CORVEX_DEFINE_ENUM_CLASS(EAccessMode, kAccessModeNames)
CORVEX_DEFINE_ENUM_CLASS(ECachingMode, kCachingModeNames)
CORVEX_DEFINE_ENUM_CLASS(EDisplayNotation, kDisplayNotationNames)
CORVEX_DEFINE_ENUM_CLASS(EEndianess, kEndianessNames)
CORVEX_DEFINE_ENUM_CLASS(EGenApiSchemaVersion, kSchemaVersionNames)
CORVEX_DEFINE_ENUM_CLASS(EInputDirection, kInputDirectionNames)
CORVEX_DEFINE_ENUM_CLASS(ENameSpace, kNameSpaceNames)
CORVEX_DEFINE_ENUM_CLASS(ERepresentation, kRepresentationNames)
CORVEX_DEFINE_ENUM_CLASS(ESign, kSignNames)
CORVEX_DEFINE_ENUM_CLASS(ESlope, kSlopeNames)
CORVEX_DEFINE_ENUM_CLASS(EStandardNameSpace, kStandardNameSpaceNames)
CORVEX_DEFINE_ENUM_CLASS(EVisibility, kVisibilityNames)
CORVEX_DEFINE_ENUM_CLASS(EYesNo, kYesNoNames)

#undef CORVEX_DEFINE_ENUM_CLASS

}  // namespace Corvex::GenApi
