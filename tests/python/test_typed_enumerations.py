"""Typed enumeration nodes: the 196 instances, their members, docstrings and
argument dispatch. Typed nodes come from cameras, so calls here stop at the
argument checks; reading and writing them belongs with the camera suites."""

import _PyCorv as m
import PyCorv
import pytest
from genapi_support import overload_message

CAMERA_ENUMS = """
AcquisitionModeEnums AcquisitionStatusSelectorEnums ActionUnconditionalModeEnums AdcBitDepthEnums
AutoAlgorithmSelectorEnums AutoExposureControlPriorityEnums AutoExposureLightingModeEnums
AutoExposureMeteringModeEnums AutoExposureTargetGreyValueAutoEnums BalanceRatioSelectorEnums BalanceWhiteAutoEnums
BalanceWhiteAutoProfileEnums BinningHorizontalModeEnums BinningSelectorEnums BinningVerticalModeEnums
BlackLevelAutoBalanceEnums BlackLevelAutoEnums BlackLevelSelectorEnums ChunkBlackLevelSelectorEnums
ChunkCounterSelectorEnums ChunkEncoderSelectorEnums ChunkEncoderStatusEnums ChunkExposureTimeSelectorEnums
ChunkGainSelectorEnums ChunkImageComponentEnums ChunkPixelFormatEnums ChunkRegionIDEnums
ChunkScan3dCoordinateReferenceSelectorEnums ChunkScan3dCoordinateSelectorEnums ChunkScan3dCoordinateSystemEnums
ChunkScan3dCoordinateSystemReferenceEnums ChunkScan3dCoordinateTransformSelectorEnums ChunkScan3dDistanceUnitEnums
ChunkScan3dOutputModeEnums ChunkSelectorEnums ChunkSourceIDEnums ChunkTimerSelectorEnums ChunkTransferStreamIDEnums
ClConfigurationEnums ClTimeSlotsCountEnums ColorTransformationSelectorEnums ColorTransformationValueSelectorEnums
CompressionSaturationPriorityEnums CounterEventActivationEnums CounterEventSourceEnums CounterResetActivationEnums
CounterResetSourceEnums CounterSelectorEnums CounterStatusEnums CounterTriggerActivationEnums
CounterTriggerSourceEnums CxpConnectionTestModeEnums CxpLinkConfigurationEnums CxpLinkConfigurationPreferredEnums
CxpLinkConfigurationStatusEnums CxpPoCxpStatusEnums DecimationHorizontalModeEnums DecimationSelectorEnums
DecimationVerticalModeEnums DefectCorrectionModeEnums DeinterlacingEnums DeviceCharacterSetEnums
DeviceClockSelectorEnums DeviceConnectionStatusEnums DeviceIndicatorModeEnums DeviceLinkHeartbeatModeEnums
DeviceLinkThroughputLimitModeEnums DevicePowerSupplySelectorEnums DeviceRegistersEndiannessEnums
DeviceScanTypeEnums DeviceSerialPortBaudRateEnums DeviceSerialPortSelectorEnums DeviceStreamChannelEndiannessEnums
DeviceStreamChannelTypeEnums DeviceTLTypeEnums DeviceTapGeometryEnums DeviceTemperatureSelectorEnums
DeviceTypeEnums EncoderModeEnums EncoderOutputModeEnums EncoderResetActivationEnums EncoderResetSourceEnums
EncoderSelectorEnums EncoderSourceAEnums EncoderSourceBEnums EncoderStatusEnums EventNotificationEnums
EventSelectorEnums ExposureActiveModeEnums ExposureAutoEnums ExposureModeEnums ExposureTimeModeEnums
ExposureTimeSelectorEnums FileOpenModeEnums FileOperationSelectorEnums FileOperationStatusEnums FileSelectorEnums
GainAutoBalanceEnums GainAutoEnums GainSelectorEnums GevCCPEnums GevCurrentPhysicalLinkConfigurationEnums
GevGVCPExtendedStatusCodesSelectorEnums GevGVSPExtendedIDModeEnums GevIEEE1588ClockAccuracyEnums
GevIEEE1588ModeEnums GevIEEE1588StatusEnums GevIPConfigurationStatusEnums GevPhysicalLinkConfigurationEnums
GevSupportedOptionSelectorEnums ImageComponentSelectorEnums ImageCompressionJPEGFormatOptionEnums
ImageCompressionModeEnums ImageCompressionRateOptionEnums LUTSelectorEnums LineFormatEnums
LineInputFilterSelectorEnums LineModeEnums LineSelectorEnums LineSourceEnums LogicBlockLUTInputActivationEnums
LogicBlockLUTInputSelectorEnums LogicBlockLUTInputSourceEnums LogicBlockLUTSelectorEnums LogicBlockSelectorEnums
PixelColorFilterEnums PixelFormatEnums PixelFormatInfoSelectorEnums PixelSizeEnums RegionDestinationEnums
RegionModeEnums RegionSelectorEnums RgbTransformLightSourceEnums Scan3dCoordinateReferenceSelectorEnums
Scan3dCoordinateSelectorEnums Scan3dCoordinateSystemEnums Scan3dCoordinateSystemReferenceEnums
Scan3dCoordinateTransformSelectorEnums Scan3dDistanceUnitEnums Scan3dOutputModeEnums SensorDigitizationTapsEnums
SensorShutterModeEnums SensorTapsEnums SequencerConfigurationModeEnums SequencerConfigurationValidEnums
SequencerModeEnums SequencerSetValidEnums SequencerTriggerActivationEnums SequencerTriggerSourceEnums
SerialPortBaudRateEnums SerialPortParityEnums SerialPortSelectorEnums SerialPortSourceEnums SerialPortStopBitsEnums
SoftwareSignalSelectorEnums SourceSelectorEnums TestPatternEnums TestPatternGeneratorSelectorEnums
TimerSelectorEnums TimerStatusEnums TimerTriggerActivationEnums TimerTriggerSourceEnums
TransferComponentSelectorEnums TransferControlModeEnums TransferOperationModeEnums TransferQueueModeEnums
TransferSelectorEnums TransferStatusSelectorEnums TransferTriggerActivationEnums TransferTriggerModeEnums
TransferTriggerSelectorEnums TransferTriggerSourceEnums TriggerActivationEnums TriggerModeEnums TriggerOverlapEnums
TriggerSelectorEnums TriggerSourceEnums UserOutputSelectorEnums UserSetDefaultEnums UserSetSelectorEnums
WhiteClipSelectorEnums
""".split()
TRANSPORT_ENUMS = """
DeviceAccessStatusEnum DeviceCurrentSpeedEnum DeviceEndianessMechanismEnum DeviceTypeEnum FilterDriverStatusEnum
GUIXMLLocationEnum GenICamXMLLocationEnum GevCCPEnum InterfaceTypeEnum POEStatusEnum StreamBufferCountModeEnum
StreamBufferHandlingModeEnum StreamModeEnum StreamTypeEnum TLTypeEnum
""".split()
ENUMS = CAMERA_ENUMS + TRANSPORT_ENUMS
MEMBERS = ["SetValue", "GetValue", "__call__", "GetEntry", "GetCurrentEntry"]


