/*
 * Gives the transport-layer features compile-time integer values, with no code or state of its
 * own. No enumerator has an explicit value, so position alone fixes each number: inserting or
 * reordering entries renumbers those after them and changes what stored or already compiled values
 * mean. The enums are unscoped, so their names all land in the Corvex namespace and need the
 * feature prefix to stay distinct.
 */
#pragma once

/*
 * Transport-layer feature enumerations.
 *
 * One enumeration per enumeration feature of the system, interface, device and
 * stream node maps. Members are named <Feature>_<Entry> and numbered from 0;
 * the trailing NUM<FEATURE> constant is the number of entries.
 */

namespace Corvex
{

enum StreamTypeEnum
{
    StreamType_GigEVision,
    StreamType_CameraLink,
    StreamType_CameraLinkHS,
    StreamType_CoaXPress,
    StreamType_USB3Vision,
    StreamType_Custom,
    NUMSTREAMTYPE
};

enum StreamModeEnum
{
    StreamMode_Socket,
    StreamMode_LWF,
    StreamMode_MVA,
    NUMSTREAMMODE
};

enum StreamBufferCountModeEnum
{
    StreamBufferCountMode_Manual,
    StreamBufferCountMode_Auto,
    NUMSTREAMBUFFERCOUNTMODE
};

enum StreamBufferHandlingModeEnum
{
    StreamBufferHandlingMode_OldestFirst,
    StreamBufferHandlingMode_OldestFirstOverwrite,
    StreamBufferHandlingMode_NewestOnly,
    StreamBufferHandlingMode_NewestFirst,
    NUMSTREAMBUFFERHANDLINGMODE
};

// Same entries in the same order as StreamTypeEnum and InterfaceTypeEnum, so equal numbers mean
// equal transports across the three; CoaXPress is 3 in each.
enum DeviceTypeEnum
{
    DeviceType_GigEVision,
    DeviceType_CameraLink,
    DeviceType_CameraLinkHS,
    DeviceType_CoaXPress,
    DeviceType_USB3Vision,
    DeviceType_Custom,
    NUMDEVICETYPE
};

// The numbers don't rank access: ReadWrite is 1, ReadOnly 2 and NoAccess 3, so compare with named
// entries, not with < or >.
enum DeviceAccessStatusEnum
{
    DeviceAccessStatus_Unknown,
    DeviceAccessStatus_ReadWrite,
    DeviceAccessStatus_ReadOnly,
    DeviceAccessStatus_NoAccess,
    DeviceAccessStatus_Busy,
    DeviceAccessStatus_OpenReadWrite,
    DeviceAccessStatus_OpenReadOnly,
    NUMDEVICEACCESSSTATUS
};

enum GenICamXMLLocationEnum
{
    GenICamXMLLocation_Device,
    GenICamXMLLocation_Host,
    NUMGENICAMXMLLOCATION
};

enum GUIXMLLocationEnum
{
    GUIXMLLocation_Device,
    GUIXMLLocation_Host,
    NUMGUIXMLLOCATION
};

enum GevCCPEnum
{
    GevCCP_EnumEntry_GevCCP_OpenAccess,
    GevCCP_EnumEntry_GevCCP_ExclusiveAccess,
    GevCCP_EnumEntry_GevCCP_ControlAccess,
    NUMGEVCCP
};

enum DeviceEndianessMechanismEnum
{
    DeviceEndianessMechanism_Legacy,
    DeviceEndianessMechanism_Standard,
    NUMDEVICEENDIANESSMECHANISM
};

enum DeviceCurrentSpeedEnum
{
    DeviceCurrentSpeed_UnknownSpeed,
    DeviceCurrentSpeed_LowSpeed,
    DeviceCurrentSpeed_FullSpeed,
    DeviceCurrentSpeed_HighSpeed,
    DeviceCurrentSpeed_SuperSpeed,
    NUMDEVICECURRENTSPEED
};

enum InterfaceTypeEnum
{
    InterfaceType_GigEVision,
    InterfaceType_CameraLink,
    InterfaceType_CameraLinkHS,
    InterfaceType_CoaXPress,
    InterfaceType_USB3Vision,
    InterfaceType_Custom,
    NUMINTERFACETYPE
};

// PowerOff is 1, not 0, so a non-zero test doesn't show that power is on.
enum POEStatusEnum
{
    POEStatus_NotSupported,
    POEStatus_PowerOff,
    POEStatus_PowerOn,
    NUMPOESTATUS
};

enum FilterDriverStatusEnum
{
    FilterDriverStatus_NotSupported,
    FilterDriverStatus_Disabled,
    FilterDriverStatus_Enabled,
    NUMFILTERDRIVERSTATUS
};

// Mixed takes 5 here, which moves Custom to 6, while Custom is 5 in InterfaceTypeEnum; a plain
// cast between the two would turn Custom into Mixed.
enum TLTypeEnum
{
    TLType_GigEVision,
    TLType_CameraLink,
    TLType_CameraLinkHS,
    TLType_CoaXPress,
    TLType_USB3Vision,
    TLType_Mixed,
    TLType_Custom,
    NUMTLTYPE
};

}  // namespace Corvex
