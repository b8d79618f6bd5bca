/*
 * Gives names and numbers to the choices of the camera's enumeration features; there are no
 * functions and no state here, only constants. The enumerations are unscoped, so their members lie
 * directly in namespace Corvex, convert to int without a cast, and need the feature prefix to stay
 * distinct. Order is the contract: inserting, moving or removing an entry renumbers those after
 * it, and code built with the old numbers must be rebuilt. A number has meaning only within its
 * own enumeration: Line0 is 1 in TriggerSourceEnums, 0 in TransferTriggerSourceEnums and 14 in
 * TimerTriggerSourceEnums, so translate between enumerations by entry, never by value.
 */
#pragma once

/*
 * Camera feature enumerations.
 *
 * One enumeration per standard camera feature of enumeration type. Members are
 * named <Feature>_<Entry> and numbered from 0 in the order of the feature's
 * entries; the trailing NUM_<FEATURE> constant is the number of entries.
 * These values index the typed enumeration nodes of a camera's node map and
 * are not the register values the camera uses on the wire.
 */

namespace Corvex
{

// With a single entry the only valid value is 0 and the count is 1, so a loop that runs up to the
// count visits LUT1 once.
enum LUTSelectorEnums
{
    LUTSelector_LUT1,
    // The closing constant has the type of the enumeration itself, so a variable can hold it
    // although it names no entry. Use it as an exclusive upper bound: a valid value is at least 0
    // and less than it. A switch over the type that leaves it out may draw a compiler warning. The
    // same holds for the closing constants below.
    NUM_LUTSELECTOR
};

// Timed is 0, so a zero-initialised variable already names a real mode; there is no entry that
// stands for "not set".
enum ExposureModeEnums
{
    ExposureMode_Timed,
    ExposureMode_TriggerWidth,
    NUM_EXPOSUREMODE
};

// Continuous is 0, SingleFrame 1 and MultiFrame 2; the value is not a frame count.
enum AcquisitionModeEnums
{
    AcquisitionMode_Continuous,
    AcquisitionMode_SingleFrame,
    AcquisitionMode_MultiFrame,
    NUM_ACQUISITIONMODE
};

// Sixteen sources with no Off entry, unlike CounterTriggerSourceEnums; switching a trigger off is
// expressed by TriggerModeEnums instead. A zeroed variable means Software, a real source.
enum TriggerSourceEnums
{
    TriggerSource_Software,
    // Line n has the value 1 + n because Software comes first, so Line2 is 3. The user outputs
    // follow as 5 + n. LineSelectorEnums and UserOutputSelectorEnums start at 0, so their values
    // need these offsets before they can be used here.
    TriggerSource_Line0,
    TriggerSource_Line1,
    TriggerSource_Line2,
    TriggerSource_Line3,
    TriggerSource_UserOutput0,
    TriggerSource_UserOutput1,
    TriggerSource_UserOutput2,
    TriggerSource_UserOutput3,
    // Counter events are grouped by event and not by counter: the starts are 9 and 10, the ends 11
    // and 12. The end of a counter is therefore its start plus 2, and start plus 1 is the start of
    // the next counter.
    TriggerSource_Counter0Start,
    TriggerSource_Counter1Start,
    TriggerSource_Counter0End,
    TriggerSource_Counter1End,
    TriggerSource_LogicBlock0,
    TriggerSource_LogicBlock1,
    TriggerSource_Action0,
    NUM_TRIGGERSOURCE
};

// Levels come before edges: LevelLow 0, LevelHigh 1, FallingEdge 2, RisingEdge 3, AnyEdge 4. The
// logic block input and the three counter activation enumerations share this order. The sequencer,
// timer, encoder reset and transfer ones begin with RisingEdge, so value 0 means a low level here
// and a rising edge there.
enum TriggerActivationEnums
{
    TriggerActivation_LevelLow,
    TriggerActivation_LevelHigh,
    TriggerActivation_FallingEdge,
    TriggerActivation_RisingEdge,
    TriggerActivation_AnyEdge,
    NUM_TRIGGERACTIVATION
};

// GlobalReset is an entry of its own with value 2, so a test for equality with Global does not
// cover it.
enum SensorShutterModeEnums
{
    SensorShutterMode_Global,
    SensorShutterMode_Rolling,
    SensorShutterMode_GlobalReset,
    NUM_SENSORSHUTTERMODE
};

// Off is 0 and On is 1, so the value happens to work as a truth value. Do not carry that habit
// over to other switches: EventNotification, DeviceLinkThroughputLimitMode and
// DeviceLinkHeartbeatMode put On first.
enum TriggerModeEnums
{
    TriggerMode_Off,
    TriggerMode_On,
    NUM_TRIGGERMODE
};

// Off is 0 and both kinds of overlap are nonzero, so a nonzero value means some overlap is
// selected, but not which one.
enum TriggerOverlapEnums
{
    TriggerOverlap_Off,
    TriggerOverlap_ReadOut,
    TriggerOverlap_PreviousFrame,
    NUM_TRIGGEROVERLAP
};

// FrameBurstStart comes last with value 2, after FrameStart with 1. TimerTriggerSourceEnums names
// the same moments with other numbers: FrameStart is 5 and FrameBurstStart 7.
enum TriggerSelectorEnums
{
    TriggerSelector_AcquisitionStart,
    TriggerSelector_FrameStart,
    TriggerSelector_FrameBurstStart,
    NUM_TRIGGERSELECTOR
};

// Off 0, Once 1, Continuous 2 is also the order of GainAuto, BalanceWhiteAuto, GainAutoBalance,
// BlackLevelAuto and BlackLevelAutoBalance. They are still separate types, and assigning one to
// another needs a cast. AutoExposureTargetGreyValueAuto has no Once, so its Continuous is 1 and
// the numbers cannot be shared with it.
enum ExposureAutoEnums
{
    ExposureAuto_Off,
    ExposureAuto_Once,
    ExposureAuto_Continuous,
    NUM_EXPOSUREAUTO
};

// A zeroed selector points at Error, not at an empty choice.
enum EventSelectorEnums
{
    EventSelector_Error,
    EventSelector_ExposureEnd,
    EventSelector_SerialPortReceive,
    NUM_EVENTSELECTOR
};

// On is 0 and Off is 1, the reverse of TriggerModeEnums. Used as a truth value this reads
// backwards: if (value) is taken when notification is off. Compare with the named entries.
enum EventNotificationEnums
{
    EventNotification_On,
    EventNotification_Off,
    NUM_EVENTNOTIFICATION
};

// Block n has the value n here, but 13 + n as a source in TriggerSourceEnums and 11 + n in
// LineSourceEnums.
enum LogicBlockSelectorEnums
{
    LogicBlockSelector_LogicBlock0,
    LogicBlockSelector_LogicBlock1,
    NUM_LOGICBLOCKSELECTOR
};

// Same entries and numbers as TriggerActivationEnums, from LevelLow 0 to AnyEdge 4.
enum LogicBlockLUTInputActivationEnums
{
    LogicBlockLUTInputActivation_LevelLow,
    LogicBlockLUTInputActivation_LevelHigh,
    LogicBlockLUTInputActivation_FallingEdge,
    LogicBlockLUTInputActivation_RisingEdge,
    LogicBlockLUTInputActivation_AnyEdge,
    NUM_LOGICBLOCKLUTINPUTACTIVATION
};

// Input n has the value n, so a loop from 0 up to the count of 4 covers the inputs in order.
enum LogicBlockLUTInputSelectorEnums
{
    LogicBlockLUTInputSelector_Input0,
    LogicBlockLUTInputSelector_Input1,
    LogicBlockLUTInputSelector_Input2,
    LogicBlockLUTInputSelector_Input3,
    NUM_LOGICBLOCKLUTINPUTSELECTOR
};

// Values 1 to 14 name the same signals as in TriggerSourceEnums, but the ends differ: 0 is Zero
// here and Software there, and 15 is ExposureStart here and Action0 there.
// CounterTriggerSourceEnums agrees up to 17, apart from its Off at 0.
enum LogicBlockLUTInputSourceEnums
{
    // The entry at 0 is a source named Zero; this enumeration has no Off.
    LogicBlockLUTInputSource_Zero,
    LogicBlockLUTInputSource_Line0,
    LogicBlockLUTInputSource_Line1,
    LogicBlockLUTInputSource_Line2,
    LogicBlockLUTInputSource_Line3,
    LogicBlockLUTInputSource_UserOutput0,
    LogicBlockLUTInputSource_UserOutput1,
    LogicBlockLUTInputSource_UserOutput2,
    LogicBlockLUTInputSource_UserOutput3,
    LogicBlockLUTInputSource_Counter0Start,
    LogicBlockLUTInputSource_Counter1Start,
    LogicBlockLUTInputSource_Counter0End,
    LogicBlockLUTInputSource_Counter1End,
    LogicBlockLUTInputSource_LogicBlock0,
    LogicBlockLUTInputSource_LogicBlock1,
    LogicBlockLUTInputSource_ExposureStart,
    LogicBlockLUTInputSource_ExposureEnd,
    LogicBlockLUTInputSource_FrameTriggerWait,
    // The last entry, 18, is the one that CounterTriggerSourceEnums does not have.
    LogicBlockLUTInputSource_AcquisitionActive,
    NUM_LOGICBLOCKLUTINPUTSOURCE
};

// Value is 0 and Enable is 1; these name two tables to choose between, not a disabled and an
// enabled state.
enum LogicBlockLUTSelectorEnums
{
    LogicBlockLUTSelector_Value,
    LogicBlockLUTSelector_Enable,
    NUM_LOGICBLOCKLUTSELECTOR
};

// The entry names the conversion, source first: RGBtoRGB is 0 and RGBtoYUV is 1.
enum ColorTransformationSelectorEnums
{
    ColorTransformationSelector_RGBtoRGB,
    ColorTransformationSelector_RGBtoYUV,
    NUM_COLORTRANSFORMATIONSELECTOR
};

// The temperature in a name is only part of the identifier; the value is the position, so
// Daylight5000K is 4. Values 1 to 6 run from the lowest temperature, 2800K, to the highest, 8000K,
// with General before them and Custom after them.
enum RgbTransformLightSourceEnums
{
    RgbTransformLightSource_General,
    RgbTransformLightSource_Tungsten2800K,
    RgbTransformLightSource_WarmFluorescent3000K,
    RgbTransformLightSource_CoolFluorescent4000K,
    RgbTransformLightSource_Daylight5000K,
    RgbTransformLightSource_Cloudy6500K,
    RgbTransformLightSource_Shade8000K,
    RgbTransformLightSource_Custom,
    NUM_RGBTRANSFORMLIGHTSOURCE
};

// The gains form a 3 by 3 matrix stored row by row, so Gain<r><c> has the value 3 * r + c: Gain21
// is 3 * 2 + 1 = 7. The three offsets follow as 9 + i, which makes Offset2 11 and the count 12.
enum ColorTransformationValueSelectorEnums
{
    ColorTransformationValueSelector_Gain00,
    ColorTransformationValueSelector_Gain01,
    ColorTransformationValueSelector_Gain02,
    ColorTransformationValueSelector_Gain10,
    ColorTransformationValueSelector_Gain11,
    ColorTransformationValueSelector_Gain12,
    ColorTransformationValueSelector_Gain20,
    ColorTransformationValueSelector_Gain21,
    ColorTransformationValueSelector_Gain22,
    // Offsets start right after the nine gains; code that splits the values into matrix and vector
    // can test for values below this entry.
    ColorTransformationValueSelector_Offset0,
    ColorTransformationValueSelector_Offset1,
    ColorTransformationValueSelector_Offset2,
    NUM_COLORTRANSFORMATIONVALUESELECTOR
};

// Little is 0 and Big is 1. DeviceStreamChannelEndiannessEnums has them the other way round, so a
// value copied between the two turns the byte order over.
enum DeviceRegistersEndiannessEnums
{
    DeviceRegistersEndianness_Little,
    DeviceRegistersEndianness_Big,
    NUM_DEVICEREGISTERSENDIANNESS
};

// Only area scan is listed, so the count is 1 and 0 is the only valid value.
enum DeviceScanTypeEnums
{
    DeviceScanType_Areascan,
    NUM_DEVICESCANTYPE
};

// UTF8 is 0 and ASCII is 1, so a zeroed variable means UTF-8.
enum DeviceCharacterSetEnums
{
    DeviceCharacterSet_UTF8,
    DeviceCharacterSet_ASCII,
    NUM_DEVICECHARACTERSET
};

// Six transport types; a zeroed variable reads as GigEVision, so zero must not be taken to mean an
// unknown transport. Custom, at 5, is the entry for anything outside the named standards.
enum DeviceTLTypeEnums
{
    DeviceTLType_GigEVision,
    DeviceTLType_CameraLink,
    DeviceTLType_CameraLinkHS,
    DeviceTLType_CoaXPress,
    DeviceTLType_USB3Vision,
    DeviceTLType_Custom,
    NUM_DEVICETLTYPE
};

// One entry, External, at 0.
enum DevicePowerSupplySelectorEnums
{
    DevicePowerSupplySelector_External,
    NUM_DEVICEPOWERSUPPLYSELECTOR
};

// One entry, Sensor, at 0; the value selects where the temperature is taken and is not a reading.
enum DeviceTemperatureSelectorEnums
{
    DeviceTemperatureSelector_Sensor,
    NUM_DEVICETEMPERATURESELECTOR
};

// Both Active (1) and ErrorStatus (2) are nonzero, so a nonzero value does not prove Active.
enum DeviceIndicatorModeEnums
{
    DeviceIndicatorMode_Inactive,
    DeviceIndicatorMode_Active,
    DeviceIndicatorMode_ErrorStatus,
    NUM_DEVICEINDICATORMODE
};

// Gain is 0 and ExposureTime is 1; the value says which of the two has priority and is not a
// priority level.
enum AutoExposureControlPriorityEnums
{
    AutoExposureControlPriority_Gain,
    AutoExposureControlPriority_ExposureTime,
    NUM_AUTOEXPOSURECONTROLPRIORITY
};

// Average is 0, so a zeroed variable already chooses a metering mode.
enum AutoExposureMeteringModeEnums
{
    AutoExposureMeteringMode_Average,
    AutoExposureMeteringMode_Spot,
    AutoExposureMeteringMode_Partial,
    AutoExposureMeteringMode_CenterWeighted,
    AutoExposureMeteringMode_HistgramPeak,
    NUM_AUTOEXPOSUREMETERINGMODE
};

// Indoor is 0 and Outdoor is 1, with no neutral entry between or before them.
enum BalanceWhiteAutoProfileEnums
{
    BalanceWhiteAutoProfile_Indoor,
    BalanceWhiteAutoProfile_Outdoor,
    NUM_BALANCEWHITEAUTOPROFILE
};

// Awb is 0 and Ae is 1; the selector picks one algorithm at a time, and there is no entry for
// both.
enum AutoAlgorithmSelectorEnums
{
    AutoAlgorithmSelector_Awb,
    AutoAlgorithmSelector_Ae,
    NUM_AUTOALGORITHMSELECTOR
};

// Without a Once entry Continuous is 1, the number that means Once in ExposureAutoEnums.
enum AutoExposureTargetGreyValueAutoEnums
{
    AutoExposureTargetGreyValueAuto_Off,
    AutoExposureTargetGreyValueAuto_Continuous,
    NUM_AUTOEXPOSURETARGETGREYVALUEAUTO
};

// Normal is the last entry, 3, and a zeroed variable means AutoDetect.
enum AutoExposureLightingModeEnums
{
    AutoExposureLightingMode_AutoDetect,
    AutoExposureLightingMode_Backlight,
    AutoExposureLightingMode_Frontlight,
    AutoExposureLightingMode_Normal,
    NUM_AUTOEXPOSURELIGHTINGMODE
};

// The entries follow the order of the port states in IEEE 1588, which numbers them from 1. The
// values here start at 0, so Slave is 8 here and 9 in the protocol; a raw protocol state cannot be
// cast to this type.
enum GevIEEE1588StatusEnums
{
    GevIEEE1588Status_Initializing,
    GevIEEE1588Status_Faulty,
    GevIEEE1588Status_Disabled,
    GevIEEE1588Status_Listening,
    GevIEEE1588Status_PreMaster,
    GevIEEE1588Status_Master,
    GevIEEE1588Status_Passive,
    GevIEEE1588Status_Uncalibrated,
    GevIEEE1588Status_Slave,
    NUM_GEVIEEE1588STATUS
};

// The choice is between Auto and SlaveOnly; there is no Off entry, so disabling the protocol is
// not expressed through this type.
enum GevIEEE1588ModeEnums
{
    GevIEEE1588Mode_Auto,
    GevIEEE1588Mode_SlaveOnly,
    NUM_GEVIEEE1588MODE
};

// Unknown is the sole entry, with the value 0.
enum GevIEEE1588ClockAccuracyEnums
{
    GevIEEE1588ClockAccuracy_Unknown,
    NUM_GEVIEEE1588CLOCKACCURACY
};

// The values do not rank how restrictive the access is: ExclusiveAccess is 1 and ControlAccess 2,
// although exclusive access shuts out more than control access does. Test for the named entry and
// do not compare with less or greater.
enum GevCCPEnums
{
    GevCCP_OpenAccess,
    GevCCP_ExclusiveAccess,
    GevCCP_ControlAccess,
    NUM_GEVCCP
};

// These are 22 positions and not bit flags, so options cannot be joined with a bitwise or:
// SerialNumber (1) | HeartbeatDisable (2) gives 3, which is LinkSpeed. To learn about several
// options, select them one after another.
enum GevSupportedOptionSelectorEnums
{
    GevSupportedOptionSelector_UserDefinedName,
    GevSupportedOptionSelector_SerialNumber,
    GevSupportedOptionSelector_HeartbeatDisable,
    GevSupportedOptionSelector_LinkSpeed,
    GevSupportedOptionSelector_CCPApplicationSocket,
    GevSupportedOptionSelector_ManifestTable,
    GevSupportedOptionSelector_TestData,
    GevSupportedOptionSelector_DiscoveryAckDelay,
    // Separate from DiscoveryAckDelay just above it (7 and 8): one entry is for the delay, the
    // other for whether it can be written.
    GevSupportedOptionSelector_DiscoveryAckDelayWritable,
    GevSupportedOptionSelector_ExtendedStatusCodes,
    GevSupportedOptionSelector_Action,
    GevSupportedOptionSelector_PendingAck,
    GevSupportedOptionSelector_EventData,
    GevSupportedOptionSelector_Event,
    GevSupportedOptionSelector_PacketResend,
    GevSupportedOptionSelector_WriteMem,
    GevSupportedOptionSelector_CommandsConcatenation,
    GevSupportedOptionSelector_IPConfigurationLLA,
    GevSupportedOptionSelector_IPConfigurationDHCP,
    GevSupportedOptionSelector_IPConfigurationPersistentIP,
    GevSupportedOptionSelector_StreamChannelSourceSocket,
    GevSupportedOptionSelector_MessageChannelSourceSocket,
    NUM_GEVSUPPORTEDOPTIONSELECTOR
};

// All is 0 and the specific stages follow. ChunkBlackLevelSelectorEnums has All alone, so Analog
// and Digital have no counterpart there.
enum BlackLevelSelectorEnums
{
    BlackLevelSelector_All,
    BlackLevelSelector_Analog,
    BlackLevelSelector_Digital,
    NUM_BLACKLEVELSELECTOR
};

// Same numbering as ExposureAutoEnums: Off 0, Once 1, Continuous 2.
enum BalanceWhiteAutoEnums
{
    BalanceWhiteAuto_Off,
    BalanceWhiteAuto_Once,
    BalanceWhiteAuto_Continuous,
    NUM_BALANCEWHITEAUTO
};

// Same numbering as ExposureAutoEnums, but a type of its own, so a function that takes
// GainAutoEnums rejects an ExposureAutoEnums argument.
enum GainAutoEnums
{
    GainAuto_Off,
    GainAuto_Once,
    GainAuto_Continuous,
    NUM_GAINAUTO
};

// Red is 0 and Blue is 1, with no Green entry. Code that walks colour channels as 0, 1, 2 for red,
// green, blue would pick Blue for green and run past the end for blue.
enum BalanceRatioSelectorEnums
{
    BalanceRatioSelector_Red,
    BalanceRatioSelector_Blue,
    NUM_BALANCERATIOSELECTOR
};

// All is the only choice here, whereas ChunkGainSelectorEnums also lists Red, Green and Blue.
enum GainSelectorEnums
{
    GainSelector_All,
    NUM_GAINSELECTOR
};

// The entry named Zero has the value 2; the value 0 means Average. Write the name, not a literal
// 0, when Zero is meant.
enum DefectCorrectionModeEnums
{
    DefectCorrectionMode_Average,
    DefectCorrectionMode_Highlight,
    DefectCorrectionMode_Zero,
    NUM_DEFECTCORRECTIONMODE
};

// Default takes 0, so UserSet<n> has the value n + 1: UserSet0 is 1 and UserSet1 is 2.
enum UserSetSelectorEnums
{
    UserSetSelector_Default,
    UserSetSelector_UserSet0,
    UserSetSelector_UserSet1,
    NUM_USERSETSELECTOR
};

// Entries and numbers match UserSetSelectorEnums, including the shift by one, but the type differs
// because this is a different feature.
enum UserSetDefaultEnums
{
    UserSetDefault_Default,
    UserSetDefault_UserSet0,
    UserSetDefault_UserSet1,
    NUM_USERSETDEFAULT
};

// The value is a position, not a rate: Baud9600 is 5, so the rate needs a lookup table or a
// switch. DeviceSerialPortBaudRateEnums starts at 9600 and numbers the shared rates differently.
enum SerialPortBaudRateEnums
{
    SerialPortBaudRate_Baud300,
    SerialPortBaudRate_Baud600,
    SerialPortBaudRate_Baud1200,
    SerialPortBaudRate_Baud2400,
    SerialPortBaudRate_Baud4800,
    SerialPortBaudRate_Baud9600,
    // This rate has no entry in DeviceSerialPortBaudRateEnums, so the gap between the two
    // numberings is not constant: Baud9600 is 5 here and 0 there, a difference of 5, but Baud19200
    // is 7 here and 1 there, a difference of 6.
    SerialPortBaudRate_Baud14400,
    SerialPortBaudRate_Baud19200,
    SerialPortBaudRate_Baud38400,
    SerialPortBaudRate_Baud57600,
    SerialPortBaudRate_Baud115200,
    SerialPortBaudRate_Baud230400,
    SerialPortBaudRate_Baud460800,
    SerialPortBaudRate_Baud921600,
    NUM_SERIALPORTBAUDRATE
};

// None is 0, so a nonzero value means that some kind of parity bit is chosen.
enum SerialPortParityEnums
{
    SerialPortParity_None,
    SerialPortParity_Odd,
    SerialPortParity_Even,
    SerialPortParity_Mark,
    SerialPortParity_Space,
    NUM_SERIALPORTPARITY
};

// One port, SerialPort0, at 0. The same port is 15 in LineSourceEnums and 4 in FileSelectorEnums.
enum SerialPortSelectorEnums
{
    SerialPortSelector_SerialPort0,
    NUM_SERIALPORTSELECTOR
};

// The value is not the number of stop bits: Bits1 is 0, Bits1AndAHalf is 1 and Bits2 is 2. Only
// the last happens to agree with its name.
enum SerialPortStopBitsEnums
{
    SerialPortStopBits_Bits1,
    SerialPortStopBits_Bits1AndAHalf,
    SerialPortStopBits_Bits2,
    NUM_SERIALPORTSTOPBITS
};

// Off comes last here, with value 4, and Line<n> is simply n. The line, counter, timer and encoder
// source enumerations put Off at 0 instead, so a zeroed variable here means Line0 and not Off.
enum SerialPortSourceEnums
{
    SerialPortSource_Line0,
    SerialPortSource_Line1,
    SerialPortSource_Line2,
    SerialPortSource_Line3,
    SerialPortSource_Off,
    NUM_SERIALPORTSOURCE
};

// Off is 0 and On is 1. SequencerConfigurationModeEnums has the same numbers but is a separate
// feature and type.
enum SequencerModeEnums
{
    SequencerMode_Off,
    SequencerMode_On,
    NUM_SEQUENCERMODE
};

// No is 0 and Yes is 1, so the value may be read as a truth value.
enum SequencerConfigurationValidEnums
{
    SequencerConfigurationValid_No,
    SequencerConfigurationValid_Yes,
    NUM_SEQUENCERCONFIGURATIONVALID
};

// Same No and Yes numbering as SequencerConfigurationValidEnums; that one is named for the
// configuration, this one for a set.
enum SequencerSetValidEnums
{
    SequencerSetValid_No,
    SequencerSetValid_Yes,
    NUM_SEQUENCERSETVALID
};

// Edges come first here: RisingEdge 0, FallingEdge 1, AnyEdge 2, LevelHigh 3, LevelLow 4. In
// TriggerActivationEnums the same five entries stand in a different order, and 3 means RisingEdge
// there. TimerTriggerActivation, EncoderResetActivation and TransferTriggerActivation use the
// order of this one.
enum SequencerTriggerActivationEnums
{
    SequencerTriggerActivation_RisingEdge,
    SequencerTriggerActivation_FallingEdge,
    SequencerTriggerActivation_AnyEdge,
    SequencerTriggerActivation_LevelHigh,
    SequencerTriggerActivation_LevelLow,
    NUM_SEQUENCERTRIGGERACTIVATION
};

// Do not confuse this with SequencerModeEnums: a value of either converts to the same int, so a
// mix-up through int goes unnoticed.
enum SequencerConfigurationModeEnums
{
    SequencerConfigurationMode_Off,
    SequencerConfigurationMode_On,
    NUM_SEQUENCERCONFIGURATIONMODE
};

// Off is 0 and FrameStart is 1, against 5 for FrameStart in TimerTriggerSourceEnums.
enum SequencerTriggerSourceEnums
{
    SequencerTriggerSource_Off,
    SequencerTriggerSource_FrameStart,
    NUM_SEQUENCERTRIGGERSOURCE
};

// First in, first out is the only queue mode, so the count is 1.
enum TransferQueueModeEnums
{
    TransferQueueMode_FirstInFirstOut,
    NUM_TRANSFERQUEUEMODE
};

// Continuous is 0 and MultiBlock is 1; the value is no block count.
enum TransferOperationModeEnums
{
    TransferOperationMode_Continuous,
    TransferOperationMode_MultiBlock,
    NUM_TRANSFEROPERATIONMODE
};

// Basic is 0, Automatic 1 and UserControlled 2, so a nonzero value does not tell whether the user
// is in control.
enum TransferControlModeEnums
{
    TransferControlMode_Basic,
    TransferControlMode_Automatic,
    TransferControlMode_UserControlled,
    NUM_TRANSFERCONTROLMODE
};

// All is 0 and the colours follow, so Red is 1. TransferComponentSelectorEnums puts All last,
// which makes Red 0 there.
enum ChunkGainSelectorEnums
{
    ChunkGainSelector_All,
    ChunkGainSelector_Red,
    ChunkGainSelector_Green,
    ChunkGainSelector_Blue,
    NUM_CHUNKGAINSELECTOR
};

// Fifteen kinds of chunk data, selected one at a time. An entry names the kind of data and not its
// content: ChunkSelector_PixelFormat is 10, while the format carried by that chunk is a value of
// ChunkPixelFormatEnums.
enum ChunkSelectorEnums
{
    ChunkSelector_Image,
    ChunkSelector_CRC,
    ChunkSelector_FrameID,
    ChunkSelector_OffsetX,
    ChunkSelector_OffsetY,
    ChunkSelector_Width,
    ChunkSelector_Height,
    ChunkSelector_ExposureTime,
    ChunkSelector_Gain,
    ChunkSelector_BlackLevel,
    ChunkSelector_PixelFormat,
    ChunkSelector_Timestamp,
    ChunkSelector_SequencerSetActive,
    ChunkSelector_SerialData,
    ChunkSelector_ExposureEndLineStatusAll,
    NUM_CHUNKSELECTOR
};

// All is the one entry, so unlike BlackLevelSelectorEnums there is no split into analog and
// digital.
enum ChunkBlackLevelSelectorEnums
{
    ChunkBlackLevelSelector_All,
    NUM_CHUNKBLACKLEVELSELECTOR
};

// A list of ten formats, numbered apart from PixelFormatEnums. Mono8 is 0 in both, which can hide
// a mistaken cast, but Mono12Packed is 1 here and 11 there, and 1 means Mono16 there. Map from one
// to the other entry by entry.
enum ChunkPixelFormatEnums
{
    ChunkPixelFormat_Mono8,
    ChunkPixelFormat_Mono12Packed,
    ChunkPixelFormat_Mono16,
    ChunkPixelFormat_RGB8Packed,
    ChunkPixelFormat_YUV422Packed,
    ChunkPixelFormat_BayerGR8,
    ChunkPixelFormat_BayerRG8,
    ChunkPixelFormat_BayerGB8,
    ChunkPixelFormat_BayerBG8,
    ChunkPixelFormat_YCbCr601_422_8_CbYCrY,
    NUM_CHUNKPIXELFORMAT
};

// Success is 0 and the failures are nonzero, so if (status) is taken on failure. Overflow, at 2,
// is apart from Failure, so a test for Failure alone misses it.
enum FileOperationStatusEnums
{
    FileOperationStatus_Success,
    FileOperationStatus_Failure,
    FileOperationStatus_Overflow,
    NUM_FILEOPERATIONSTATUS
};

// The modes are positions and not flags: Read is 0, Write 1 and ReadWrite 2, so Read | Write gives
// 1, which is Write alone. Name ReadWrite to get both.
enum FileOpenModeEnums
{
    FileOpenMode_Read,
    FileOpenMode_Write,
    FileOpenMode_ReadWrite,
    NUM_FILEOPENMODE
};

// Read and Write are operations here, with the values 2 and 3; the open modes of the same names
// are 0 and 1 in FileOpenModeEnums.
enum FileOperationSelectorEnums
{
    FileOperationSelector_Open,
    FileOperationSelector_Close,
    FileOperationSelector_Read,
    FileOperationSelector_Write,
    FileOperationSelector_Delete,
    NUM_FILEOPERATIONSELECTOR
};

// The first three entries have the same numbers as Default, UserSet0 and UserSet1 in
// UserSetSelectorEnums. After them come UserFile1 at 3, with no UserFile0 before it, and
// SerialPort0 at 4.
enum FileSelectorEnums
{
    FileSelector_UserSetDefault,
    FileSelector_UserSet0,
    FileSelector_UserSet1,
    FileSelector_UserFile1,
    FileSelector_SerialPort0,
    NUM_FILESELECTOR
};

// All is 0, Sensor 1 and ISP 2. DecimationSelectorEnums matches the first two and has no ISP.
enum BinningSelectorEnums
{
    BinningSelector_All,
    BinningSelector_Sensor,
    BinningSelector_ISP,
    NUM_BINNINGSELECTOR
};

// With no All entry in front, Sensor is 0 here and not 1 as in BinningSelectorEnums.
enum TestPatternGeneratorSelectorEnums
{
    TestPatternGeneratorSelector_Sensor,
    TestPatternGeneratorSelector_PipelineStart,
    NUM_TESTPATTERNGENERATORSELECTOR
};

// The choice on saturation is to lose frames (DropFrame, 0) or to lower the rate (ReduceFrameRate,
// 1); a zeroed variable accepts lost frames.
enum CompressionSaturationPriorityEnums
{
    CompressionSaturationPriority_DropFrame,
    CompressionSaturationPriority_ReduceFrameRate,
    NUM_COMPRESSIONSATURATIONPRIORITY
};

// Off is 0, so a nonzero value means that some test pattern replaces the normal picture.
enum TestPatternEnums
{
    TestPattern_Off,
    TestPattern_Increment,
    TestPattern_SensorTestPattern,
    NUM_TESTPATTERN
};

// The Bayer orders run RG 1, GB 2, GR 3, BG 4 after None. The 8-bit Bayer formats of
// PixelFormatEnums run GR, RG, GB, BG, so a filter cannot be turned into a format by adding a
// constant; use a table.
enum PixelColorFilterEnums
{
    PixelColorFilter_None,
    PixelColorFilter_BayerRG,
    PixelColorFilter_BayerGB,
    PixelColorFilter_BayerGR,
    PixelColorFilter_BayerBG,
    NUM_PIXELCOLORFILTER
};

// The depths are evenly spaced, so the number of bits is 8 + 2 * value: Bit12 is 2, giving 8 + 4 =
// 12. The formula holds only while the entries stay in steps of two bits.
enum AdcBitDepthEnums
{
    AdcBitDepth_Bit8,
    AdcBitDepth_Bit10,
    AdcBitDepth_Bit12,
    AdcBitDepth_Bit14,
    NUM_ADCBITDEPTH
};

// Discard is the only mode; the vertical enumeration is the same apart from its names.
enum DecimationHorizontalModeEnums
{
    DecimationHorizontalMode_Discard,
    NUM_DECIMATIONHORIZONTALMODE
};

// Sum is 0 and Average is 1, as in BinningHorizontalModeEnums. The axes have separate types, so
// each needs its own constant.
enum BinningVerticalModeEnums
{
    BinningVerticalMode_Sum,
    BinningVerticalMode_Average,
    NUM_BINNINGVERTICALMODE
};

// Bits per pixel are in the name and not in the value: Bpp8 is 3 and Bpp16 is 7. The steps are
// uneven (16, 20, 24, 30, 32, 36, 48), so no formula gives the bits; use a table with 16 rows.
enum PixelSizeEnums
{
    PixelSize_Bpp1,
    PixelSize_Bpp2,
    PixelSize_Bpp4,
    PixelSize_Bpp8,
    PixelSize_Bpp10,
    PixelSize_Bpp12,
    PixelSize_Bpp14,
    PixelSize_Bpp16,
    PixelSize_Bpp20,
    PixelSize_Bpp24,
    PixelSize_Bpp30,
    PixelSize_Bpp32,
    PixelSize_Bpp36,
    PixelSize_Bpp48,
    PixelSize_Bpp64,
    PixelSize_Bpp96,
    NUM_PIXELSIZE
};

// Both entries have the numbers of All and Sensor in BinningSelectorEnums.
enum DecimationSelectorEnums
{
    DecimationSelector_All,
    DecimationSelector_Sensor,
    NUM_DECIMATIONSELECTOR
};

// Lossless is the only compression listed, so here a nonzero valid value means lossless.
enum ImageCompressionModeEnums
{
    ImageCompressionMode_Off,
    ImageCompressionMode_Lossless,
    NUM_IMAGECOMPRESSIONMODE
};

// Same numbers as BinningVerticalModeEnums; assigning one to the other needs a cast.
enum BinningHorizontalModeEnums
{
    BinningHorizontalMode_Sum,
    BinningHorizontalMode_Average,
    NUM_BINNINGHORIZONTALMODE
};

// The order is not sorted by family, depth or size, so less-than comparisons and ranges say
// nothing about a format in general. Some stretches are regular, but check the entries before
// doing arithmetic on them. Valid values run from 0 for Mono8 to 253 for UNKNOWN_PIXELFORMAT, and
// new entries in the middle would shift every format after them.
enum PixelFormatEnums
{
    PixelFormat_Mono8,
    PixelFormat_Mono16,
    // RGB8Packed (2) and RGB8 (63) are two entries, so code that handles 8-bit RGB by testing for
    // one of them does not catch the other.
    PixelFormat_RGB8Packed,
    // The 8-bit Bayer formats take 3 to 6 in the order GR, RG, GB, BG. The 16-bit, 12Packed, 12p,
    // 10Packed and 10p groups repeat this order from 7, 12, 20, 30 and 35, so the tile order of
    // such a format is its distance from the start of its group.
    PixelFormat_BayerGR8,
    PixelFormat_BayerRG8,
    PixelFormat_BayerGB8,
    PixelFormat_BayerBG8,
    PixelFormat_BayerGR16,
    PixelFormat_BayerRG16,
    PixelFormat_BayerGB16,
    PixelFormat_BayerBG16,
    PixelFormat_Mono12Packed,
    PixelFormat_BayerGR12Packed,
    PixelFormat_BayerRG12Packed,
    PixelFormat_BayerGB12Packed,
    PixelFormat_BayerBG12Packed,
    PixelFormat_YUV411Packed,
    PixelFormat_YUV422Packed,
    PixelFormat_YUV444Packed,
    // Names ending in p and names ending in Packed are different entries: Mono12p is 19 and
    // Mono12Packed is 11. Both pack 12-bit samples but arrange the bits differently, so an
    // unpacker for one must not be used for the other.
    PixelFormat_Mono12p,
    PixelFormat_BayerGR12p,
    PixelFormat_BayerRG12p,
    PixelFormat_BayerGB12p,
    PixelFormat_BayerBG12p,
    PixelFormat_YCbCr8,
    // This entry is far from its relatives: YCbCr422_8 is 25, while YCbCr422_8_CbYCrY is 188. The
    // suffix spells out the order of the components, and the two are separate formats.
    PixelFormat_YCbCr422_8,
    PixelFormat_YCbCr411_8,
    // BGR8 (27) and BGRa8 (28) stand here, away from the deeper BGR and BGRa formats further down,
    // so a range over those misses the 8-bit ones.
    PixelFormat_BGR8,
    PixelFormat_BGRa8,
    PixelFormat_Mono10Packed,
    PixelFormat_BayerGR10Packed,
    PixelFormat_BayerRG10Packed,
    PixelFormat_BayerGB10Packed,
    PixelFormat_BayerBG10Packed,
    PixelFormat_Mono10p,
    PixelFormat_BayerGR10p,
    PixelFormat_BayerRG10p,
    PixelFormat_BayerGB10p,
    PixelFormat_BayerBG10p,
    PixelFormat_Mono1p,
    PixelFormat_Mono2p,
    PixelFormat_Mono4p,
    PixelFormat_Mono8s,
    PixelFormat_Mono10,
    PixelFormat_Mono12,
    PixelFormat_Mono14,
    PixelFormat_Mono16s,
    PixelFormat_Mono32f,
    // The unpacked 10-bit and 12-bit Bayer formats break the pattern used above: tile orders run
    // BG, GB, GR, RG, and the depths alternate within each. BG10 is 48, BG12 is 49 and GB10 is 50,
    // so the next value is the other depth and the next but one the next tile order.
    PixelFormat_BayerBG10,
    PixelFormat_BayerBG12,
    PixelFormat_BayerGB10,
    PixelFormat_BayerGB12,
    PixelFormat_BayerGR10,
    PixelFormat_BayerGR12,
    PixelFormat_BayerRG10,
    PixelFormat_BayerRG12,
    PixelFormat_RGBa8,
    PixelFormat_RGBa10,
    PixelFormat_RGBa10p,
    PixelFormat_RGBa12,
    PixelFormat_RGBa12p,
    PixelFormat_RGBa14,
    PixelFormat_RGBa16,
    PixelFormat_RGB8,
    PixelFormat_RGB8_Planar,
    PixelFormat_RGB10,
    PixelFormat_RGB10_Planar,
    PixelFormat_RGB10p,
    PixelFormat_RGB10p32,
    PixelFormat_RGB12,
    PixelFormat_RGB12_Planar,
    PixelFormat_RGB12p,
    PixelFormat_RGB14,
    PixelFormat_RGB16,
    PixelFormat_RGB16s,
    PixelFormat_RGB32f,
    // The planar form does not directly follow RGB16: RGB16 is 73, RGB16s and RGB32f come between,
    // and RGB16_Planar is 76. For RGB8, RGB10 and RGB12 the planar form is the next value.
    PixelFormat_RGB16_Planar,
    PixelFormat_RGB565p,
    PixelFormat_BGRa10,
    PixelFormat_BGRa10p,
    PixelFormat_BGRa12,
    PixelFormat_BGRa12p,
    PixelFormat_BGRa14,
    PixelFormat_BGRa16,
    PixelFormat_RGBa32f,
    PixelFormat_BGR10,
    PixelFormat_BGR10p,
    PixelFormat_BGR12,
    PixelFormat_BGR12p,
    PixelFormat_BGR14,
    PixelFormat_BGR16,
    PixelFormat_BGR565p,
    // Single-colour formats come in groups of four depths (8, 10, 12, 16) for R, G and B, starting
    // at 92. The value is 92 + 4 * colour + depth position: G12 is 92 + 4 + 2 = 98.
    PixelFormat_R8,
    PixelFormat_R10,
    PixelFormat_R12,
    PixelFormat_R16,
    PixelFormat_G8,
    PixelFormat_G10,
    PixelFormat_G12,
    PixelFormat_G16,
    PixelFormat_B8,
    PixelFormat_B10,
    PixelFormat_B12,
    PixelFormat_B16,
    // In the ABC and AC groups, 104 to 123, each format is followed at once by its planar form, so
    // the even values are interleaved and the odd ones planar: ABC8 is 104 and ABC8_Planar 105.
    PixelFormat_Coord3D_ABC8,
    PixelFormat_Coord3D_ABC8_Planar,
    PixelFormat_Coord3D_ABC10p,
    PixelFormat_Coord3D_ABC10p_Planar,
    PixelFormat_Coord3D_ABC12p,
    PixelFormat_Coord3D_ABC12p_Planar,
    PixelFormat_Coord3D_ABC16,
    PixelFormat_Coord3D_ABC16_Planar,
    PixelFormat_Coord3D_ABC32f,
    PixelFormat_Coord3D_ABC32f_Planar,
    PixelFormat_Coord3D_AC8,
    PixelFormat_Coord3D_AC8_Planar,
    PixelFormat_Coord3D_AC10p,
    PixelFormat_Coord3D_AC10p_Planar,
    PixelFormat_Coord3D_AC12p,
    PixelFormat_Coord3D_AC12p_Planar,
    PixelFormat_Coord3D_AC16,
    PixelFormat_Coord3D_AC16_Planar,
    PixelFormat_Coord3D_AC32f,
    PixelFormat_Coord3D_AC32f_Planar,
    // From here there is one coordinate per pixel, so no planar forms exist and the even and odd
    // rule above ends. A, B and C have five depths each, starting at 124, 129 and 134.
    PixelFormat_Coord3D_A8,
    PixelFormat_Coord3D_A10p,
    PixelFormat_Coord3D_A12p,
    PixelFormat_Coord3D_A16,
    PixelFormat_Coord3D_A32f,
    PixelFormat_Coord3D_B8,
    PixelFormat_Coord3D_B10p,
    PixelFormat_Coord3D_B12p,
    PixelFormat_Coord3D_B16,
    PixelFormat_Coord3D_B32f,
    PixelFormat_Coord3D_C8,
    PixelFormat_Coord3D_C10p,
    PixelFormat_Coord3D_C12p,
    PixelFormat_Coord3D_C16,
    PixelFormat_Coord3D_C32f,
    // Confidence1 and Confidence1p are separate entries, the second being the packed form; both
    // hold one bit of information per pixel, so the name and not the bit depth must decide how the
    // data is read.
    PixelFormat_Confidence1,
    PixelFormat_Confidence1p,
    PixelFormat_Confidence8,
    PixelFormat_Confidence16,
    PixelFormat_Confidence32f,
    PixelFormat_BiColorBGRG8,
    PixelFormat_BiColorBGRG10,
    PixelFormat_BiColorBGRG10p,
    PixelFormat_BiColorBGRG12,
    PixelFormat_BiColorBGRG12p,
    PixelFormat_BiColorRGBG8,
    PixelFormat_BiColorRGBG10,
    PixelFormat_BiColorRGBG10p,
    PixelFormat_BiColorRGBG12,
    PixelFormat_BiColorRGBG12p,
    // Four colour arrangements of seven formats each, in the depth order 8, 10, 10p, 12, 12p, 14,
    // 16. The groups start at 154, 161, 168 and 175, so adding 7 keeps the depth and changes the
    // arrangement: WBWG12 is 157 and WGWB12 is 164.
    PixelFormat_SCF1WBWG8,
    PixelFormat_SCF1WBWG10,
    PixelFormat_SCF1WBWG10p,
    PixelFormat_SCF1WBWG12,
    PixelFormat_SCF1WBWG12p,
    PixelFormat_SCF1WBWG14,
    PixelFormat_SCF1WBWG16,
    PixelFormat_SCF1WGWB8,
    PixelFormat_SCF1WGWB10,
    PixelFormat_SCF1WGWB10p,
    PixelFormat_SCF1WGWB12,
    PixelFormat_SCF1WGWB12p,
    PixelFormat_SCF1WGWB14,
    PixelFormat_SCF1WGWB16,
    PixelFormat_SCF1WGWR8,
    PixelFormat_SCF1WGWR10,
    PixelFormat_SCF1WGWR10p,
    PixelFormat_SCF1WGWR12,
    PixelFormat_SCF1WGWR12p,
    PixelFormat_SCF1WGWR14,
    PixelFormat_SCF1WGWR16,
    PixelFormat_SCF1WRWG8,
    PixelFormat_SCF1WRWG10,
    PixelFormat_SCF1WRWG10p,
    PixelFormat_SCF1WRWG12,
    PixelFormat_SCF1WRWG12p,
    PixelFormat_SCF1WRWG14,
    PixelFormat_SCF1WRWG16,
    // This group has no colour standard in its name and only 15 entries, since YCbCr422_8 is
    // listed much earlier. The 601 and 709 groups below have 16, so this one cannot be mapped onto
    // them with one constant offset.
    PixelFormat_YCbCr8_CbYCr,
    PixelFormat_YCbCr10_CbYCr,
    PixelFormat_YCbCr10p_CbYCr,
    PixelFormat_YCbCr12_CbYCr,
    PixelFormat_YCbCr12p_CbYCr,
    PixelFormat_YCbCr411_8_CbYYCrYY,
    PixelFormat_YCbCr422_8_CbYCrY,
    PixelFormat_YCbCr422_10,
    PixelFormat_YCbCr422_10_CbYCrY,
    PixelFormat_YCbCr422_10p,
    PixelFormat_YCbCr422_10p_CbYCrY,
    PixelFormat_YCbCr422_12,
    PixelFormat_YCbCr422_12_CbYCrY,
    PixelFormat_YCbCr422_12p,
    PixelFormat_YCbCr422_12p_CbYCrY,
    // The 601 group starts at 197 and the 709 group at 213, with 16 entries each in the same
    // order. Adding 16 changes only the standard: YCbCr601_422_8 is 203 and YCbCr709_422_8 is 219.
    // An entry added to one group must be added to the other at the same place to keep this true.
    PixelFormat_YCbCr601_8_CbYCr,
    PixelFormat_YCbCr601_10_CbYCr,
    PixelFormat_YCbCr601_10p_CbYCr,
    PixelFormat_YCbCr601_12_CbYCr,
    PixelFormat_YCbCr601_12p_CbYCr,
    PixelFormat_YCbCr601_411_8_CbYYCrYY,
    PixelFormat_YCbCr601_422_8,
    PixelFormat_YCbCr601_422_8_CbYCrY,
    PixelFormat_YCbCr601_422_10,
    PixelFormat_YCbCr601_422_10_CbYCrY,
    PixelFormat_YCbCr601_422_10p,
    PixelFormat_YCbCr601_422_10p_CbYCrY,
    PixelFormat_YCbCr601_422_12,
    PixelFormat_YCbCr601_422_12_CbYCrY,
    PixelFormat_YCbCr601_422_12p,
    PixelFormat_YCbCr601_422_12p_CbYCrY,
    PixelFormat_YCbCr709_8_CbYCr,
    PixelFormat_YCbCr709_10_CbYCr,
    PixelFormat_YCbCr709_10p_CbYCr,
    PixelFormat_YCbCr709_12_CbYCr,
    PixelFormat_YCbCr709_12p_CbYCr,
    PixelFormat_YCbCr709_411_8_CbYYCrYY,
    PixelFormat_YCbCr709_422_8,
    PixelFormat_YCbCr709_422_8_CbYCrY,
    PixelFormat_YCbCr709_422_10,
    PixelFormat_YCbCr709_422_10_CbYCrY,
    PixelFormat_YCbCr709_422_10p,
    PixelFormat_YCbCr709_422_10p_CbYCrY,
    PixelFormat_YCbCr709_422_12,
    PixelFormat_YCbCr709_422_12_CbYCrY,
    PixelFormat_YCbCr709_422_12p,
    PixelFormat_YCbCr709_422_12p_CbYCrY,
    PixelFormat_YUV8_UYV,
    PixelFormat_YUV411_8_UYYVYY,
    PixelFormat_YUV422_8,
    PixelFormat_YUV422_8_UYVY,
    // Four plain polarized formats (233 to 236) are followed by four with a Bayer pattern (237 to
    // 240) in the same depth order, 8, 10p, 12p, 16.
    PixelFormat_Polarized8,
    PixelFormat_Polarized10p,
    PixelFormat_Polarized12p,
    PixelFormat_Polarized16,
    PixelFormat_BayerRGPolarized8,
    PixelFormat_BayerRGPolarized10p,
    PixelFormat_BayerRGPolarized12p,
    PixelFormat_BayerRGPolarized16,
    // The names from here to JPEGColor8 describe compressed data, so the size of an image in such
    // a format does not follow from width, height and bit depth.
    PixelFormat_LLCMono8,
    PixelFormat_LLCBayerRG8,
    PixelFormat_JPEGMono8,
    PixelFormat_JPEGColor8,
    // Raw16 stands before Raw8, the reverse of the rising depth order in most groups: 245 and 246.
    PixelFormat_Raw16,
    PixelFormat_Raw8,
    PixelFormat_R12_Jpeg,
    PixelFormat_GR12_Jpeg,
    PixelFormat_GB12_Jpeg,
    PixelFormat_B12_Jpeg,
    // GR12 and GB12 are 251 and 252, while their partners R12 and B12 are far above at 94 and 102.
    // The four _Jpeg forms just before are contiguous, from 247 to 250, but the four plain ones
    // are not.
    PixelFormat_GR12,
    PixelFormat_GB12,
    // A real member with value 253, placed before the closing constant, so it is counted:
    // NUM_PIXELFORMAT is 254 although there are 253 named formats. A loop up to the count also
    // visits this entry and must skip it if it needs a true format. Its name lacks the usual
    // PixelFormat_ prefix, so code that strips the prefix has to treat it apart.
    UNKNOWN_PIXELFORMAT,
    NUM_PIXELFORMAT
};

// Discard only, as for the horizontal direction.
enum DecimationVerticalModeEnums
{
    DecimationVerticalMode_Discard,
    NUM_DECIMATIONVERTICALMODE
};

// Input is 0, so a zeroed variable describes a line that is read and not driven.
enum LineModeEnums
{
    LineMode_Input,
    LineMode_Output,
    NUM_LINEMODE
};

// Values 0 to 8 (Off, four lines, four user outputs) agree with CounterTriggerSourceEnums. From 9
// they part: here a counter has one Active entry, not a start and an end, which moves LogicBlock0
// to 11 from 13.
enum LineSourceEnums
{
    LineSource_Off,
    LineSource_Line0,
    LineSource_Line1,
    LineSource_Line2,
    LineSource_Line3,
    LineSource_UserOutput0,
    LineSource_UserOutput1,
    LineSource_UserOutput2,
    LineSource_UserOutput3,
    LineSource_Counter0Active,
    LineSource_Counter1Active,
    LineSource_LogicBlock0,
    LineSource_LogicBlock1,
    LineSource_ExposureActive,
    LineSource_FrameTriggerWait,
    LineSource_SerialPort0,
    LineSource_PPSSignal,
    // AllPixel (17) comes before AnyPixel (18). ExposureActiveModeEnums lists AnyPixels (1) before
    // AllPixels (2), so the two pairs are in opposite order as well as spelled differently.
    LineSource_AllPixel,
    LineSource_AnyPixel,
    NUM_LINESOURCE
};

// Deglitch is 0 and Debounce is 1; this selects which of the two filters is being addressed, not
// whether a filter is on.
enum LineInputFilterSelectorEnums
{
    LineInputFilterSelector_Deglitch,
    LineInputFilterSelector_Debounce,
    NUM_LINEINPUTFILTERSELECTOR
};

// User output n is n here but 5 + n as a source in TriggerSourceEnums and LineSourceEnums.
enum UserOutputSelectorEnums
{
    UserOutputSelector_UserOutput0,
    UserOutputSelector_UserOutput1,
    UserOutputSelector_UserOutput2,
    UserOutputSelector_UserOutput3,
    NUM_USEROUTPUTSELECTOR
};

// NoConnect is 0, so a nonzero value means that some electrical format is given.
enum LineFormatEnums
{
    LineFormat_NoConnect,
    LineFormat_TriState,
    LineFormat_TTL,
    LineFormat_LVDS,
    LineFormat_RS422,
    LineFormat_OptoCoupled,
    LineFormat_OpenDrain,
    NUM_LINEFORMAT
};

// Line n is n here and 1 + n in LineSourceEnums, where Off comes first; passing a selector value
// on as a source would pick the line before, or Off for Line0.
enum LineSelectorEnums
{
    LineSelector_Line0,
    LineSelector_Line1,
    LineSelector_Line2,
    LineSelector_Line3,
    NUM_LINESELECTOR
};

// The first entry is named Line1 but has the value 0.
enum ExposureActiveModeEnums
{
    ExposureActiveMode_Line1,
    ExposureActiveMode_AnyPixels,
    ExposureActiveMode_AllPixels,
    NUM_EXPOSUREACTIVEMODE
};

// Numbered like TriggerActivationEnums, levels before edges, as are the event and reset
// activations of the counters.
enum CounterTriggerActivationEnums
{
    CounterTriggerActivation_LevelLow,
    CounterTriggerActivation_LevelHigh,
    CounterTriggerActivation_FallingEdge,
    CounterTriggerActivation_RisingEdge,
    CounterTriggerActivation_AnyEdge,
    NUM_COUNTERTRIGGERACTIVATION
};

// Two counters are listed, while ChunkCounterSelectorEnums has three, so a chunk value of 2 has no
// counterpart here.
enum CounterSelectorEnums
{
    CounterSelector_Counter0,
    CounterSelector_Counter1,
    NUM_COUNTERSELECTOR
};

// The first four states have the same numbers as those of TimerStatusEnums; CounterOverflow (4)
// exists for counters alone. CounterCompleted (3) and CounterOverflow are different ends and need
// separate tests.
enum CounterStatusEnums
{
    CounterStatus_CounterIdle,
    CounterStatus_CounterTriggerWait,
    CounterStatus_CounterActive,
    CounterStatus_CounterCompleted,
    CounterStatus_CounterOverflow,
    NUM_COUNTERSTATUS
};

// Off is 0, then lines from 1, user outputs from 5, counter starts from 9, counter ends from 11
// and logic blocks from 13. CounterResetSourceEnums repeats these 18 entries exactly; a change to
// one breaks that match unless made to both.
enum CounterTriggerSourceEnums
{
    CounterTriggerSource_Off,
    CounterTriggerSource_Line0,
    CounterTriggerSource_Line1,
    CounterTriggerSource_Line2,
    CounterTriggerSource_Line3,
    CounterTriggerSource_UserOutput0,
    CounterTriggerSource_UserOutput1,
    CounterTriggerSource_UserOutput2,
    CounterTriggerSource_UserOutput3,
    CounterTriggerSource_Counter0Start,
    CounterTriggerSource_Counter1Start,
    CounterTriggerSource_Counter0End,
    CounterTriggerSource_Counter1End,
    CounterTriggerSource_LogicBlock0,
    CounterTriggerSource_LogicBlock1,
    CounterTriggerSource_ExposureStart,
    CounterTriggerSource_ExposureEnd,
    CounterTriggerSource_FrameTriggerWait,
    NUM_COUNTERTRIGGERSOURCE
};

// Same entries and numbers as CounterTriggerSourceEnums. The type is separate because a counter is
// started and reset by independent choices.
enum CounterResetSourceEnums
{
    CounterResetSource_Off,
    CounterResetSource_Line0,
    CounterResetSource_Line1,
    CounterResetSource_Line2,
    CounterResetSource_Line3,
    CounterResetSource_UserOutput0,
    CounterResetSource_UserOutput1,
    CounterResetSource_UserOutput2,
    CounterResetSource_UserOutput3,
    CounterResetSource_Counter0Start,
    CounterResetSource_Counter1Start,
    CounterResetSource_Counter0End,
    CounterResetSource_Counter1End,
    CounterResetSource_LogicBlock0,
    CounterResetSource_LogicBlock1,
    CounterResetSource_ExposureStart,
    CounterResetSource_ExposureEnd,
    CounterResetSource_FrameTriggerWait,
    NUM_COUNTERRESETSOURCE
};

// Like the trigger and reset sources, but MHzTick at 1 pushes the rest up by one: Line0 is 2 here
// and 1 there, and Counter0Start is 10 here and 9 there. A value cast from one to the other would
// name the neighbouring signal.
enum CounterEventSourceEnums
{
    CounterEventSource_Off,
    // The counter's own time base and the reason for the shift; with this source the counter
    // counts clock ticks and not outside events.
    CounterEventSource_MHzTick,
    CounterEventSource_Line0,
    CounterEventSource_Line1,
    CounterEventSource_Line2,
    CounterEventSource_Line3,
    CounterEventSource_UserOutput0,
    CounterEventSource_UserOutput1,
    CounterEventSource_UserOutput2,
    CounterEventSource_UserOutput3,
    CounterEventSource_Counter0Start,
    CounterEventSource_Counter1Start,
    CounterEventSource_Counter0End,
    CounterEventSource_Counter1End,
    CounterEventSource_LogicBlock0,
    CounterEventSource_LogicBlock1,
    CounterEventSource_ExposureStart,
    CounterEventSource_ExposureEnd,
    CounterEventSource_FrameTriggerWait,
    NUM_COUNTEREVENTSOURCE
};

// Same numbers as CounterTriggerActivationEnums, LevelLow 0 to AnyEdge 4.
enum CounterEventActivationEnums
{
    CounterEventActivation_LevelLow,
    CounterEventActivation_LevelHigh,
    CounterEventActivation_FallingEdge,
    CounterEventActivation_RisingEdge,
    CounterEventActivation_AnyEdge,
    NUM_COUNTEREVENTACTIVATION
};

// The third counter enumeration with this order; levels are 0 and 1, so a value of 2 or more means
// an edge.
enum CounterResetActivationEnums
{
    CounterResetActivation_LevelLow,
    CounterResetActivation_LevelHigh,
    CounterResetActivation_FallingEdge,
    CounterResetActivation_RisingEdge,
    CounterResetActivation_AnyEdge,
    NUM_COUNTERRESETACTIVATION
};

// Transmitter and Receiver are 0 and 1, as in DeviceStreamChannelTypeEnums, which stops there;
// Transceiver and Peripheral apply to a device alone.
enum DeviceTypeEnums
{
    DeviceType_Transmitter,
    DeviceType_Receiver,
    DeviceType_Transceiver,
    DeviceType_Peripheral,
    NUM_DEVICETYPE
};

// Active is 0 and Inactive is 1, so if (status) is taken when the connection is not active.
// DeviceIndicatorModeEnums has the two in the opposite order.
enum DeviceConnectionStatusEnums
{
    DeviceConnectionStatus_Active,
    DeviceConnectionStatus_Inactive,
    NUM_DEVICECONNECTIONSTATUS
};

// On is 0 and Off is 1; a zeroed variable therefore means that the limit applies.
enum DeviceLinkThroughputLimitModeEnums
{
    DeviceLinkThroughputLimitMode_On,
    DeviceLinkThroughputLimitMode_Off,
    NUM_DEVICELINKTHROUGHPUTLIMITMODE
};

// On is 0 here too, so zero means the heartbeat is kept and a truth test on the value reads
// backwards.
enum DeviceLinkHeartbeatModeEnums
{
    DeviceLinkHeartbeatMode_On,
    DeviceLinkHeartbeatMode_Off,
    NUM_DEVICELINKHEARTBEATMODE
};

// Describes one stream channel, hence only the two directions and no Transceiver.
enum DeviceStreamChannelTypeEnums
{
    DeviceStreamChannelType_Transmitter,
    DeviceStreamChannelType_Receiver,
    NUM_DEVICESTREAMCHANNELTYPE
};

// Big is 0 and Little is 1, the reverse of DeviceRegistersEndiannessEnums. Registers and stream
// data are described apart, so do not use one setting to decode the other.
enum DeviceStreamChannelEndiannessEnums
{
    DeviceStreamChannelEndianness_Big,
    DeviceStreamChannelEndianness_Little,
    NUM_DEVICESTREAMCHANNELENDIANNESS
};

// CameraLink is 2 here but 0 in DeviceSerialPortSelectorEnums.
enum DeviceClockSelectorEnums
{
    DeviceClockSelector_Sensor,
    DeviceClockSelector_SensorDigitization,
    DeviceClockSelector_CameraLink,
    NUM_DEVICECLOCKSELECTOR
};

// One entry, CameraLink, at 0.
enum DeviceSerialPortSelectorEnums
{
    DeviceSerialPortSelector_CameraLink,
    NUM_DEVICESERIALPORTSELECTOR
};

// Eight rates from 9600 up, without 14400. The shared rates have other numbers in
// SerialPortBaudRateEnums: Baud115200 is 4 here and 10 there.
enum DeviceSerialPortBaudRateEnums
{
    DeviceSerialPortBaudRate_Baud9600,
    DeviceSerialPortBaudRate_Baud19200,
    DeviceSerialPortBaudRate_Baud38400,
    DeviceSerialPortBaudRate_Baud57600,
    DeviceSerialPortBaudRate_Baud115200,
    DeviceSerialPortBaudRate_Baud230400,
    DeviceSerialPortBaudRate_Baud460800,
    DeviceSerialPortBaudRate_Baud921600,
    NUM_DEVICESERIALPORTBAUDRATE
};

// The value is not the number of taps: One is 0, and after Four (3) the list jumps to Eight (4)
// and Ten (5). Use a table to get the count.
enum SensorTapsEnums
{
    SensorTaps_One,
    SensorTaps_Two,
    SensorTaps_Three,
    SensorTaps_Four,
    SensorTaps_Eight,
    SensorTaps_Ten,
    NUM_SENSORTAPS
};

// Same six entries and numbers as SensorTapsEnums, kept as a separate type for the digitization
// taps.
enum SensorDigitizationTapsEnums
{
    SensorDigitizationTaps_One,
    SensorDigitizationTaps_Two,
    SensorDigitizationTaps_Three,
    SensorDigitizationTaps_Four,
    SensorDigitizationTaps_Eight,
    SensorDigitizationTaps_Ten,
    NUM_SENSORDIGITIZATIONTAPS
};

// All stands last, at 3, so region n has the value n. A fourth region inserted before All would
// take the number 3 and move All to 4.
enum RegionSelectorEnums
{
    RegionSelector_Region0,
    RegionSelector_Region1,
    RegionSelector_Region2,
    RegionSelector_All,
    NUM_REGIONSELECTOR
};

// Off is 0 and On is 1.
enum RegionModeEnums
{
    RegionMode_Off,
    RegionMode_On,
    NUM_REGIONMODE
};

// Stream n has the value n, and there is no All entry: a region has one destination.
enum RegionDestinationEnums
{
    RegionDestination_Stream0,
    RegionDestination_Stream1,
    RegionDestination_Stream2,
    NUM_REGIONDESTINATION
};

// Eight image components. ChunkImageComponentEnums has the same entries in the same order; keep
// the two in step if one changes.
enum ImageComponentSelectorEnums
{
    ImageComponentSelector_Intensity,
    ImageComponentSelector_Color,
    ImageComponentSelector_Infrared,
    ImageComponentSelector_Ultraviolet,
    ImageComponentSelector_Range,
    ImageComponentSelector_Disparity,
    ImageComponentSelector_Confidence,
    ImageComponentSelector_Scatter,
    NUM_IMAGECOMPONENTSELECTOR
};

// Lists 231 formats in an order of its own, so the values do not match PixelFormatEnums: Mono8 is
// 3 here and 0 there. The formats with Packed in their names, Raw16, Raw8 and the six from
// R12_Jpeg to GB12 have no entry here, and neither has UNKNOWN_PIXELFORMAT, so a translation from
// a pixel format can fail and must allow for that.
enum PixelFormatInfoSelectorEnums
{
    PixelFormatInfoSelector_Mono1p,
    PixelFormatInfoSelector_Mono2p,
    PixelFormatInfoSelector_Mono4p,
    PixelFormatInfoSelector_Mono8,
    PixelFormatInfoSelector_Mono8s,
    PixelFormatInfoSelector_Mono10,
    PixelFormatInfoSelector_Mono10p,
    PixelFormatInfoSelector_Mono12,
    PixelFormatInfoSelector_Mono12p,
    PixelFormatInfoSelector_Mono14,
    PixelFormatInfoSelector_Mono16,
    PixelFormatInfoSelector_Mono16s,
    PixelFormatInfoSelector_Mono32f,
    // The Bayer entries are fully regular here: tile orders BG, GB, GR, RG, with six depths each
    // (8, 10, 10p, 12, 12p, 16). The value is 13 + 6 * tile + depth position: BayerGR12 is 13 + 12
    // + 3 = 28.
    PixelFormatInfoSelector_BayerBG8,
    PixelFormatInfoSelector_BayerBG10,
    PixelFormatInfoSelector_BayerBG10p,
    PixelFormatInfoSelector_BayerBG12,
    PixelFormatInfoSelector_BayerBG12p,
    PixelFormatInfoSelector_BayerBG16,
    PixelFormatInfoSelector_BayerGB8,
    PixelFormatInfoSelector_BayerGB10,
    PixelFormatInfoSelector_BayerGB10p,
    PixelFormatInfoSelector_BayerGB12,
    PixelFormatInfoSelector_BayerGB12p,
    PixelFormatInfoSelector_BayerGB16,
    PixelFormatInfoSelector_BayerGR8,
    PixelFormatInfoSelector_BayerGR10,
    PixelFormatInfoSelector_BayerGR10p,
    PixelFormatInfoSelector_BayerGR12,
    PixelFormatInfoSelector_BayerGR12p,
    PixelFormatInfoSelector_BayerGR16,
    PixelFormatInfoSelector_BayerRG8,
    PixelFormatInfoSelector_BayerRG10,
    PixelFormatInfoSelector_BayerRG10p,
    PixelFormatInfoSelector_BayerRG12,
    PixelFormatInfoSelector_BayerRG12p,
    PixelFormatInfoSelector_BayerRG16,
    PixelFormatInfoSelector_RGBa8,
    PixelFormatInfoSelector_RGBa10,
    PixelFormatInfoSelector_RGBa10p,
    PixelFormatInfoSelector_RGBa12,
    PixelFormatInfoSelector_RGBa12p,
    PixelFormatInfoSelector_RGBa14,
    PixelFormatInfoSelector_RGBa16,
    PixelFormatInfoSelector_RGB8,
    PixelFormatInfoSelector_RGB8_Planar,
    PixelFormatInfoSelector_RGB10,
    PixelFormatInfoSelector_RGB10_Planar,
    PixelFormatInfoSelector_RGB10p,
    PixelFormatInfoSelector_RGB10p32,
    PixelFormatInfoSelector_RGB12,
    PixelFormatInfoSelector_RGB12_Planar,
    PixelFormatInfoSelector_RGB12p,
    PixelFormatInfoSelector_RGB14,
    PixelFormatInfoSelector_RGB16,
    PixelFormatInfoSelector_RGB16s,
    PixelFormatInfoSelector_RGB32f,
    PixelFormatInfoSelector_RGB16_Planar,
    PixelFormatInfoSelector_RGB565p,
    PixelFormatInfoSelector_BGRa8,
    PixelFormatInfoSelector_BGRa10,
    PixelFormatInfoSelector_BGRa10p,
    PixelFormatInfoSelector_BGRa12,
    PixelFormatInfoSelector_BGRa12p,
    PixelFormatInfoSelector_BGRa14,
    PixelFormatInfoSelector_BGRa16,
    PixelFormatInfoSelector_RGBa32f,
    PixelFormatInfoSelector_BGR8,
    PixelFormatInfoSelector_BGR10,
    PixelFormatInfoSelector_BGR10p,
    PixelFormatInfoSelector_BGR12,
    PixelFormatInfoSelector_BGR12p,
    PixelFormatInfoSelector_BGR14,
    PixelFormatInfoSelector_BGR16,
    PixelFormatInfoSelector_BGR565p,
    PixelFormatInfoSelector_R8,
    PixelFormatInfoSelector_R10,
    PixelFormatInfoSelector_R12,
    PixelFormatInfoSelector_R16,
    PixelFormatInfoSelector_G8,
    PixelFormatInfoSelector_G10,
    PixelFormatInfoSelector_G12,
    PixelFormatInfoSelector_G16,
    PixelFormatInfoSelector_B8,
    PixelFormatInfoSelector_B10,
    PixelFormatInfoSelector_B12,
    PixelFormatInfoSelector_B16,
    PixelFormatInfoSelector_Coord3D_ABC8,
    PixelFormatInfoSelector_Coord3D_ABC8_Planar,
    PixelFormatInfoSelector_Coord3D_ABC10p,
    PixelFormatInfoSelector_Coord3D_ABC10p_Planar,
    PixelFormatInfoSelector_Coord3D_ABC12p,
    PixelFormatInfoSelector_Coord3D_ABC12p_Planar,
    PixelFormatInfoSelector_Coord3D_ABC16,
    PixelFormatInfoSelector_Coord3D_ABC16_Planar,
    PixelFormatInfoSelector_Coord3D_ABC32f,
    PixelFormatInfoSelector_Coord3D_ABC32f_Planar,
    PixelFormatInfoSelector_Coord3D_AC8,
    PixelFormatInfoSelector_Coord3D_AC8_Planar,
    PixelFormatInfoSelector_Coord3D_AC10p,
    PixelFormatInfoSelector_Coord3D_AC10p_Planar,
    PixelFormatInfoSelector_Coord3D_AC12p,
    PixelFormatInfoSelector_Coord3D_AC12p_Planar,
    PixelFormatInfoSelector_Coord3D_AC16,
    PixelFormatInfoSelector_Coord3D_AC16_Planar,
    PixelFormatInfoSelector_Coord3D_AC32f,
    PixelFormatInfoSelector_Coord3D_AC32f_Planar,
    PixelFormatInfoSelector_Coord3D_A8,
    PixelFormatInfoSelector_Coord3D_A10p,
    PixelFormatInfoSelector_Coord3D_A12p,
    PixelFormatInfoSelector_Coord3D_A16,
    PixelFormatInfoSelector_Coord3D_A32f,
    PixelFormatInfoSelector_Coord3D_B8,
    PixelFormatInfoSelector_Coord3D_B10p,
    PixelFormatInfoSelector_Coord3D_B12p,
    PixelFormatInfoSelector_Coord3D_B16,
    PixelFormatInfoSelector_Coord3D_B32f,
    PixelFormatInfoSelector_Coord3D_C8,
    PixelFormatInfoSelector_Coord3D_C10p,
    PixelFormatInfoSelector_Coord3D_C12p,
    PixelFormatInfoSelector_Coord3D_C16,
    PixelFormatInfoSelector_Coord3D_C32f,
    PixelFormatInfoSelector_Confidence1,
    PixelFormatInfoSelector_Confidence1p,
    PixelFormatInfoSelector_Confidence8,
    PixelFormatInfoSelector_Confidence16,
    PixelFormatInfoSelector_Confidence32f,
    PixelFormatInfoSelector_BiColorBGRG8,
    PixelFormatInfoSelector_BiColorBGRG10,
    PixelFormatInfoSelector_BiColorBGRG10p,
    PixelFormatInfoSelector_BiColorBGRG12,
    PixelFormatInfoSelector_BiColorBGRG12p,
    PixelFormatInfoSelector_BiColorRGBG8,
    PixelFormatInfoSelector_BiColorRGBG10,
    PixelFormatInfoSelector_BiColorRGBG10p,
    PixelFormatInfoSelector_BiColorRGBG12,
    PixelFormatInfoSelector_BiColorRGBG12p,
    PixelFormatInfoSelector_SCF1WBWG8,
    PixelFormatInfoSelector_SCF1WBWG10,
    PixelFormatInfoSelector_SCF1WBWG10p,
    PixelFormatInfoSelector_SCF1WBWG12,
    PixelFormatInfoSelector_SCF1WBWG12p,
    PixelFormatInfoSelector_SCF1WBWG14,
    PixelFormatInfoSelector_SCF1WBWG16,
    PixelFormatInfoSelector_SCF1WGWB8,
    PixelFormatInfoSelector_SCF1WGWB10,
    PixelFormatInfoSelector_SCF1WGWB10p,
    PixelFormatInfoSelector_SCF1WGWB12,
    PixelFormatInfoSelector_SCF1WGWB12p,
    PixelFormatInfoSelector_SCF1WGWB14,
    PixelFormatInfoSelector_SCF1WGWB16,
    PixelFormatInfoSelector_SCF1WGWR8,
    PixelFormatInfoSelector_SCF1WGWR10,
    PixelFormatInfoSelector_SCF1WGWR10p,
    PixelFormatInfoSelector_SCF1WGWR12,
    PixelFormatInfoSelector_SCF1WGWR12p,
    PixelFormatInfoSelector_SCF1WGWR14,
    PixelFormatInfoSelector_SCF1WGWR16,
    PixelFormatInfoSelector_SCF1WRWG8,
    PixelFormatInfoSelector_SCF1WRWG10,
    PixelFormatInfoSelector_SCF1WRWG10p,
    PixelFormatInfoSelector_SCF1WRWG12,
    PixelFormatInfoSelector_SCF1WRWG12p,
    PixelFormatInfoSelector_SCF1WRWG14,
    PixelFormatInfoSelector_SCF1WRWG16,
    PixelFormatInfoSelector_YCbCr8,
    PixelFormatInfoSelector_YCbCr8_CbYCr,
    PixelFormatInfoSelector_YCbCr10_CbYCr,
    PixelFormatInfoSelector_YCbCr10p_CbYCr,
    PixelFormatInfoSelector_YCbCr12_CbYCr,
    PixelFormatInfoSelector_YCbCr12p_CbYCr,
    PixelFormatInfoSelector_YCbCr411_8,
    PixelFormatInfoSelector_YCbCr411_8_CbYYCrYY,
    PixelFormatInfoSelector_YCbCr422_8,
    PixelFormatInfoSelector_YCbCr422_8_CbYCrY,
    PixelFormatInfoSelector_YCbCr422_10,
    PixelFormatInfoSelector_YCbCr422_10_CbYCrY,
    PixelFormatInfoSelector_YCbCr422_10p,
    PixelFormatInfoSelector_YCbCr422_10p_CbYCrY,
    PixelFormatInfoSelector_YCbCr422_12,
    PixelFormatInfoSelector_YCbCr422_12_CbYCrY,
    PixelFormatInfoSelector_YCbCr422_12p,
    PixelFormatInfoSelector_YCbCr422_12p_CbYCrY,
    // As in PixelFormatEnums, the 601 and 709 groups have 16 entries each in one order, starting
    // at 183 and 199, so the matching 709 entry is 16 higher.
    PixelFormatInfoSelector_YCbCr601_8_CbYCr,
    PixelFormatInfoSelector_YCbCr601_10_CbYCr,
    PixelFormatInfoSelector_YCbCr601_10p_CbYCr,
    PixelFormatInfoSelector_YCbCr601_12_CbYCr,
    PixelFormatInfoSelector_YCbCr601_12p_CbYCr,
    PixelFormatInfoSelector_YCbCr601_411_8_CbYYCrYY,
    PixelFormatInfoSelector_YCbCr601_422_8,
    PixelFormatInfoSelector_YCbCr601_422_8_CbYCrY,
    PixelFormatInfoSelector_YCbCr601_422_10,
    PixelFormatInfoSelector_YCbCr601_422_10_CbYCrY,
    PixelFormatInfoSelector_YCbCr601_422_10p,
    PixelFormatInfoSelector_YCbCr601_422_10p_CbYCrY,
    PixelFormatInfoSelector_YCbCr601_422_12,
    PixelFormatInfoSelector_YCbCr601_422_12_CbYCrY,
    PixelFormatInfoSelector_YCbCr601_422_12p,
    PixelFormatInfoSelector_YCbCr601_422_12p_CbYCrY,
    PixelFormatInfoSelector_YCbCr709_8_CbYCr,
    PixelFormatInfoSelector_YCbCr709_10_CbYCr,
    PixelFormatInfoSelector_YCbCr709_10p_CbYCr,
    PixelFormatInfoSelector_YCbCr709_12_CbYCr,
    PixelFormatInfoSelector_YCbCr709_12p_CbYCr,
    PixelFormatInfoSelector_YCbCr709_411_8_CbYYCrYY,
    PixelFormatInfoSelector_YCbCr709_422_8,
    PixelFormatInfoSelector_YCbCr709_422_8_CbYCrY,
    PixelFormatInfoSelector_YCbCr709_422_10,
    PixelFormatInfoSelector_YCbCr709_422_10_CbYCrY,
    PixelFormatInfoSelector_YCbCr709_422_10p,
    PixelFormatInfoSelector_YCbCr709_422_10p_CbYCrY,
    PixelFormatInfoSelector_YCbCr709_422_12,
    PixelFormatInfoSelector_YCbCr709_422_12_CbYCrY,
    PixelFormatInfoSelector_YCbCr709_422_12p,
    PixelFormatInfoSelector_YCbCr709_422_12p_CbYCrY,
    PixelFormatInfoSelector_YUV8_UYV,
    PixelFormatInfoSelector_YUV411_8_UYYVYY,
    PixelFormatInfoSelector_YUV422_8,
    PixelFormatInfoSelector_YUV422_8_UYVY,
    PixelFormatInfoSelector_Polarized8,
    PixelFormatInfoSelector_Polarized10p,
    PixelFormatInfoSelector_Polarized12p,
    PixelFormatInfoSelector_Polarized16,
    PixelFormatInfoSelector_BayerRGPolarized8,
    PixelFormatInfoSelector_BayerRGPolarized10p,
    PixelFormatInfoSelector_BayerRGPolarized12p,
    PixelFormatInfoSelector_BayerRGPolarized16,
    PixelFormatInfoSelector_LLCMono8,
    PixelFormatInfoSelector_LLCBayerRG8,
    PixelFormatInfoSelector_JPEGMono8,
    PixelFormatInfoSelector_JPEGColor8,
    NUM_PIXELFORMATINFOSELECTOR
};

// Off is 0, and the two methods, LineDuplication and Weave, are nonzero.
enum DeinterlacingEnums
{
    Deinterlacing_Off,
    Deinterlacing_LineDuplication,
    Deinterlacing_Weave,
    NUM_DEINTERLACING
};

// FixBitrate is 0 and FixQuality is 1; one of the two is held fixed, so there is no entry for
// both.
enum ImageCompressionRateOptionEnums
{
    ImageCompressionRateOption_FixBitrate,
    ImageCompressionRateOption_FixQuality,
    NUM_IMAGECOMPRESSIONRATEOPTION
};

// Lossless is 0 and the other three are JPEG variants from 1 up, so zero here does not mean that
// compression is off.
enum ImageCompressionJPEGFormatOptionEnums
{
    ImageCompressionJPEGFormatOption_Lossless,
    ImageCompressionJPEGFormatOption_BaselineStandard,
    ImageCompressionJPEGFormatOption_BaselineOptimized,
    ImageCompressionJPEGFormatOption_Progressive,
    NUM_IMAGECOMPRESSIONJPEGFORMATOPTION
};

// Names the state to ask about and not the state itself. AcquisitionTriggerWait (0) and
// FrameTriggerWait (3) are different waits, so choose the one that belongs to the trigger in use.
enum AcquisitionStatusSelectorEnums
{
    AcquisitionStatusSelector_AcquisitionTriggerWait,
    AcquisitionStatusSelector_AcquisitionActive,
    AcquisitionStatusSelector_AcquisitionTransfer,
    AcquisitionStatusSelector_FrameTriggerWait,
    AcquisitionStatusSelector_FrameActive,
    AcquisitionStatusSelector_ExposureActive,
    NUM_ACQUISITIONSTATUSSELECTOR
};

// Common is 0, one time for all; Individual is 1 and goes with the separate entries of
// ExposureTimeSelectorEnums.
enum ExposureTimeModeEnums
{
    ExposureTimeMode_Common,
    ExposureTimeMode_Individual,
    NUM_EXPOSURETIMEMODE
};

// Common comes first, so Red is 1 and the stages end the list at 9 and 10.
// ChunkExposureTimeSelectorEnums repeats these 11 entries with the same numbers.
enum ExposureTimeSelectorEnums
{
    ExposureTimeSelector_Common,
    ExposureTimeSelector_Red,
    ExposureTimeSelector_Green,
    ExposureTimeSelector_Blue,
    ExposureTimeSelector_Cyan,
    ExposureTimeSelector_Magenta,
    ExposureTimeSelector_Yellow,
    ExposureTimeSelector_Infrared,
    ExposureTimeSelector_Ultraviolet,
    ExposureTimeSelector_Stage1,
    ExposureTimeSelector_Stage2,
    NUM_EXPOSURETIMESELECTOR
};

// Off 0, Once 1, Continuous 2, for the balance between gains; GainAutoEnums is the separate switch
// for the gain itself.
enum GainAutoBalanceEnums
{
    GainAutoBalance_Off,
    GainAutoBalance_Once,
    GainAutoBalance_Continuous,
    NUM_GAINAUTOBALANCE
};

// Same three numbers as GainAutoEnums.
enum BlackLevelAutoEnums
{
    BlackLevelAuto_Off,
    BlackLevelAuto_Once,
    BlackLevelAuto_Continuous,
    NUM_BLACKLEVELAUTO
};

// Separate from BlackLevelAutoEnums, with the same numbers, so a mix-up of the two through int
// cannot be seen from the value.
enum BlackLevelAutoBalanceEnums
{
    BlackLevelAutoBalance_Off,
    BlackLevelAutoBalance_Once,
    BlackLevelAutoBalance_Continuous,
    NUM_BLACKLEVELAUTOBALANCE
};

// All, Red, Green and Blue are 0 to 3 as in ChunkGainSelectorEnums; then come Y, U and V from 4.
// The taps are named from 1 and have the values 7 and 8.
enum WhiteClipSelectorEnums
{
    WhiteClipSelector_All,
    WhiteClipSelector_Red,
    WhiteClipSelector_Green,
    WhiteClipSelector_Blue,
    WhiteClipSelector_Y,
    WhiteClipSelector_U,
    WhiteClipSelector_V,
    WhiteClipSelector_Tap1,
    WhiteClipSelector_Tap2,
    NUM_WHITECLIPSELECTOR
};

// Timer n has the value n. As a source in TimerTriggerSourceEnums its start is 26 + n and its end
// 29 + n.
enum TimerSelectorEnums
{
    TimerSelector_Timer0,
    TimerSelector_Timer1,
    TimerSelector_Timer2,
    NUM_TIMERSELECTOR
};

// Four states that match the first four of CounterStatusEnums; a timer has no overflow state.
enum TimerStatusEnums
{
    TimerStatus_TimerIdle,
    TimerStatus_TimerTriggerWait,
    TimerStatus_TimerActive,
    TimerStatus_TimerCompleted,
    NUM_TIMERSTATUS
};

// The longest of the source lists, with 44 entries. Off is 0, acquisition, frame, line and
// exposure events fill 1 to 13, and from Line0 on the entries come in threes.
enum TimerTriggerSourceEnums
{
    TimerTriggerSource_Off,
    TimerTriggerSource_AcquisitionTrigger,
    TimerTriggerSource_AcquisitionStart,
    TimerTriggerSource_AcquisitionEnd,
    TimerTriggerSource_FrameTrigger,
    TimerTriggerSource_FrameStart,
    TimerTriggerSource_FrameEnd,
    TimerTriggerSource_FrameBurstStart,
    TimerTriggerSource_FrameBurstEnd,
    TimerTriggerSource_LineTrigger,
    TimerTriggerSource_LineStart,
    TimerTriggerSource_LineEnd,
    TimerTriggerSource_ExposureStart,
    TimerTriggerSource_ExposureEnd,
    // From here each kind of signal has three members, so an entry is the start of its group plus
    // its index: lines from 14, user outputs from 17, counter starts from 20, counter ends from
    // 23. Counter1End is 23 + 1 = 24. There is no Line3 or UserOutput3, unlike in
    // TriggerSourceEnums.
    TimerTriggerSource_Line0,
    TimerTriggerSource_Line1,
    TimerTriggerSource_Line2,
    TimerTriggerSource_UserOutput0,
    TimerTriggerSource_UserOutput1,
    TimerTriggerSource_UserOutput2,
    TimerTriggerSource_Counter0Start,
    TimerTriggerSource_Counter1Start,
    TimerTriggerSource_Counter2Start,
    TimerTriggerSource_Counter0End,
    TimerTriggerSource_Counter1End,
    TimerTriggerSource_Counter2End,
    // The groups of three go on: timer starts from 26, timer ends from 29, encoders from 32,
    // software signals from 35, actions from 38 and link triggers from 41.
    TimerTriggerSource_Timer0Start,
    TimerTriggerSource_Timer1Start,
    TimerTriggerSource_Timer2Start,
    TimerTriggerSource_Timer0End,
    TimerTriggerSource_Timer1End,
    TimerTriggerSource_Timer2End,
    TimerTriggerSource_Encoder0,
    TimerTriggerSource_Encoder1,
    TimerTriggerSource_Encoder2,
    TimerTriggerSource_SoftwareSignal0,
    TimerTriggerSource_SoftwareSignal1,
    TimerTriggerSource_SoftwareSignal2,
    TimerTriggerSource_Action0,
    TimerTriggerSource_Action1,
    TimerTriggerSource_Action2,
    TimerTriggerSource_LinkTrigger0,
    TimerTriggerSource_LinkTrigger1,
    TimerTriggerSource_LinkTrigger2,
    NUM_TIMERTRIGGERSOURCE
};

// RisingEdge is 0 and LevelLow is 4, the order of SequencerTriggerActivationEnums and not of the
// counter activations.
enum TimerTriggerActivationEnums
{
    TimerTriggerActivation_RisingEdge,
    TimerTriggerActivation_FallingEdge,
    TimerTriggerActivation_AnyEdge,
    TimerTriggerActivation_LevelHigh,
    TimerTriggerActivation_LevelLow,
    NUM_TIMERTRIGGERACTIVATION
};

// Encoder n has the value n; in TimerTriggerSourceEnums it is 32 + n.
enum EncoderSelectorEnums
{
    EncoderSelector_Encoder0,
    EncoderSelector_Encoder1,
    EncoderSelector_Encoder2,
    NUM_ENCODERSELECTOR
};

// Off is 0 and Line<n> is 1 + n. The numbers are those of EncoderSourceBEnums, but inputs A and B
// are set apart and have their own types.
enum EncoderSourceAEnums
{
    EncoderSourceA_Off,
    EncoderSourceA_Line0,
    EncoderSourceA_Line1,
    EncoderSourceA_Line2,
    NUM_ENCODERSOURCEA
};

// The second input of the encoder, numbered like EncoderSourceAEnums.
enum EncoderSourceBEnums
{
    EncoderSourceB_Off,
    EncoderSourceB_Line0,
    EncoderSourceB_Line1,
    EncoderSourceB_Line2,
    NUM_ENCODERSOURCEB
};

// FourPhase is 0 and HighResolution is 1; the value is not a resolution factor.
enum EncoderModeEnums
{
    EncoderMode_FourPhase,
    EncoderMode_HighResolution,
    NUM_ENCODERMODE
};

// Off is 0; after it Up comes before Down for both position (1, 2) and direction (3, 4), and
// Motion closes the list at 5.
enum EncoderOutputModeEnums
{
    EncoderOutputMode_Off,
    EncoderOutputMode_PositionUp,
    EncoderOutputMode_PositionDown,
    EncoderOutputMode_DirectionUp,
    EncoderOutputMode_DirectionDown,
    EncoderOutputMode_Motion,
    NUM_ENCODEROUTPUTMODE
};

// EncoderIdle (2) and EncoderStatic (3) are separate states, so a check for an encoder that is not
// moving up or down has to accept both.
enum EncoderStatusEnums
{
    EncoderStatus_EncoderUp,
    EncoderStatus_EncoderDown,
    EncoderStatus_EncoderIdle,
    EncoderStatus_EncoderStatic,
    NUM_ENCODERSTATUS
};

// Close to TimerTriggerSourceEnums but not aligned with it: there are no burst, line-trigger or
// encoder entries, so Line0 is 9 here and 14 there, and the user outputs come after the timers.
enum EncoderResetSourceEnums
{
    EncoderResetSource_Off,
    EncoderResetSource_AcquisitionTrigger,
    EncoderResetSource_AcquisitionStart,
    EncoderResetSource_AcquisitionEnd,
    EncoderResetSource_FrameTrigger,
    EncoderResetSource_FrameStart,
    EncoderResetSource_FrameEnd,
    EncoderResetSource_ExposureStart,
    EncoderResetSource_ExposureEnd,
    EncoderResetSource_Line0,
    EncoderResetSource_Line1,
    EncoderResetSource_Line2,
    EncoderResetSource_Counter0Start,
    EncoderResetSource_Counter1Start,
    EncoderResetSource_Counter2Start,
    EncoderResetSource_Counter0End,
    EncoderResetSource_Counter1End,
    EncoderResetSource_Counter2End,
    EncoderResetSource_Timer0Start,
    EncoderResetSource_Timer1Start,
    EncoderResetSource_Timer2Start,
    EncoderResetSource_Timer0End,
    EncoderResetSource_Timer1End,
    EncoderResetSource_Timer2End,
    // User outputs are 24 to 26 here, behind the timer ends. In TimerTriggerSourceEnums they come
    // before the counters, at 17, so even the order of the groups differs.
    EncoderResetSource_UserOutput0,
    EncoderResetSource_UserOutput1,
    EncoderResetSource_UserOutput2,
    EncoderResetSource_SoftwareSignal0,
    EncoderResetSource_SoftwareSignal1,
    EncoderResetSource_SoftwareSignal2,
    EncoderResetSource_Action0,
    EncoderResetSource_Action1,
    EncoderResetSource_Action2,
    EncoderResetSource_LinkTrigger0,
    EncoderResetSource_LinkTrigger1,
    EncoderResetSource_LinkTrigger2,
    NUM_ENCODERRESETSOURCE
};

// RisingEdge first, numbered like TimerTriggerActivationEnums.
enum EncoderResetActivationEnums
{
    EncoderResetActivation_RisingEdge,
    EncoderResetActivation_FallingEdge,
    EncoderResetActivation_AnyEdge,
    EncoderResetActivation_LevelHigh,
    EncoderResetActivation_LevelLow,
    NUM_ENCODERRESETACTIVATION
};

// Signal n has the value n, against 35 + n in TimerTriggerSourceEnums and 27 + n in
// EncoderResetSourceEnums.
enum SoftwareSignalSelectorEnums
{
    SoftwareSignalSelector_SoftwareSignal0,
    SoftwareSignalSelector_SoftwareSignal1,
    SoftwareSignalSelector_SoftwareSignal2,
    NUM_SOFTWARESIGNALSELECTOR
};

// Off is 0, so a zeroed variable leaves unconditional actions disabled.
enum ActionUnconditionalModeEnums
{
    ActionUnconditionalMode_Off,
    ActionUnconditionalMode_On,
    NUM_ACTIONUNCONDITIONALMODE
};

// All is last, at 3, so source n keeps the value n. ChunkSourceIDEnums has the same three sources
// without All, since one image comes from one source.
enum SourceSelectorEnums
{
    SourceSelector_Source0,
    SourceSelector_Source1,
    SourceSelector_Source2,
    SourceSelector_All,
    NUM_SOURCESELECTOR
};

// Value 3 means All here but Stream3 in ChunkTransferStreamIDEnums, so a stream number taken from
// a chunk must be checked before it is used as this selector.
enum TransferSelectorEnums
{
    TransferSelector_Stream0,
    TransferSelector_Stream1,
    TransferSelector_Stream2,
    TransferSelector_All,
    NUM_TRANSFERSELECTOR
};

// Start and Stop are 0 and 1, but the burst forms are at the end, 6 and 7, with Abort, Pause,
// Resume and Active in between.
enum TransferTriggerSelectorEnums
{
    TransferTriggerSelector_TransferStart,
    TransferTriggerSelector_TransferStop,
    TransferTriggerSelector_TransferAbort,
    TransferTriggerSelector_TransferPause,
    TransferTriggerSelector_TransferResume,
    TransferTriggerSelector_TransferActive,
    TransferTriggerSelector_TransferBurstStart,
    TransferTriggerSelector_TransferBurstStop,
    NUM_TRANSFERTRIGGERSELECTOR
};

// Off is 0 and On is 1.
enum TransferTriggerModeEnums
{
    TransferTriggerMode_Off,
    TransferTriggerMode_On,
    NUM_TRANSFERTRIGGERMODE
};

// There is no Off entry, so Line0 is 0; whether the trigger is used is set by
// TransferTriggerModeEnums. Groups of three start at 0 (lines), 3 (counter starts), 6 (counter
// ends), 9 (timer starts), 12 (timer ends), 15 (software signals) and 18 (actions).
enum TransferTriggerSourceEnums
{
    TransferTriggerSource_Line0,
    TransferTriggerSource_Line1,
    TransferTriggerSource_Line2,
    TransferTriggerSource_Counter0Start,
    TransferTriggerSource_Counter1Start,
    TransferTriggerSource_Counter2Start,
    TransferTriggerSource_Counter0End,
    TransferTriggerSource_Counter1End,
    TransferTriggerSource_Counter2End,
    TransferTriggerSource_Timer0Start,
    TransferTriggerSource_Timer1Start,
    TransferTriggerSource_Timer2Start,
    TransferTriggerSource_Timer0End,
    TransferTriggerSource_Timer1End,
    TransferTriggerSource_Timer2End,
    TransferTriggerSource_SoftwareSignal0,
    TransferTriggerSource_SoftwareSignal1,
    TransferTriggerSource_SoftwareSignal2,
    TransferTriggerSource_Action0,
    TransferTriggerSource_Action1,
    TransferTriggerSource_Action2,
    NUM_TRANSFERTRIGGERSOURCE
};

// The same order as the timer and encoder reset activations, edges before levels.
enum TransferTriggerActivationEnums
{
    TransferTriggerActivation_RisingEdge,
    TransferTriggerActivation_FallingEdge,
    TransferTriggerActivation_AnyEdge,
    TransferTriggerActivation_LevelHigh,
    TransferTriggerActivation_LevelLow,
    NUM_TRANSFERTRIGGERACTIVATION
};

// Stopping (2) and Stopped (3) are separate, so a transfer that is still winding down can be told
// from one that has ended.
enum TransferStatusSelectorEnums
{
    TransferStatusSelector_Streaming,
    TransferStatusSelector_Paused,
    TransferStatusSelector_Stopping,
    TransferStatusSelector_Stopped,
    TransferStatusSelector_QueueOverflow,
    NUM_TRANSFERSTATUSSELECTOR
};

// Red is 0 and All is 3. In ChunkGainSelectorEnums and WhiteClipSelectorEnums All is 0 and Red is
// 1.
enum TransferComponentSelectorEnums
{
    TransferComponentSelector_Red,
    TransferComponentSelector_Green,
    TransferComponentSelector_Blue,
    TransferComponentSelector_All,
    NUM_TRANSFERCOMPONENTSELECTOR
};

enum Scan3dDistanceUnitEnums
{
    Scan3dDistanceUnit_Millimeter,
    Scan3dDistanceUnit_Inch,
    NUM_SCAN3DDISTANCEUNIT
};

// The meaning of coordinates A, B and C depends on this choice: in Cartesian they are lengths,
// while Spherical and Cylindrical include angles.
enum Scan3dCoordinateSystemEnums
{
    Scan3dCoordinateSystem_Cartesian,
    Scan3dCoordinateSystem_Spherical,
    Scan3dCoordinateSystem_Cylindrical,
    NUM_SCAN3DCOORDINATESYSTEM
};

// From CalibratedAC (3) on, each mode is followed by its _Linescan form: CalibratedC is 5 and
// CalibratedC_Linescan 6. Before that the pattern does not hold, as UncalibratedC has no second
// form and CalibratedABC comes as Grid (1) and PointCloud (2).
enum Scan3dOutputModeEnums
{
    Scan3dOutputMode_UncalibratedC,
    Scan3dOutputMode_CalibratedABC_Grid,
    Scan3dOutputMode_CalibratedABC_PointCloud,
    Scan3dOutputMode_CalibratedAC,
    Scan3dOutputMode_CalibratedAC_Linescan,
    Scan3dOutputMode_CalibratedC,
    Scan3dOutputMode_CalibratedC_Linescan,
    Scan3dOutputMode_RectifiedC,
    Scan3dOutputMode_RectifiedC_Linescan,
    Scan3dOutputMode_DisparityC,
    Scan3dOutputMode_DisparityC_Linescan,
    NUM_SCAN3DOUTPUTMODE
};

// Anchor is 0, so a zeroed variable refers to the untransformed system.
enum Scan3dCoordinateSystemReferenceEnums
{
    Scan3dCoordinateSystemReference_Anchor,
    Scan3dCoordinateSystemReference_Transformed,
    NUM_SCAN3DCOORDINATESYSTEMREFERENCE
};

// Coordinates A, B and C have the values 0, 1 and 2 and so can index a three-element array.
enum Scan3dCoordinateSelectorEnums
{
    Scan3dCoordinateSelector_CoordinateA,
    Scan3dCoordinateSelector_CoordinateB,
    Scan3dCoordinateSelector_CoordinateC,
    NUM_SCAN3DCOORDINATESELECTOR
};

// Rotations take 0 to 2 and translations 3 to 5, with the axes in the order X, Y, Z. Value / 3
// gives the kind and value % 3 the axis: TranslationY is 4, so kind 1 and axis 1.
enum Scan3dCoordinateTransformSelectorEnums
{
    Scan3dCoordinateTransformSelector_RotationX,
    Scan3dCoordinateTransformSelector_RotationY,
    Scan3dCoordinateTransformSelector_RotationZ,
    Scan3dCoordinateTransformSelector_TranslationX,
    Scan3dCoordinateTransformSelector_TranslationY,
    Scan3dCoordinateTransformSelector_TranslationZ,
    NUM_SCAN3DCOORDINATETRANSFORMSELECTOR
};

// Same six entries and numbers as Scan3dCoordinateTransformSelectorEnums. That one is named for a
// transform, this one for the reference, so keep the two sets of values apart.
enum Scan3dCoordinateReferenceSelectorEnums
{
    Scan3dCoordinateReferenceSelector_RotationX,
    Scan3dCoordinateReferenceSelector_RotationY,
    Scan3dCoordinateReferenceSelector_RotationZ,
    Scan3dCoordinateReferenceSelector_TranslationX,
    Scan3dCoordinateReferenceSelector_TranslationY,
    Scan3dCoordinateReferenceSelector_TranslationZ,
    NUM_SCAN3DCOORDINATEREFERENCESELECTOR
};

// Same entries and numbers as ImageComponentSelectorEnums, but a type of its own.
enum ChunkImageComponentEnums
{
    ChunkImageComponent_Intensity,
    ChunkImageComponent_Color,
    ChunkImageComponent_Infrared,
    ChunkImageComponent_Ultraviolet,
    ChunkImageComponent_Range,
    ChunkImageComponent_Disparity,
    ChunkImageComponent_Confidence,
    ChunkImageComponent_Scatter,
    NUM_CHUNKIMAGECOMPONENT
};

// Lists three counters where CounterSelectorEnums has two; check a value against the other count
// before using it there.
enum ChunkCounterSelectorEnums
{
    ChunkCounterSelector_Counter0,
    ChunkCounterSelector_Counter1,
    ChunkCounterSelector_Counter2,
    NUM_CHUNKCOUNTERSELECTOR
};

// Same three timers and numbers as TimerSelectorEnums.
enum ChunkTimerSelectorEnums
{
    ChunkTimerSelector_Timer0,
    ChunkTimerSelector_Timer1,
    ChunkTimerSelector_Timer2,
    NUM_CHUNKTIMERSELECTOR
};

// Same three encoders and numbers as EncoderSelectorEnums.
enum ChunkEncoderSelectorEnums
{
    ChunkEncoderSelector_Encoder0,
    ChunkEncoderSelector_Encoder1,
    ChunkEncoderSelector_Encoder2,
    NUM_CHUNKENCODERSELECTOR
};

// Repeats EncoderStatusEnums entry for entry, with EncoderUp at 0, so zero is a movement and not a
// rest state.
enum ChunkEncoderStatusEnums
{
    ChunkEncoderStatus_EncoderUp,
    ChunkEncoderStatus_EncoderDown,
    ChunkEncoderStatus_EncoderIdle,
    ChunkEncoderStatus_EncoderStatic,
    NUM_CHUNKENCODERSTATUS
};

// Same 11 entries and numbers as ExposureTimeSelectorEnums.
enum ChunkExposureTimeSelectorEnums
{
    ChunkExposureTimeSelector_Common,
    ChunkExposureTimeSelector_Red,
    ChunkExposureTimeSelector_Green,
    ChunkExposureTimeSelector_Blue,
    ChunkExposureTimeSelector_Cyan,
    ChunkExposureTimeSelector_Magenta,
    ChunkExposureTimeSelector_Yellow,
    ChunkExposureTimeSelector_Infrared,
    ChunkExposureTimeSelector_Ultraviolet,
    ChunkExposureTimeSelector_Stage1,
    ChunkExposureTimeSelector_Stage2,
    NUM_CHUNKEXPOSURETIMESELECTOR
};

// Source n has the value n, and there is no All as in SourceSelectorEnums.
enum ChunkSourceIDEnums
{
    ChunkSourceID_Source0,
    ChunkSourceID_Source1,
    ChunkSourceID_Source2,
    NUM_CHUNKSOURCEID
};

// Three regions and no All, so the count is 3 where RegionSelectorEnums has 4.
enum ChunkRegionIDEnums
{
    ChunkRegionID_Region0,
    ChunkRegionID_Region1,
    ChunkRegionID_Region2,
    NUM_CHUNKREGIONID
};

// Four streams here against three in TransferSelectorEnums and RegionDestinationEnums; Stream3 has
// no counterpart in either.
enum ChunkTransferStreamIDEnums
{
    ChunkTransferStreamID_Stream0,
    ChunkTransferStreamID_Stream1,
    ChunkTransferStreamID_Stream2,
    ChunkTransferStreamID_Stream3,
    NUM_CHUNKTRANSFERSTREAMID
};

// Same numbers as Scan3dDistanceUnitEnums, Millimeter 0 and Inch 1.
enum ChunkScan3dDistanceUnitEnums
{
    ChunkScan3dDistanceUnit_Millimeter,
    ChunkScan3dDistanceUnit_Inch,
    NUM_CHUNKSCAN3DDISTANCEUNIT
};

// Repeats the 11 modes of Scan3dOutputModeEnums in the same order; a mode added to one alone would
// break the match.
enum ChunkScan3dOutputModeEnums
{
    ChunkScan3dOutputMode_UncalibratedC,
    ChunkScan3dOutputMode_CalibratedABC_Grid,
    ChunkScan3dOutputMode_CalibratedABC_PointCloud,
    ChunkScan3dOutputMode_CalibratedAC,
    ChunkScan3dOutputMode_CalibratedAC_Linescan,
    ChunkScan3dOutputMode_CalibratedC,
    ChunkScan3dOutputMode_CalibratedC_Linescan,
    ChunkScan3dOutputMode_RectifiedC,
    ChunkScan3dOutputMode_RectifiedC_Linescan,
    ChunkScan3dOutputMode_DisparityC,
    ChunkScan3dOutputMode_DisparityC_Linescan,
    NUM_CHUNKSCAN3DOUTPUTMODE
};

// Same order as Scan3dCoordinateSystemEnums, with Cartesian at 0.
enum ChunkScan3dCoordinateSystemEnums
{
    ChunkScan3dCoordinateSystem_Cartesian,
    ChunkScan3dCoordinateSystem_Spherical,
    ChunkScan3dCoordinateSystem_Cylindrical,
    NUM_CHUNKSCAN3DCOORDINATESYSTEM
};

// Anchor 0 and Transformed 1, as in Scan3dCoordinateSystemReferenceEnums.
enum ChunkScan3dCoordinateSystemReferenceEnums
{
    ChunkScan3dCoordinateSystemReference_Anchor,
    ChunkScan3dCoordinateSystemReference_Transformed,
    NUM_CHUNKSCAN3DCOORDINATESYSTEMREFERENCE
};

// Coordinates A to C are 0 to 2, as in Scan3dCoordinateSelectorEnums.
enum ChunkScan3dCoordinateSelectorEnums
{
    ChunkScan3dCoordinateSelector_CoordinateA,
    ChunkScan3dCoordinateSelector_CoordinateB,
    ChunkScan3dCoordinateSelector_CoordinateC,
    NUM_CHUNKSCAN3DCOORDINATESELECTOR
};

// Rotations 0 to 2 and translations 3 to 5, so the same division by 3 separates kind and axis as
// for Scan3dCoordinateTransformSelectorEnums.
enum ChunkScan3dCoordinateTransformSelectorEnums
{
    ChunkScan3dCoordinateTransformSelector_RotationX,
    ChunkScan3dCoordinateTransformSelector_RotationY,
    ChunkScan3dCoordinateTransformSelector_RotationZ,
    ChunkScan3dCoordinateTransformSelector_TranslationX,
    ChunkScan3dCoordinateTransformSelector_TranslationY,
    ChunkScan3dCoordinateTransformSelector_TranslationZ,
    NUM_CHUNKSCAN3DCOORDINATETRANSFORMSELECTOR
};

// The reference counterpart of the enumeration above, with equal numbers.
enum ChunkScan3dCoordinateReferenceSelectorEnums
{
    ChunkScan3dCoordinateReferenceSelector_RotationX,
    ChunkScan3dCoordinateReferenceSelector_RotationY,
    ChunkScan3dCoordinateReferenceSelector_RotationZ,
    ChunkScan3dCoordinateReferenceSelector_TranslationX,
    ChunkScan3dCoordinateReferenceSelector_TranslationY,
    ChunkScan3dCoordinateReferenceSelector_TranslationZ,
    NUM_CHUNKSCAN3DCOORDINATEREFERENCESELECTOR
};

// There are 45 entries in no strict order of tap count, so neither the number of taps nor the
// layout can be worked out from the value. Entries with and without a trailing _1Y, such as
// Geometry_1X_1Y (0) and Geometry_1X (12), are separate.
enum DeviceTapGeometryEnums
{
    DeviceTapGeometry_Geometry_1X_1Y,
    DeviceTapGeometry_Geometry_1X2_1Y,
    DeviceTapGeometry_Geometry_1X2_1Y2,
    DeviceTapGeometry_Geometry_2X_1Y,
    DeviceTapGeometry_Geometry_2X_1Y2Geometry_2XE_1Y,
    DeviceTapGeometry_Geometry_2XE_1Y2,
    DeviceTapGeometry_Geometry_2XM_1Y,
    DeviceTapGeometry_Geometry_2XM_1Y2,
    DeviceTapGeometry_Geometry_1X_1Y2,
    DeviceTapGeometry_Geometry_1X_2YE,
    DeviceTapGeometry_Geometry_1X3_1Y,
    DeviceTapGeometry_Geometry_3X_1Y,
    DeviceTapGeometry_Geometry_1X,
    DeviceTapGeometry_Geometry_1X2,
    DeviceTapGeometry_Geometry_2X,
    DeviceTapGeometry_Geometry_2XE,
    DeviceTapGeometry_Geometry_2XM,
    DeviceTapGeometry_Geometry_1X3,
    DeviceTapGeometry_Geometry_3X,
    DeviceTapGeometry_Geometry_1X4_1Y,
    DeviceTapGeometry_Geometry_4X_1Y,
    DeviceTapGeometry_Geometry_2X2_1Y,
    DeviceTapGeometry_Geometry_2X2E_1YGeometry_2X2M_1Y,
    DeviceTapGeometry_Geometry_1X2_2YE,
    DeviceTapGeometry_Geometry_2X_2YE,
    DeviceTapGeometry_Geometry_2XE_2YE,
    DeviceTapGeometry_Geometry_2XM_2YE,
    DeviceTapGeometry_Geometry_1X4,
    DeviceTapGeometry_Geometry_4X,
    DeviceTapGeometry_Geometry_2X2,
    DeviceTapGeometry_Geometry_2X2E,
    DeviceTapGeometry_Geometry_2X2M,
    DeviceTapGeometry_Geometry_1X8_1Y,
    DeviceTapGeometry_Geometry_8X_1Y,
    DeviceTapGeometry_Geometry_4X2_1Y,
    DeviceTapGeometry_Geometry_2X2E_2YE,
    DeviceTapGeometry_Geometry_1X8,
    DeviceTapGeometry_Geometry_8X,
    DeviceTapGeometry_Geometry_4X2,
    DeviceTapGeometry_Geometry_4X2E,
    DeviceTapGeometry_Geometry_4X2E_1Y,
    DeviceTapGeometry_Geometry_1X10_1Y,
    DeviceTapGeometry_Geometry_10X_1Y,
    DeviceTapGeometry_Geometry_1X10,
    DeviceTapGeometry_Geometry_10X,
    NUM_DEVICETAPGEOMETRY
};

// Same four entries and numbers as GevCurrentPhysicalLinkConfigurationEnums.
enum GevPhysicalLinkConfigurationEnums
{
    GevPhysicalLinkConfiguration_SingleLink,
    GevPhysicalLinkConfiguration_MultiLink,
    GevPhysicalLinkConfiguration_StaticLAG,
    GevPhysicalLinkConfiguration_DynamicLAG,
    NUM_GEVPHYSICALLINKCONFIGURATION
};

// Comparing this with GevPhysicalLinkConfigurationEnums by value works only while both lists keep
// the same order; the types themselves are unrelated.
enum GevCurrentPhysicalLinkConfigurationEnums
{
    GevCurrentPhysicalLinkConfiguration_SingleLink,
    GevCurrentPhysicalLinkConfiguration_MultiLink,
    GevCurrentPhysicalLinkConfiguration_StaticLAG,
    GevCurrentPhysicalLinkConfiguration_DynamicLAG,
    NUM_GEVCURRENTPHYSICALLINKCONFIGURATION
};

// None is 0, and the nonzero entries tell how the address was obtained.
enum GevIPConfigurationStatusEnums
{
    GevIPConfigurationStatus_None,
    GevIPConfigurationStatus_PersistentIP,
    GevIPConfigurationStatus_DHCP,
    GevIPConfigurationStatus_LLA,
    GevIPConfigurationStatus_ForceIP,
    NUM_GEVIPCONFIGURATIONSTATUS
};

// The value is a position and not a version number: Version1_1 is 0 and Version2_0 is 1.
enum GevGVCPExtendedStatusCodesSelectorEnums
{
    GevGVCPExtendedStatusCodesSelector_Version1_1,
    GevGVCPExtendedStatusCodesSelector_Version2_0,
    NUM_GEVGVCPEXTENDEDSTATUSCODESSELECTOR
};

// Off is 0 and On is 1.
enum GevGVSPExtendedIDModeEnums
{
    GevGVSPExtendedIDMode_Off,
    GevGVSPExtendedIDMode_On,
    NUM_GEVGVSPEXTENDEDIDMODE
};

// The values do not rank the configurations: DualBase (3) comes after Full (2), though it stands
// for two Base links and not for more than Full.
enum ClConfigurationEnums
{
    ClConfiguration_Base,
    ClConfiguration_Medium,
    ClConfiguration_Full,
    ClConfiguration_DualBase,
    ClConfiguration_EightyBit,
    NUM_CLCONFIGURATION
};

// One is 0, so for these three entries the number of time slots is the value plus 1.
enum ClTimeSlotsCountEnums
{
    ClTimeSlotsCount_One,
    ClTimeSlotsCount_Two,
    ClTimeSlotsCount_Three,
    NUM_CLTIMESLOTSCOUNT
};

// After None (0) and Pending (1) come five speeds for each of six connection counts. With the
// speed position s counted 0 to 4 over CXP1, CXP2, CXP3, CXP5, CXP6, the value of CXP<speed>_X<n>
// is 2 + 5 * (n - 1) + s: CXP6_X4 is 2 + 15 + 4 = 21.
enum CxpLinkConfigurationStatusEnums
{
    CxpLinkConfigurationStatus_None,
    CxpLinkConfigurationStatus_Pending,
    CxpLinkConfigurationStatus_CXP1_X1,
    CxpLinkConfigurationStatus_CXP2_X1,
    CxpLinkConfigurationStatus_CXP3_X1,
    CxpLinkConfigurationStatus_CXP5_X1,
    // There is no CXP4 entry, so the speed position is not the speed digit minus one above CXP3:
    // CXP5 is position 3 and CXP6 position 4.
    CxpLinkConfigurationStatus_CXP6_X1,
    CxpLinkConfigurationStatus_CXP1_X2,
    CxpLinkConfigurationStatus_CXP2_X2,
    CxpLinkConfigurationStatus_CXP3_X2,
    CxpLinkConfigurationStatus_CXP5_X2,
    CxpLinkConfigurationStatus_CXP6_X2,
    CxpLinkConfigurationStatus_CXP1_X3,
    CxpLinkConfigurationStatus_CXP2_X3,
    CxpLinkConfigurationStatus_CXP3_X3,
    CxpLinkConfigurationStatus_CXP5_X3,
    CxpLinkConfigurationStatus_CXP6_X3,
    CxpLinkConfigurationStatus_CXP1_X4,
    CxpLinkConfigurationStatus_CXP2_X4,
    CxpLinkConfigurationStatus_CXP3_X4,
    CxpLinkConfigurationStatus_CXP5_X4,
    CxpLinkConfigurationStatus_CXP6_X4,
    CxpLinkConfigurationStatus_CXP1_X5,
    CxpLinkConfigurationStatus_CXP2_X5,
    CxpLinkConfigurationStatus_CXP3_X5,
    CxpLinkConfigurationStatus_CXP5_X5,
    CxpLinkConfigurationStatus_CXP6_X5,
    CxpLinkConfigurationStatus_CXP1_X6,
    CxpLinkConfigurationStatus_CXP2_X6,
    CxpLinkConfigurationStatus_CXP3_X6,
    CxpLinkConfigurationStatus_CXP5_X6,
    CxpLinkConfigurationStatus_CXP6_X6,
    NUM_CXPLINKCONFIGURATIONSTATUS
};

// The same 30 combinations with nothing in front, so CXP1_X1 is 0 and CXP6_X4 is 19. Compared with
// the status enumeration each combination is 2 lower, and a zeroed variable names a real link
// setting.
enum CxpLinkConfigurationPreferredEnums
{
    CxpLinkConfigurationPreferred_CXP1_X1,
    CxpLinkConfigurationPreferred_CXP2_X1,
    CxpLinkConfigurationPreferred_CXP3_X1,
    CxpLinkConfigurationPreferred_CXP5_X1,
    CxpLinkConfigurationPreferred_CXP6_X1,
    CxpLinkConfigurationPreferred_CXP1_X2,
    CxpLinkConfigurationPreferred_CXP2_X2,
    CxpLinkConfigurationPreferred_CXP3_X2,
    CxpLinkConfigurationPreferred_CXP5_X2,
    CxpLinkConfigurationPreferred_CXP6_X2,
    CxpLinkConfigurationPreferred_CXP1_X3,
    CxpLinkConfigurationPreferred_CXP2_X3,
    CxpLinkConfigurationPreferred_CXP3_X3,
    CxpLinkConfigurationPreferred_CXP5_X3,
    CxpLinkConfigurationPreferred_CXP6_X3,
    CxpLinkConfigurationPreferred_CXP1_X4,
    CxpLinkConfigurationPreferred_CXP2_X4,
    CxpLinkConfigurationPreferred_CXP3_X4,
    CxpLinkConfigurationPreferred_CXP5_X4,
    CxpLinkConfigurationPreferred_CXP6_X4,
    CxpLinkConfigurationPreferred_CXP1_X5,
    CxpLinkConfigurationPreferred_CXP2_X5,
    CxpLinkConfigurationPreferred_CXP3_X5,
    CxpLinkConfigurationPreferred_CXP5_X5,
    CxpLinkConfigurationPreferred_CXP6_X5,
    CxpLinkConfigurationPreferred_CXP1_X6,
    CxpLinkConfigurationPreferred_CXP2_X6,
    CxpLinkConfigurationPreferred_CXP3_X6,
    CxpLinkConfigurationPreferred_CXP5_X6,
    CxpLinkConfigurationPreferred_CXP6_X6,
    NUM_CXPLINKCONFIGURATIONPREFERRED
};

// Auto takes 0, so each combination is one higher than in the preferred list and one lower than in
// the status list: CXP6_X4 is 20 here, 19 there and 21 in the status. Checking whether the
// requested link was reached therefore needs the offset of 1, and Auto has no equal in the status.
enum CxpLinkConfigurationEnums
{
    CxpLinkConfiguration_Auto,
    CxpLinkConfiguration_CXP1_X1,
    CxpLinkConfiguration_CXP2_X1,
    CxpLinkConfiguration_CXP3_X1,
    CxpLinkConfiguration_CXP5_X1,
    CxpLinkConfiguration_CXP6_X1,
    CxpLinkConfiguration_CXP1_X2,
    CxpLinkConfiguration_CXP2_X2,
    CxpLinkConfiguration_CXP3_X2,
    CxpLinkConfiguration_CXP5_X2,
    CxpLinkConfiguration_CXP6_X2,
    CxpLinkConfiguration_CXP1_X3,
    CxpLinkConfiguration_CXP2_X3,
    CxpLinkConfiguration_CXP3_X3,
    CxpLinkConfiguration_CXP5_X3,
    CxpLinkConfiguration_CXP6_X3,
    CxpLinkConfiguration_CXP1_X4,
    CxpLinkConfiguration_CXP2_X4,
    CxpLinkConfiguration_CXP3_X4,
    CxpLinkConfiguration_CXP5_X4,
    CxpLinkConfiguration_CXP6_X4,
    CxpLinkConfiguration_CXP1_X5,
    CxpLinkConfiguration_CXP2_X5,
    CxpLinkConfiguration_CXP3_X5,
    CxpLinkConfiguration_CXP5_X5,
    CxpLinkConfiguration_CXP6_X5,
    CxpLinkConfiguration_CXP1_X6,
    CxpLinkConfiguration_CXP2_X6,
    CxpLinkConfiguration_CXP3_X6,
    CxpLinkConfiguration_CXP5_X6,
    CxpLinkConfiguration_CXP6_X6,
    NUM_CXPLINKCONFIGURATION
};

// Off is 0 and Mode1 is 1, so here the value agrees with the digit in the name.
enum CxpConnectionTestModeEnums
{
    CxpConnectionTestMode_Off,
    CxpConnectionTestMode_Mode1,
    NUM_CXPCONNECTIONTESTMODE
};

// Off is 1 and Auto is 0, so a zero value does not mean that power is off. Tripped (2) is separate
// from Off, and code that looks for missing power has to test for both.
enum CxpPoCxpStatusEnums
{
    CxpPoCxpStatus_Auto,
    CxpPoCxpStatus_Off,
    CxpPoCxpStatus_Tripped,
    NUM_CXPPOCXPSTATUS
};

}  // namespace Corvex
