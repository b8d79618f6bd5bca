#pragma once

/*
 * Named features of the four transport-layer node maps (system, interface,
 * device, stream), bound to the nodes of the node map given to the
 * constructor. Members follow the rules of FeatureRefs.h: a feature the map
 * lacks (or a null map) leaves its member unbound.
 */

#include "Corvex/FeatureRefs.h"
#include "Corvex/TransportLayerDefs.h"

#include <memory>

namespace Corvex
{

// The features of the system (producer).
class TransportLayerSystem
{
public:
    explicit TransportLayerSystem(GenApi::INodeMap* nodeMapTLDevice);
    ~TransportLayerSystem();
    TransportLayerSystem(const TransportLayerSystem&) = delete;
    TransportLayerSystem& operator=(const TransportLayerSystem&) = delete;

private:
    // Owns the reference objects the members refer to; declared first so it is built first.
    std::unique_ptr<detail::FeatureRefs> m_features = std::make_unique<detail::FeatureRefs>();

public:
    GenApi::IInteger& GenTLVersionMajor = m_features->Integer("GenTLVersionMajor");
    GenApi::IInteger& GenTLVersionMinor = m_features->Integer("GenTLVersionMinor");
    GenApi::IInteger& GenTLSFNCVersionMajor = m_features->Integer("GenTLSFNCVersionMajor");
    GenApi::IInteger& GenTLSFNCVersionMinor = m_features->Integer("GenTLSFNCVersionMinor");
    GenApi::IInteger& GenTLSFNCVersionSubMinor = m_features->Integer("GenTLSFNCVersionSubMinor");
    GenApi::IInteger& GevVersionMajor = m_features->Integer("GevVersionMajor");
    GenApi::IInteger& GevVersionMinor = m_features->Integer("GevVersionMinor");
    GenApi::IInteger& InterfaceSelector = m_features->Integer("InterfaceSelector");
    GenApi::IInteger& GevInterfaceMACAddress = m_features->Integer("GevInterfaceMACAddress");
    GenApi::IInteger& GevInterfaceDefaultIPAddress = m_features->Integer("GevInterfaceDefaultIPAddress");
    GenApi::IInteger& GevInterfaceDefaultSubnetMask = m_features->Integer("GevInterfaceDefaultSubnetMask");
    GenApi::IInteger& GevInterfaceDefaultGateway = m_features->Integer("GevInterfaceDefaultGateway");
    GenApi::IBoolean& EnumerateGEVInterfaces = m_features->Boolean("EnumerateGEVInterfaces");
    GenApi::IBoolean& EnumerateUSBInterfaces = m_features->Boolean("EnumerateUSBInterfaces");
    GenApi::IBoolean& EnumerateGen2Cameras = m_features->Boolean("EnumerateGen2Cameras");
    GenApi::ICommand& InterfaceUpdateList = m_features->Command("InterfaceUpdateList");
    GenApi::IString& TLID = m_features->String("TLID");
    GenApi::IString& TLVendorName = m_features->String("TLVendorName");
    GenApi::IString& TLModelName = m_features->String("TLModelName");
    GenApi::IString& TLVersion = m_features->String("TLVersion");
    GenApi::IString& TLFileName = m_features->String("TLFileName");
    GenApi::IString& TLDisplayName = m_features->String("TLDisplayName");
    GenApi::IString& TLPath = m_features->String("TLPath");
    GenApi::IString& InterfaceID = m_features->String("InterfaceID");
    GenApi::IString& InterfaceDisplayName = m_features->String("InterfaceDisplayName");
    GenApi::IEnumerationT<TLTypeEnum>& TLType = m_features->Enumeration<TLTypeEnum>("TLType", "TLTypeEnum");
};

// The features of an interface.
class TransportLayerInterface
{
public:
    explicit TransportLayerInterface(GenApi::INodeMap* nodeMapTLDevice);
    ~TransportLayerInterface();
    TransportLayerInterface(const TransportLayerInterface&) = delete;
    TransportLayerInterface& operator=(const TransportLayerInterface&) = delete;

private:
    // Owns the reference objects the members refer to; declared first so it is built first.
    std::unique_ptr<detail::FeatureRefs> m_features = std::make_unique<detail::FeatureRefs>();

public:
    GenApi::IInteger& GevInterfaceGatewaySelector = m_features->Integer("GevInterfaceGatewaySelector");
    GenApi::IInteger& GevInterfaceGateway = m_features->Integer("GevInterfaceGateway");
    GenApi::IInteger& GevInterfaceMACAddress = m_features->Integer("GevInterfaceMACAddress");
    GenApi::IInteger& GevInterfaceSubnetSelector = m_features->Integer("GevInterfaceSubnetSelector");
    GenApi::IInteger& GevInterfaceSubnetIPAddress = m_features->Integer("GevInterfaceSubnetIPAddress");
    GenApi::IInteger& GevInterfaceSubnetMask = m_features->Integer("GevInterfaceSubnetMask");
    GenApi::IInteger& GevInterfaceTransmitLinkSpeed = m_features->Integer("GevInterfaceTransmitLinkSpeed");
    GenApi::IInteger& GevInterfaceReceiveLinkSpeed = m_features->Integer("GevInterfaceReceiveLinkSpeed");
    GenApi::IInteger& GevInterfaceMTU = m_features->Integer("GevInterfaceMTU");
    GenApi::IInteger& GevActionDeviceKey = m_features->Integer("GevActionDeviceKey");
    GenApi::IInteger& GevActionGroupKey = m_features->Integer("GevActionGroupKey");
    GenApi::IInteger& GevActionGroupMask = m_features->Integer("GevActionGroupMask");
    GenApi::IInteger& GevActionTime = m_features->Integer("GevActionTime");
    GenApi::IInteger& DeviceCount = m_features->Integer("DeviceCount");
    GenApi::IInteger& DeviceSelector = m_features->Integer("DeviceSelector");
    GenApi::IInteger& GevDeviceIPAddress = m_features->Integer("GevDeviceIPAddress");
    GenApi::IInteger& GevDeviceSubnetMask = m_features->Integer("GevDeviceSubnetMask");
    GenApi::IInteger& GevDeviceGateway = m_features->Integer("GevDeviceGateway");
    GenApi::IInteger& GevDeviceMACAddress = m_features->Integer("GevDeviceMACAddress");
    GenApi::IInteger& IncompatibleDeviceCount = m_features->Integer("IncompatibleDeviceCount");
    GenApi::IInteger& IncompatibleDeviceSelector = m_features->Integer("IncompatibleDeviceSelector");
    GenApi::IInteger& IncompatibleGevDeviceIPAddress = m_features->Integer("IncompatibleGevDeviceIPAddress");
    GenApi::IInteger& IncompatibleGevDeviceSubnetMask = m_features->Integer("IncompatibleGevDeviceSubnetMask");
    GenApi::IInteger& IncompatibleGevDeviceMACAddress = m_features->Integer("IncompatibleGevDeviceMACAddress");
    GenApi::IInteger& GevDeviceForceIPAddress = m_features->Integer("GevDeviceForceIPAddress");
    GenApi::IInteger& GevDeviceForceSubnetMask = m_features->Integer("GevDeviceForceSubnetMask");
    GenApi::IInteger& GevDeviceForceGateway = m_features->Integer("GevDeviceForceGateway");
    GenApi::ICommand& ActionCommand = m_features->Command("ActionCommand");
    GenApi::ICommand& DeviceUpdateList = m_features->Command("DeviceUpdateList");
    GenApi::ICommand& GevDeviceForceIP = m_features->Command("GevDeviceForceIP");
    GenApi::ICommand& GevDeviceAutoForceIP = m_features->Command("GevDeviceAutoForceIP");
    GenApi::IString& InterfaceID = m_features->String("InterfaceID");
    GenApi::IString& InterfaceDisplayName = m_features->String("InterfaceDisplayName");
    GenApi::IString& DeviceID = m_features->String("DeviceID");
    GenApi::IString& DeviceVendorName = m_features->String("DeviceVendorName");
    GenApi::IString& DeviceModelName = m_features->String("DeviceModelName");
    GenApi::IString& DeviceSerialNumber = m_features->String("DeviceSerialNumber");
    GenApi::IString& IncompatibleDeviceID = m_features->String("IncompatibleDeviceID");
    GenApi::IString& IncompatibleDeviceVendorName = m_features->String("IncompatibleDeviceVendorName");
    GenApi::IString& IncompatibleDeviceModelName = m_features->String("IncompatibleDeviceModelName");
    GenApi::IString& HostAdapterName = m_features->String("HostAdapterName");
    GenApi::IString& HostAdapterVendor = m_features->String("HostAdapterVendor");
    GenApi::IString& HostAdapterDriverVersion = m_features->String("HostAdapterDriverVersion");
    GenApi::IEnumerationT<InterfaceTypeEnum>& InterfaceType =
        m_features->Enumeration<InterfaceTypeEnum>("InterfaceType", "InterfaceTypeEnum");
    GenApi::IEnumerationT<POEStatusEnum>& POEStatus =
        m_features->Enumeration<POEStatusEnum>("POEStatus", "POEStatusEnum");
    GenApi::IEnumerationT<FilterDriverStatusEnum>& FilterDriverStatus =
        m_features->Enumeration<FilterDriverStatusEnum>("FilterDriverStatus", "FilterDriverStatusEnum");
    GenApi::IEnumerationT<DeviceAccessStatusEnum>& DeviceAccessStatus =
        m_features->Enumeration<DeviceAccessStatusEnum>("DeviceAccessStatus", "DeviceAccessStatusEnum");
};

// The features of a device (host side).
class TransportLayerDevice
{
public:
    explicit TransportLayerDevice(GenApi::INodeMap* nodeMapTLDevice);
    ~TransportLayerDevice();
    TransportLayerDevice(const TransportLayerDevice&) = delete;
    TransportLayerDevice& operator=(const TransportLayerDevice&) = delete;

private:
    // Owns the reference objects the members refer to; declared first so it is built first.
    std::unique_ptr<detail::FeatureRefs> m_features = std::make_unique<detail::FeatureRefs>();

public:
    GenApi::IInteger& DeviceBootloaderVersion = m_features->Integer("DeviceBootloaderVersion");
    GenApi::IInteger& DeviceLinkSpeed = m_features->Integer("DeviceLinkSpeed");
    GenApi::IInteger& GevDeviceMACAddress = m_features->Integer("GevDeviceMACAddress");
    GenApi::IInteger& GevDeviceIPAddress = m_features->Integer("GevDeviceIPAddress");
    GenApi::IInteger& GevDeviceSubnetMask = m_features->Integer("GevDeviceSubnetMask");
    GenApi::IInteger& GevDeviceGateway = m_features->Integer("GevDeviceGateway");
    GenApi::IInteger& GevVersionMajor = m_features->Integer("GevVersionMajor");
    GenApi::IInteger& GevVersionMinor = m_features->Integer("GevVersionMinor");
    GenApi::IInteger& GevDeviceReadAndWriteTimeout = m_features->Integer("GevDeviceReadAndWriteTimeout");
    GenApi::IInteger& GevDeviceMaximumRetryCount = m_features->Integer("GevDeviceMaximumRetryCount");
    GenApi::IInteger& GevDevicePort = m_features->Integer("GevDevicePort");
    GenApi::IInteger& GevDeviceMaximumPacketSize = m_features->Integer("GevDeviceMaximumPacketSize");
    GenApi::IInteger& GevDeviceForceIPAddress = m_features->Integer("GevDeviceForceIPAddress");
    GenApi::IInteger& GevDeviceForceSubnetMask = m_features->Integer("GevDeviceForceSubnetMask");
    GenApi::IInteger& GevDeviceForceGateway = m_features->Integer("GevDeviceForceGateway");
    GenApi::IBoolean& DeviceIsUpdater = m_features->Boolean("DeviceIsUpdater");
    GenApi::IBoolean& GevDeviceModeIsBigEndian = m_features->Boolean("GevDeviceModeIsBigEndian");
    GenApi::IBoolean& GevDeviceIsWrongSubnet = m_features->Boolean("GevDeviceIsWrongSubnet");
    GenApi::IBoolean& DeviceMulticastMonitorMode = m_features->Boolean("DeviceMulticastMonitorMode");
    GenApi::IBoolean& DeviceU3VProtocol = m_features->Boolean("DeviceU3VProtocol");
    GenApi::ICommand& GevDeviceDiscoverMaximumPacketSize = m_features->Command("GevDeviceDiscoverMaximumPacketSize");
    GenApi::ICommand& GevDeviceAutoForceIP = m_features->Command("GevDeviceAutoForceIP");
    GenApi::ICommand& GevDeviceForceIP = m_features->Command("GevDeviceForceIP");
    GenApi::IString& DeviceID = m_features->String("DeviceID");
    GenApi::IString& DeviceSerialNumber = m_features->String("DeviceSerialNumber");
    GenApi::IString& DeviceUserID = m_features->String("DeviceUserID");
    GenApi::IString& DeviceVendorName = m_features->String("DeviceVendorName");
    GenApi::IString& DeviceModelName = m_features->String("DeviceModelName");
    GenApi::IString& DeviceVersion = m_features->String("DeviceVersion");
    GenApi::IString& DeviceDisplayName = m_features->String("DeviceDisplayName");
    GenApi::IString& DeviceDriverVersion = m_features->String("DeviceDriverVersion");
    GenApi::IString& GenICamXMLPath = m_features->String("GenICamXMLPath");
    GenApi::IString& GUIXMLPath = m_features->String("GUIXMLPath");
    GenApi::IString& DeviceInstanceId = m_features->String("DeviceInstanceId");
    GenApi::IString& DeviceLocation = m_features->String("DeviceLocation");
    GenApi::IString& DevicePortId = m_features->String("DevicePortId");
    GenApi::IEnumerationT<DeviceTypeEnum>& DeviceType =
        m_features->Enumeration<DeviceTypeEnum>("DeviceType", "DeviceTypeEnum");
    GenApi::IEnumerationT<DeviceAccessStatusEnum>& DeviceAccessStatus =
        m_features->Enumeration<DeviceAccessStatusEnum>("DeviceAccessStatus", "DeviceAccessStatusEnum");
    GenApi::IEnumerationT<GenICamXMLLocationEnum>& GenICamXMLLocation =
        m_features->Enumeration<GenICamXMLLocationEnum>("GenICamXMLLocation", "GenICamXMLLocationEnum");
    GenApi::IEnumerationT<GUIXMLLocationEnum>& GUIXMLLocation =
        m_features->Enumeration<GUIXMLLocationEnum>("GUIXMLLocation", "GUIXMLLocationEnum");
    GenApi::IEnumerationT<GevCCPEnum>& GevCCP = m_features->Enumeration<GevCCPEnum>("GevCCP", "GevCCPEnum");
    GenApi::IEnumerationT<DeviceEndianessMechanismEnum>& DeviceEndianessMechanism =
        m_features->Enumeration<DeviceEndianessMechanismEnum>("DeviceEndianessMechanism",
                                                              "DeviceEndianessMechanismEnum");
    GenApi::IEnumerationT<DeviceCurrentSpeedEnum>& DeviceCurrentSpeed =
        m_features->Enumeration<DeviceCurrentSpeedEnum>("DeviceCurrentSpeed", "DeviceCurrentSpeedEnum");
};

// The features of a data stream.
class TransportLayerStream
{
public:
    explicit TransportLayerStream(GenApi::INodeMap* nodeMapTLDevice);
    ~TransportLayerStream();
    TransportLayerStream(const TransportLayerStream&) = delete;
    TransportLayerStream& operator=(const TransportLayerStream&) = delete;

private:
    // Owns the reference objects the members refer to; declared first so it is built first.
    std::unique_ptr<detail::FeatureRefs> m_features = std::make_unique<detail::FeatureRefs>();

public:
    GenApi::IInteger& StreamBufferCountManual = m_features->Integer("StreamBufferCountManual");
    GenApi::IInteger& StreamBufferCountResult = m_features->Integer("StreamBufferCountResult");
    GenApi::IInteger& StreamBufferCountMax = m_features->Integer("StreamBufferCountMax");
    GenApi::IInteger& StreamAnnounceBufferMinimum = m_features->Integer("StreamAnnounceBufferMinimum");
    GenApi::IInteger& StreamAnnouncedBufferCount = m_features->Integer("StreamAnnouncedBufferCount");
    GenApi::IInteger& StreamStartedFrameCount = m_features->Integer("StreamStartedFrameCount");
    GenApi::IInteger& StreamDeliveredFrameCount = m_features->Integer("StreamDeliveredFrameCount");
    GenApi::IInteger& StreamReceivedFrameCount = m_features->Integer("StreamReceivedFrameCount");
    GenApi::IInteger& StreamIncompleteFrameCount = m_features->Integer("StreamIncompleteFrameCount");
    GenApi::IInteger& StreamLostFrameCount = m_features->Integer("StreamLostFrameCount");
    GenApi::IInteger& StreamDroppedFrameCount = m_features->Integer("StreamDroppedFrameCount");
    GenApi::IInteger& StreamInputBufferCount = m_features->Integer("StreamInputBufferCount");
    GenApi::IInteger& StreamOutputBufferCount = m_features->Integer("StreamOutputBufferCount");
    GenApi::IInteger& StreamChunkCountMaximum = m_features->Integer("StreamChunkCountMaximum");
    GenApi::IInteger& StreamBufferAlignment = m_features->Integer("StreamBufferAlignment");
    GenApi::IInteger& StreamReceivedPacketCount = m_features->Integer("StreamReceivedPacketCount");
    GenApi::IInteger& StreamMissedPacketCount = m_features->Integer("StreamMissedPacketCount");
    GenApi::IInteger& StreamPacketResendTimeout = m_features->Integer("StreamPacketResendTimeout");
    GenApi::IInteger& StreamPacketResendMaxRequests = m_features->Integer("StreamPacketResendMaxRequests");
    GenApi::IInteger& StreamPacketResendRequestCount = m_features->Integer("StreamPacketResendRequestCount");
    GenApi::IInteger& StreamPacketResendRequestSuccessCount =
        m_features->Integer("StreamPacketResendRequestSuccessCount");
    GenApi::IInteger& StreamPacketResendRequestedPacketCount =
        m_features->Integer("StreamPacketResendRequestedPacketCount");
    GenApi::IInteger& StreamPacketResendReceivedPacketCount =
        m_features->Integer("StreamPacketResendReceivedPacketCount");
    GenApi::IInteger& GevMaximumNumberResendRequests = m_features->Integer("GevMaximumNumberResendRequests");
    GenApi::IInteger& GevPacketResendTimeout = m_features->Integer("GevPacketResendTimeout");
    GenApi::IInteger& GevTotalPacketCount = m_features->Integer("GevTotalPacketCount");
    GenApi::IInteger& GevFailedPacketCount = m_features->Integer("GevFailedPacketCount");
    GenApi::IInteger& GevResendPacketCount = m_features->Integer("GevResendPacketCount");
    GenApi::IInteger& StreamFailedBufferCount = m_features->Integer("StreamFailedBufferCount");
    GenApi::IInteger& GevResendRequestCount = m_features->Integer("GevResendRequestCount");
    GenApi::IInteger& StreamBlockTransferSize = m_features->Integer("StreamBlockTransferSize");
    GenApi::IBoolean& StreamIsGrabbing = m_features->Boolean("StreamIsGrabbing");
    GenApi::IBoolean& StreamCRCCheckEnable = m_features->Boolean("StreamCRCCheckEnable");
    GenApi::IBoolean& StreamPacketResendEnable = m_features->Boolean("StreamPacketResendEnable");
    GenApi::IBoolean& GevPacketResendMode = m_features->Boolean("GevPacketResendMode");
    GenApi::IString& StreamID = m_features->String("StreamID");
    GenApi::IEnumerationT<StreamTypeEnum>& StreamType =
        m_features->Enumeration<StreamTypeEnum>("StreamType", "StreamTypeEnum");
    GenApi::IEnumerationT<StreamModeEnum>& StreamMode =
        m_features->Enumeration<StreamModeEnum>("StreamMode", "StreamModeEnum");
    GenApi::IEnumerationT<StreamBufferCountModeEnum>& StreamBufferCountMode =
        m_features->Enumeration<StreamBufferCountModeEnum>("StreamBufferCountMode", "StreamBufferCountModeEnum");
    GenApi::IEnumerationT<StreamBufferHandlingModeEnum>& StreamBufferHandlingMode =
        m_features->Enumeration<StreamBufferHandlingModeEnum>("StreamBufferHandlingMode",
                                                              "StreamBufferHandlingModeEnum");
};

}  // namespace Corvex