def flat(e, member):
    return getattr(m, "IEnumerationT_%s_%s" % (e, member))


def test_the_instances():
    assert (len(CAMERA_ENUMS), len(set(ENUMS))) == (181, 196)
    wrapped = {
        n[len("IEnumerationT_") : -len("_swigregister")]
        for n in dir(m)
        if n.startswith("IEnumerationT_") and n.endswith("_swigregister")
    }
    assert wrapped == set(ENUMS)


@pytest.mark.parametrize("e", ENUMS)
def test_each_instance_has_the_five_members(e):
    cls = getattr(PyCorv, "IEnumerationT_" + e)
    assert issubclass(cls, PyCorv.IEnumeration) and issubclass(cls, PyCorv.IEnumReference)
    assert sorted(n for n in dir(m) if n.startswith("IEnumerationT_%s_" % e)) == sorted(
        "IEnumerationT_%s_%s" % (e, member) for member in MEMBERS + ["swigregister"]
    )
    for member in MEMBERS:
        assert callable(getattr(cls, member))
    assert not hasattr(m, "new_IEnumerationT_" + e) and not hasattr(m, "delete_IEnumerationT_" + e)
    with pytest.raises(AttributeError):
        cls()  # typed nodes come from their owners only
    # self must be a typed node of this instance: the argument check names it
    with pytest.raises(TypeError) as error:
        flat(e, "__call__")(None)
    assert str(error.value) == (
        "in method 'IEnumerationT_%s___call__', argument 1 of type "
        "'Corvex::GenApi::IEnumerationT< %s > *'" % (e, e)
    )


