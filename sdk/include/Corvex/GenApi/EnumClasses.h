/*
 * Declares one stateless converter class per enumeration, each with the same three static
 * functions, so no object is needed to use them. Text goes in through FromString, which reports an
 * unknown name by its result, while ToString reports a bad value by throwing. Callers therefore
 * have to test the result in one direction and be ready for an exception in the other.
 */
#pragma once

#include "Corvex/GenApi/Types.h"
#include "Corvex/GenICam/GCString.h"

namespace Corvex::GenApi
{

/*
 * Conversions between the feature-node enumerations and their names as
 * written in camera description files ("RO", "NoCache", "BigEndian" ...).
 *
 * FromString returns false, and leaves *pValue untouched, for an unknown
 * name or a null pValue. ToString throws GENICAM_ERR_INVALID_ARGUMENT for a
 * null pValue or a value that is not a member of the enumeration.
 */

class EAccessModeClass
{
public:
    // Since a failed call leaves *pValue as it was, initialise the target first or test the result
    // before using it.
    static bool FromString(const GenICam::gcstring& ValueStr, EAccessMode* pValue);
    // The name is delivered in ValueStr, the first argument, and the value is supplied through the
    // pointer.
    static void ToString(GenICam::gcstring& ValueStr, EAccessMode* pValue);
    // Takes the value itself, so the null case cannot arise, but a number cast to the enumeration
    // without being a member is still refused.
    static GenICam::gcstring ToString(EAccessMode Value);
};

class ECachingModeClass
{
public:
    static bool FromString(const GenICam::gcstring& ValueStr, ECachingMode* pValue);
    static void ToString(GenICam::gcstring& ValueStr, ECachingMode* pValue);
    static GenICam::gcstring ToString(ECachingMode Value);
};

class EDisplayNotationClass
{
public:
    static bool FromString(const GenICam::gcstring& ValueStr, EDisplayNotation* pValue);
    static void ToString(GenICam::gcstring& ValueStr, EDisplayNotation* pValue);
    static GenICam::gcstring ToString(EDisplayNotation Value);
};

class EEndianessClass
{
public:
    static bool FromString(const GenICam::gcstring& ValueStr, EEndianess* pValue);
    static void ToString(GenICam::gcstring& ValueStr, EEndianess* pValue);
    static GenICam::gcstring ToString(EEndianess Value);
};

class EGenApiSchemaVersionClass
{
public:
    static bool FromString(const GenICam::gcstring& ValueStr, EGenApiSchemaVersion* pValue);
    static void ToString(GenICam::gcstring& ValueStr, EGenApiSchemaVersion* pValue);
    static GenICam::gcstring ToString(EGenApiSchemaVersion Value);
};

class EInputDirectionClass
{
public:
    static bool FromString(const GenICam::gcstring& ValueStr, EInputDirection* pValue);
    static void ToString(GenICam::gcstring& ValueStr, EInputDirection* pValue);
    static GenICam::gcstring ToString(EInputDirection Value);
};

class ENameSpaceClass
{
public:
    static bool FromString(const GenICam::gcstring& ValueStr, ENameSpace* pValue);
    static void ToString(GenICam::gcstring& ValueStr, ENameSpace* pValue);
    static GenICam::gcstring ToString(ENameSpace Value);
};

class ERepresentationClass
{
public:
    static bool FromString(const GenICam::gcstring& ValueStr, ERepresentation* pValue);
    static void ToString(GenICam::gcstring& ValueStr, ERepresentation* pValue);
    static GenICam::gcstring ToString(ERepresentation Value);
};

class ESignClass
{
public:
    static bool FromString(const GenICam::gcstring& ValueStr, ESign* pValue);
    static void ToString(GenICam::gcstring& ValueStr, ESign* pValue);
    static GenICam::gcstring ToString(ESign Value);
};

class ESlopeClass
{
public:
    static bool FromString(const GenICam::gcstring& ValueStr, ESlope* pValue);
    static void ToString(GenICam::gcstring& ValueStr, ESlope* pValue);
    static GenICam::gcstring ToString(ESlope Value);
};

// Works on EStandardNameSpace, a separate type from the ENameSpace handled above; the two
// converters are not interchangeable.
class EStandardNameSpaceClass
{
public:
    static bool FromString(const GenICam::gcstring& ValueStr, EStandardNameSpace* pValue);
    static void ToString(GenICam::gcstring& ValueStr, EStandardNameSpace* pValue);
    static GenICam::gcstring ToString(EStandardNameSpace Value);
};

// Visibility levels are compared as enumeration values, as IsVisible does with >=, so a level held
// as text has to pass through FromString before such a test.
class EVisibilityClass
{
public:
    static bool FromString(const GenICam::gcstring& ValueStr, EVisibility* pValue);
    static void ToString(GenICam::gcstring& ValueStr, EVisibility* pValue);
    static GenICam::gcstring ToString(EVisibility Value);
};

class EYesNoClass
{
public:
    // The bool tells whether the name was recognised, not whether it means yes; the answer itself
    // is in *pValue.
    static bool FromString(const GenICam::gcstring& ValueStr, EYesNo* pValue);
    static void ToString(GenICam::gcstring& ValueStr, EYesNo* pValue);
    static GenICam::gcstring ToString(EYesNo Value);
};

}  // namespace Corvex::GenApi
