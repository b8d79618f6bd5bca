#pragma once

/*
 * Enumerations of the feature-node layer.
 */

namespace Corvex::GenApi
{

/*
 * Signedness of an integer register.
 */
typedef enum _ESign : int
{
    Signed,
    Unsigned,
    _UndefinedSign
} ESign;

/*
 * Access mode of a node. NI: not implemented, NA: not available,
 * WO: write only, RO: read only, RW: read and write.
 */
typedef enum _EAccessMode : int
{
    NI,
    NA,
    WO,
    RO,
    RW,
    _UndefinedAccesMode,
    _CycleDetectAccesMode
} EAccessMode;

/*
 * Which users a feature is meant for.
 */
typedef enum _EVisibility : int
{
    Beginner,
    Expert,
    Guru,
    Invisible,
    _UndefinedVisibility = 99
} EVisibility;

/*
 * How a node caches its value.
 */
typedef enum _ECachingMode : int
{
    NoCache,
    WriteThrough,
    WriteAround,
    _UndefinedCachingMode
} ECachingMode;

/*
 * Recommended display form of a number.
 */
typedef enum _ERepresentation : int
{
    Linear,
    Logarithmic,
    Boolean,
    PureNumber,
    HexNumber,
    IPV4Address,
    MACAddress,
    _UndefinedRepresentation
} ERepresentation;

/*
 * Byte order of a register.
 */
typedef enum _EEndianess : int
{
    BigEndian,
    LittleEndian,
    _UndefinedEndian
} EEndianess;

/*
 * Whether a name is defined by the standard or by the vendor.
 */
typedef enum _ENameSpace : int
{
    Custom,
    Standard,
    _UndefinedNameSpace
} ENameSpace;

/*
 * Transport standard a description file belongs to.
 */
typedef enum _EStandardNameSpace : int
{
    _None,
    GEV,
    IIDC,
    CL,
    USB,
    _UndefinedStandardNameSpace
} EStandardNameSpace;

/*
 * Boolean property of a description file.
 */
typedef enum _EYesNo : int
{
    Yes = 1,
    No = 0,
    _UndefinedYesNo = 2
} EYesNo;

/*
 * How a converter's output changes with its input.
 */
typedef enum _ESlope : int
{
    Increasing,
    Decreasing,
    Varying,
    Automatic,
    _UndefinedESlope
} ESlope;

/*
 * Checks run when a description file is loaded; the members are bits.
 */
typedef enum _EXMLValidation : int
{
    xvLoad = 1,
    xvCycles = 2,
    xvSFNC = 4,
    xvDefault = 0,
    xvAll = -1,
    _UndefinedEXMLValidation = 0x8000000
} EXMLValidation;

/*
 * Notation for displaying floating-point values.
 */
typedef enum _EDisplayNotation : int
{
    fnAutomatic,
    fnFixed,
    fnScientific,
    _UndefinedEDisplayNotation
} EDisplayNotation;

/*
 * Principal interface of a node.
 */
typedef enum _EInterfaceType : int
{
    intfIValue,
    intfIBase,
    intfIInteger,
    intfIBoolean,
    intfICommand,
    intfIFloat,
    intfIString,
    intfIRegister,
    intfICategory,
    intfIEnumeration,
    intfIEnumEntry,
    intfIPort
} EInterfaceType;

/*
 * Kinds of links between nodes.
 */
typedef enum _ELinkType : int
{
    ctParentNodes,
    ctReadingChildren,
    ctWritingChildren,
    ctInvalidatingChildren,
    ctDependingNodes,
    ctTerminalNodes
} ELinkType;

/*
 * How the valid values of a number are constrained.
 */
typedef enum _EIncMode : int
{
    noIncrement,
    fixedIncrement,
    listIncrement
} EIncMode;

/*
 * Direction of a converter's input.
 */
typedef enum _EInputDirection : int
{
    idFrom,
    idTo,
    idNone
} EInputDirection;

/*
 * Schema version of a description file.
 */
typedef enum _EGenApiSchemaVersion : int
{
    v1_0 = 1,
    v1_1,
    _Undefined = -1
} EGenApiSchemaVersion;

}  // namespace Corvex::GenApi
