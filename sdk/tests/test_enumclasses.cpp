/*
 * Checks the conversions between GenApi enum values and their text names. A template takes a table
 * of value and name pairs for one enum and sends each pair through both forms of ToString and then
 * back through FromString. A second test covers refusals, which the two directions report
 * differently: FromString returns false and leaves its output alone, while ToString throws an
 * Exception with the invalid-argument code. The tables hold literal names, so a changed spelling
 * shows up here.
 */
#include "Corvex/Exception.h"
#include "Corvex/GenApi/EnumClasses.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{

using namespace Corvex::GenApi;
using Corvex::GenICam::gcstring;

// Every member of E must print as its name and parse back.
template <class NameClass, class E>
void ExpectNames(std::initializer_list<std::pair<E, const char*>> cases)
{
    for (const auto& [value, name] : cases)
    {
        // The checks below are shared by every enum, so a failure would otherwise not say which
        // name it was about.
        SCOPED_TRACE(name);
        EXPECT_EQ(NameClass::ToString(value), name);

        // The second form reads the value through a pointer and writes into the caller's string,
        // so it needs variables whose addresses can be passed.
        gcstring filled;
        E input = value;
        NameClass::ToString(filled, &input);
        EXPECT_EQ(filled, name);

        // The zero start value can itself be the expected enumerator, as with No, which is 0. The
        // comparison alone would then pass even if nothing had been written, so the return value
        // is asserted first.
        E parsed{};
        ASSERT_TRUE(NameClass::FromString(name, &parsed));
        EXPECT_EQ(parsed, value);
    }
}

TEST(EnumClasses, NamesRoundTrip)
{
    // Both template arguments are spelled out because the compiler cannot deduce the enum type
    // from nested braces.
    ExpectNames<EAccessModeClass, EAccessMode>({{NI, "NI"},
                                                {NA, "NA"},
                                                {WO, "WO"},
                                                {RO, "RO"},
                                                {RW, "RW"},
                                                {_UndefinedAccesMode, "_UndefinedAccesMode"},
                                                {_CycleDetectAccesMode, "_CycleDetectAccesMode"}});
    ExpectNames<ECachingModeClass, ECachingMode>({{NoCache, "NoCache"},
                                                  {WriteThrough, "WriteThrough"},
                                                  {WriteAround, "WriteAround"},
                                                  {_UndefinedCachingMode, "_UndefinedCachingMode"}});
    // The text is not simply the enumerator's spelling: fnFixed prints as "Fixed", without its
    // prefix, while the undefined entry keeps its full name.
    ExpectNames<EDisplayNotationClass, EDisplayNotation>({{fnAutomatic, "Automatic"},
                                                          {fnFixed, "Fixed"},
                                                          {fnScientific, "Scientific"},
                                                          {_UndefinedEDisplayNotation, "_UndefinedEDisplayNotation"}});
    ExpectNames<EEndianessClass, EEndianess>(
        {{BigEndian, "BigEndian"}, {LittleEndian, "LittleEndian"}, {_UndefinedEndian, "_UndefinedEndian"}});
    // _Undefined is -1, so this table also sends a negative value through the conversions.
    ExpectNames<EGenApiSchemaVersionClass, EGenApiSchemaVersion>(
        {{v1_0, "v1_0"}, {v1_1, "v1_1"}, {_Undefined, "_Undefined"}});
    ExpectNames<EInputDirectionClass, EInputDirection>({{idFrom, "From"}, {idTo, "To"}, {idNone, "None"}});
    ExpectNames<ENameSpaceClass, ENameSpace>(
        {{Custom, "Custom"}, {Standard, "Standard"}, {_UndefinedNameSpace, "_UndefinedNameSpace"}});
    ExpectNames<ERepresentationClass, ERepresentation>({{Linear, "Linear"},
                                                        {Logarithmic, "Logarithmic"},
                                                        {Boolean, "Boolean"},
                                                        {PureNumber, "PureNumber"},
                                                        {HexNumber, "HexNumber"},
                                                        {IPV4Address, "IPV4Address"},
                                                        {MACAddress, "MACAddress"},
                                                        {_UndefinedRepresentation, "_UndefinedRepresentation"}});
    ExpectNames<ESignClass, ESign>({{Signed, "Signed"}, {Unsigned, "Unsigned"}, {_UndefinedSign, "_UndefinedSign"}});
    // "Automatic" is also the text of fnAutomatic, so a name identifies a value only together with
    // its enum class.
    ExpectNames<ESlopeClass, ESlope>({{Increasing, "Increasing"},
                                      {Decreasing, "Decreasing"},
                                      {Varying, "Varying"},
                                      {Automatic, "Automatic"},
                                      {_UndefinedESlope, "_UndefinedESlope"}});
    // _None loses its underscore in the text, while _UndefinedStandardNameSpace keeps its own. The
    // names therefore cannot be made from the enumerators by one rule.
    ExpectNames<EStandardNameSpaceClass, EStandardNameSpace>(
        {{_None, "None"},
         {GEV, "GEV"},
         {IIDC, "IIDC"},
         {CL, "CL"},
         {USB, "USB"},
         {_UndefinedStandardNameSpace, "_UndefinedStandardNameSpace"}});
    ExpectNames<EVisibilityClass, EVisibility>({{Beginner, "Beginner"},
                                                {Expert, "Expert"},
                                                {Guru, "Guru"},
                                                {Invisible, "Invisible"},
                                                {_UndefinedVisibility, "_UndefinedVisibility"}});
    ExpectNames<EYesNoClass, EYesNo>({{Yes, "Yes"}, {No, "No"}, {_UndefinedYesNo, "_UndefinedYesNo"}});
}

TEST(EnumClasses, UnknownNamesAndNullPointersAreRefused)
{
    EAccessMode mode = RW;
    // Matching is exact: "RO" would parse, but neither its lower-case form nor "RO " with a
    // trailing blank does.
    for (const char* unknown : {"", "ro", "RO ", "ReadOnly", "_None"})
    {
        EXPECT_FALSE(EAccessModeClass::FromString(unknown, &mode)) << unknown;
        // The variable starts at RW, so a refused name that still wrote another mode would be
        // noticed.
        EXPECT_EQ(mode, RW);
    }
    // The name is valid here, so the null output pointer is the one reason for the refusal.
    EXPECT_FALSE(EAccessModeClass::FromString("RO", nullptr));

    gcstring name("unchanged");
    try
    {
        EVisibilityClass::ToString(name, nullptr);
        // FAIL() records the failure and returns from the test. It is reached only when ToString
        // did not throw.
        FAIL() << "no exception";
    }
    catch (const Corvex::Exception& error)
    {
        EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_INVALID_ARGUMENT);
    }
    // The argument is refused before the output string is touched, so the caller's old text
    // survives the exception.
    EXPECT_EQ(name, "unchanged");

    // The cast makes a number that belongs to no ESign enumerator. The message must give both the
    // number and the enum's type name.
    try
    {
        (void)ESignClass::ToString(static_cast<ESign>(3));
        FAIL() << "no exception";
    }
    catch (const Corvex::Exception& error)
    {
        EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_INVALID_ARGUMENT);
        EXPECT_STREQ(error.GetErrorMessage(), "3 is not a valid ESign value");
    }
}

}  // namespace