@pytest.mark.parametrize("e", ["ChunkGainSelectorEnums", "AcquisitionModeEnums", "TLTypeEnum"])
def test_docstrings(e):
    assert "SetValue(Value, Verify=True)" in flat(e, "SetValue").__doc__
    assert "Value: enum Corvex::%s\n" % e in flat(e, "SetValue").__doc__
    getter = flat(e, "GetValue").__doc__
    assert "GetValue(Verify=False, IgnoreCache=False) -> Corvex::%s" % e in getter
    assert "GetValue(Verify) -> Corvex::%s" % e in getter
    assert "IEnumerationT_%s_GetValue(self) -> Corvex::%s" % (e, e) in getter
    assert "IEnumerationT_%s___call__(self) -> Corvex::%s" % (e, e) in flat(e, "__call__").__doc__
    entry = flat(e, "GetEntry").__doc__
    assert "GetEntry(IntValue) -> IEnumEntry" in entry and "IntValue: int64_t const" in entry
    assert "IEnumerationT_%s_GetEntry(self, Value) -> IEnumEntry" % e in entry
    assert "Value: enum Corvex::%s const" % e in entry
    current = flat(e, "GetCurrentEntry").__doc__
    assert "GetCurrentEntry(Verify=False, IgnoreCache=False) -> IEnumEntry" in current
    assert "GetCurrentEntry(Verify) -> IEnumEntry" in current


def prototypes(e, *members):
    return ["Corvex::GenApi::IEnumerationT< %s >::%s" % (e, member) for member in members]


@pytest.mark.parametrize(
    "member, args, protos",
    [
        ("SetValue", (5, 1), ["SetValue(Corvex::{e},bool)", "SetValue(Corvex::{e})"]),
        ("SetValue", (None, "Continuous"), ["SetValue(Corvex::{e},bool)", "SetValue(Corvex::{e})"]),
        ("SetValue", (None, 2**31), ["SetValue(Corvex::{e},bool)", "SetValue(Corvex::{e})"]),
        ("SetValue", (None, 1, 1), ["SetValue(Corvex::{e},bool)", "SetValue(Corvex::{e})"]),
        ("GetValue", (None, 1), ["GetValue(bool,bool)", "GetValue(bool)", "GetValue()"]),
        ("GetValue", ("node",), ["GetValue(bool,bool)", "GetValue(bool)", "GetValue()"]),
        ("GetEntry", (None, 2**70), ["GetEntry(int64_t const)", "GetEntry(Corvex::{e} const)"]),
        ("GetEntry", (None, 1.0), ["GetEntry(int64_t const)", "GetEntry(Corvex::{e} const)"]),
        ("GetEntry", ("node", 1), ["GetEntry(int64_t const)", "GetEntry(Corvex::{e} const)"]),
        (
            "GetCurrentEntry",
            (None, True, 0),
            ["GetCurrentEntry(bool,bool)", "GetCurrentEntry(bool)", "GetCurrentEntry()"],
        ),
    ],
)
@pytest.mark.parametrize("e", ["ChunkGainSelectorEnums", "AcquisitionModeEnums"])
def test_no_matching_form(bench, e, member, args, protos):
    args = tuple(bench.iface("Mode") if a == "node" else a for a in args)  # an untyped enumeration
    with pytest.raises(NotImplementedError) as error:
        flat(e, member)(*args)
    name = "IEnumerationT_%s_%s" % (e, member)
    assert str(error.value) == overload_message(
        name, *prototypes(e, *[p.format(e=e) for p in protos])
    )


@pytest.mark.parametrize(
    "member, args",
    [
        ("SetValue", (2**31 - 1,)),
        ("SetValue", (-(2**31), False)),
        ("GetValue", ()),
        ("GetValue", (True, False)),
        ("GetEntry", (1,)),
        ("GetEntry", (2**40,)),  # past 32 bits: the int64_t form
        ("GetEntry", (-(2**63),)),
        ("GetCurrentEntry", (False,)),
    ],
)
def test_forms_that_fit_reach_the_self_check(member, args):
    e = "ChunkGainSelectorEnums"
    with pytest.raises(TypeError) as error:
        flat(e, member)(None, *args)
    assert str(error.value) == (
        "in method 'IEnumerationT_%s_%s', argument 1 of type "
        "'Corvex::GenApi::IEnumerationT< %s > *'" % (e, member, e)
    )
