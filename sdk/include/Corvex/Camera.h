#pragma once

/*
 * Cameras: ICameraBase is the interface, CameraBase its implementation and
 * Camera adds the named feature members. Cameras come from camera lists and
 * are held through CameraPtr.
 *
 * States: listed -> Init (device opened, node map built, members bound) ->
 * BeginAcquisition (streaming) -> EndAcquisition -> DeInit. Every public
 * operation may be called from any thread.
 */

#include "Corvex/BasePtr.h"
#include "Corvex/CameraDefs.h"
#include "Corvex/CorvexDefs.h"
#include "Corvex/EventHandler.h"
#include "Corvex/FeatureRefs.h"
#include "Corvex/GenApi/Types.h"
#include "Corvex/Image.h"
#include "Corvex/ImageList.h"
#include "Corvex/TransportLayer.h"

#include <cstdint>
#include <memory>

namespace Corvex
{

class Camera;
class ICameraBase;

// Grab timeouts (milliseconds): wait for ever, or do not wait at all.
inline constexpr uint64_t EVENT_TIMEOUT_INFINITE = 0xFFFFFFFFFFFFFFFFull;
inline constexpr uint64_t EVENT_TIMEOUT_NONE = 0;

namespace detail
{
class CameraCore;
}

class CameraPtr : public BasePtr<Camera, ICameraBase>
{
public:
    CameraPtr() noexcept = default;
    // Only 0 is accepted: it gives an empty pointer.
    CameraPtr(int value);
    CameraPtr(long value);
    CameraPtr(std::nullptr_t) noexcept {}
    CameraPtr(const CameraPtr&) noexcept = default;
    CameraPtr(const BasePtr<Camera, ICameraBase>& other) noexcept : BasePtr<Camera, ICameraBase>(other) {}
    CameraPtr& operator=(const CameraPtr&) noexcept = default;
    ~CameraPtr() override = default;
};

class ICameraBase
{
public:
    virtual ~ICameraBase() = default;

    virtual void Init() = 0;
    virtual void DeInit() = 0;
    virtual bool IsInitialized() = 0;
    // False once the device has been removed.
    virtual bool IsValid() = 0;
    virtual GenApi::INodeMap& GetNodeMap() const = 0;
    virtual GenApi::INodeMap& GetTLDeviceNodeMap() const = 0;
    virtual GenApi::INodeMap& GetTLStreamNodeMap(uint64_t streamIndex = 0) const = 0;
    virtual GenApi::EAccessMode GetAccessMode() const = 0;
    virtual void ReadPort(uint64_t iAddress, void* pBuffer, size_t iSize) = 0;
    virtual void WritePort(uint64_t iAddress, void* pBuffer, size_t iSize) = 0;
    virtual void BeginAcquisition() = 0;
    virtual void EndAcquisition() = 0;
    virtual BufferOwnership GetBufferOwnership() const = 0;
    virtual void SetBufferOwnership(const BufferOwnership mode) = 0;
    virtual uint64_t GetUserBufferCount() const = 0;
    virtual uint64_t GetUserBufferSize() const = 0;
    virtual uint64_t GetUserBufferTotalSize() const = 0;
    virtual void SetUserBuffers(void** ppMemBuffers, uint64_t bufferCount, uint64_t bufferSize) = 0;
    virtual void SetUserBuffers(void* const pMemBuffers, uint64_t totalSize) = 0;
    // Blocks until the next image of the stream; a grab timeout in milliseconds
    // (EVENT_TIMEOUT_INFINITE waits for ever) ends with CORVEX_ERR_TIMEOUT.
    virtual ImagePtr GetNextImage(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE, uint64_t streamIndex = 0) = 0;
    virtual GenICam::gcstring GetUniqueID() = 0;
    virtual bool IsStreaming() const = 0;
    virtual GenICam::gcstring GetGuiXml() const = 0;
    virtual void RegisterEventHandler(ImageEventHandler& evtHandlerToRegister, uint64_t streamIndex) = 0;
    virtual void RegisterEventHandler(DeviceEventHandler& evtHandlerToRegister, const GenICam::gcstring& eventName) = 0;
    virtual void RegisterEventHandler(EventHandler& evtHandlerToRegister) = 0;
    virtual void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    virtual unsigned int GetNumImagesInUse() = 0;
    virtual unsigned int GetNumDataStreams() = 0;
    virtual unsigned int DiscoverMaxPacketSize() = 0;
    virtual void ForceIP() = 0;

    TransportLayerDevice TLDevice;
    TransportLayerStream TLStream;

protected:
    ICameraBase(GenApi::INodeMap* tlDevice, GenApi::INodeMap* tlStream) : TLDevice(tlDevice), TLStream(tlStream) {}
};

class CameraBase : public ICameraBase
{
public:
    ~CameraBase() override;
    CameraBase(const CameraBase&) = delete;
    CameraBase& operator=(const CameraBase&) = delete;

    void Init() override;
    void DeInit() override;
    bool IsInitialized() override;
    bool IsValid() override;
    GenApi::INodeMap& GetNodeMap() const override;
    GenApi::INodeMap& GetTLDeviceNodeMap() const override;
    GenApi::INodeMap& GetTLStreamNodeMap(uint64_t streamIndex = 0) const override;
    GenApi::EAccessMode GetAccessMode() const override;
    void ReadPort(uint64_t iAddress, void* pBuffer, size_t iSize) override;
    void WritePort(uint64_t iAddress, void* pBuffer, size_t iSize) override;
    void BeginAcquisition() override;
    void EndAcquisition() override;
    BufferOwnership GetBufferOwnership() const override;
    void SetBufferOwnership(const BufferOwnership mode) override;
    uint64_t GetUserBufferCount() const override;
    uint64_t GetUserBufferSize() const override;
    uint64_t GetUserBufferTotalSize() const override;
    void SetUserBuffers(void** ppMemBuffers, uint64_t bufferCount, uint64_t bufferSize) override;
    void SetUserBuffers(void* const pMemBuffers, uint64_t totalSize) override;
    ImagePtr GetNextImage(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE, uint64_t streamIndex = 0) override;
    GenICam::gcstring GetUniqueID() override;
    bool IsStreaming() const override;
    GenICam::gcstring GetGuiXml() const override;
    void RegisterEventHandler(ImageEventHandler& evtHandlerToRegister, uint64_t streamIndex) override;
    void RegisterEventHandler(DeviceEventHandler& evtHandlerToRegister, const GenICam::gcstring& eventName) override;
    void RegisterEventHandler(EventHandler& evtHandlerToRegister) override;
    void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) override;
    unsigned int GetNumImagesInUse() override;
    unsigned int GetNumDataStreams() override;
    unsigned int DiscoverMaxPacketSize() override;
    void ForceIP() override;

    // One image from each stream (each with the same timeout).
    ImageList GetNextImageSync(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE);

    // For the library: the camera's inside.
    detail::CameraCore& Core() const { return *m_core; }

protected:
    explicit CameraBase(std::shared_ptr<detail::CameraCore> core);

private:
    std::shared_ptr<detail::CameraCore> m_core;
};

/*
 * A camera with its standard and vendor features as named members; each is
 * bound by Init to the node of that name (see FeatureRefs.h for members whose
 * node the camera's description lacks).
 */
class Camera : public CameraBase
{
public:
    explicit Camera(std::shared_ptr<detail::CameraCore> core);
    ~Camera() override;

    void Init() override;

private:
    // Owns the reference objects the members refer to; declared first so it is built first.
    std::unique_ptr<detail::FeatureRefs> m_features = std::make_unique<detail::FeatureRefs>();

public:
    // IInteger
    GenApi::IInteger& LUTIndex = m_features->Integer("LUTIndex");
    GenApi::IInteger& LUTValue = m_features->Integer("LUTValue");
    GenApi::IInteger& AcquisitionFrameCount = m_features->Integer("AcquisitionFrameCount");
    GenApi::IInteger& AcquisitionBurstFrameCount = m_features->Integer("AcquisitionBurstFrameCount");
    GenApi::IInteger& EventTest = m_features->Integer("EventTest");
    GenApi::IInteger& EventTestTimestamp = m_features->Integer("EventTestTimestamp");
    GenApi::IInteger& EventExposureEndFrameID = m_features->Integer("EventExposureEndFrameID");
    GenApi::IInteger& EventExposureEnd = m_features->Integer("EventExposureEnd");
    GenApi::IInteger& EventExposureEndTimestamp = m_features->Integer("EventExposureEndTimestamp");
    GenApi::IInteger& EventError = m_features->Integer("EventError");
    GenApi::IInteger& EventErrorTimestamp = m_features->Integer("EventErrorTimestamp");
    GenApi::IInteger& EventErrorCode = m_features->Integer("EventErrorCode");
    GenApi::IInteger& EventErrorFrameID = m_features->Integer("EventErrorFrameID");
    GenApi::IInteger& EventSerialPortReceive = m_features->Integer("EventSerialPortReceive");
    GenApi::IInteger& EventSerialPortReceiveTimestamp = m_features->Integer("EventSerialPortReceiveTimestamp");
    GenApi::IInteger& EventSerialDataLength = m_features->Integer("EventSerialDataLength");
    GenApi::IInteger& LogicBlockLUTRowIndex = m_features->Integer("LogicBlockLUTRowIndex");
    GenApi::IInteger& LogicBlockLUTOutputValueAll = m_features->Integer("LogicBlockLUTOutputValueAll");
    GenApi::IInteger& TimestampLatchValue = m_features->Integer("TimestampLatchValue");
    GenApi::IInteger& MaxDeviceResetTime = m_features->Integer("MaxDeviceResetTime");
    GenApi::IInteger& DeviceTLVersionMinor = m_features->Integer("DeviceTLVersionMinor");
    GenApi::IInteger& DeviceLinkSpeed = m_features->Integer("DeviceLinkSpeed");
    GenApi::IInteger& LinkUptime = m_features->Integer("LinkUptime");
    GenApi::IInteger& DeviceEventChannelCount = m_features->Integer("DeviceEventChannelCount");
    GenApi::IInteger& DeviceLinkThroughputLimit = m_features->Integer("DeviceLinkThroughputLimit");
    GenApi::IInteger& DeviceStreamChannelCount = m_features->Integer("DeviceStreamChannelCount");
    GenApi::IInteger& DeviceTLVersionMajor = m_features->Integer("DeviceTLVersionMajor");
    GenApi::IInteger& EnumerationCount = m_features->Integer("EnumerationCount");
    GenApi::IInteger& DeviceUptime = m_features->Integer("DeviceUptime");
    GenApi::IInteger& DeviceLinkCurrentThroughput = m_features->Integer("DeviceLinkCurrentThroughput");
    GenApi::IInteger& DeviceMaxThroughput = m_features->Integer("DeviceMaxThroughput");
    GenApi::IInteger& AasRoiOffsetY = m_features->Integer("AasRoiOffsetY");
    GenApi::IInteger& AasRoiOffsetX = m_features->Integer("AasRoiOffsetX");
    GenApi::IInteger& AasRoiHeight = m_features->Integer("AasRoiHeight");
    GenApi::IInteger& AasRoiWidth = m_features->Integer("AasRoiWidth");
    GenApi::IInteger& LinkErrorCount = m_features->Integer("LinkErrorCount");
    GenApi::IInteger& GevInterfaceSelector = m_features->Integer("GevInterfaceSelector");
    GenApi::IInteger& GevSCPD = m_features->Integer("GevSCPD");
    GenApi::IInteger& GevTimestampTickFrequency = m_features->Integer("GevTimestampTickFrequency");
    GenApi::IInteger& GevSCPSPacketSize = m_features->Integer("GevSCPSPacketSize");
    GenApi::IInteger& GevCurrentDefaultGateway = m_features->Integer("GevCurrentDefaultGateway");
    GenApi::IInteger& GevMCTT = m_features->Integer("GevMCTT");
    GenApi::IInteger& GevCurrentSubnetMask = m_features->Integer("GevCurrentSubnetMask");
    GenApi::IInteger& GevStreamChannelSelector = m_features->Integer("GevStreamChannelSelector");
    GenApi::IInteger& GevCurrentIPAddress = m_features->Integer("GevCurrentIPAddress");
    GenApi::IInteger& GevMCSP = m_features->Integer("GevMCSP");
    GenApi::IInteger& GevGVCPPendingTimeout = m_features->Integer("GevGVCPPendingTimeout");
    GenApi::IInteger& GevMACAddress = m_features->Integer("GevMACAddress");
    GenApi::IInteger& GevPersistentSubnetMask = m_features->Integer("GevPersistentSubnetMask");
    GenApi::IInteger& GevMCPHostPort = m_features->Integer("GevMCPHostPort");
    GenApi::IInteger& GevSCPHostPort = m_features->Integer("GevSCPHostPort");
    GenApi::IInteger& GevSCPInterfaceIndex = m_features->Integer("GevSCPInterfaceIndex");
    GenApi::IInteger& GevSCSP = m_features->Integer("GevSCSP");
    GenApi::IInteger& GevPersistentIPAddress = m_features->Integer("GevPersistentIPAddress");
    GenApi::IInteger& GevHeartbeatTimeout = m_features->Integer("GevHeartbeatTimeout");
    GenApi::IInteger& GevPersistentDefaultGateway = m_features->Integer("GevPersistentDefaultGateway");
    GenApi::IInteger& GevMCDA = m_features->Integer("GevMCDA");
    GenApi::IInteger& GevSCDA = m_features->Integer("GevSCDA");
    GenApi::IInteger& GevSCPDirection = m_features->Integer("GevSCPDirection");
    GenApi::IInteger& GevMCRC = m_features->Integer("GevMCRC");
    GenApi::IInteger& GevNumberOfInterfaces = m_features->Integer("GevNumberOfInterfaces");
    GenApi::IInteger& TLParamsLocked = m_features->Integer("TLParamsLocked");
    GenApi::IInteger& PayloadSize = m_features->Integer("PayloadSize");
    GenApi::IInteger& PacketResendRequestCount = m_features->Integer("PacketResendRequestCount");
    GenApi::IInteger& BlackLevelRaw = m_features->Integer("BlackLevelRaw");
    GenApi::IInteger& DefectTableIndex = m_features->Integer("DefectTableIndex");
    GenApi::IInteger& DefectTableCoordinateY = m_features->Integer("DefectTableCoordinateY");
    GenApi::IInteger& DefectTableCoordinateX = m_features->Integer("DefectTableCoordinateX");
    GenApi::IInteger& DefectTablePixelCount = m_features->Integer("DefectTablePixelCount");
    GenApi::IInteger& SerialPortDataBits = m_features->Integer("SerialPortDataBits");
    GenApi::IInteger& SerialTransmitQueueMaxCharacterCount =
        m_features->Integer("SerialTransmitQueueMaxCharacterCount");
    GenApi::IInteger& SerialReceiveQueueCurrentCharacterCount =
        m_features->Integer("SerialReceiveQueueCurrentCharacterCount");
    GenApi::IInteger& SerialReceiveFramingErrorCount = m_features->Integer("SerialReceiveFramingErrorCount");
    GenApi::IInteger& SerialTransmitQueueCurrentCharacterCount =
        m_features->Integer("SerialTransmitQueueCurrentCharacterCount");
    GenApi::IInteger& SerialReceiveParityErrorCount = m_features->Integer("SerialReceiveParityErrorCount");
    GenApi::IInteger& SerialReceiveQueueMaxCharacterCount = m_features->Integer("SerialReceiveQueueMaxCharacterCount");
    GenApi::IInteger& SequencerSetStart = m_features->Integer("SequencerSetStart");
    GenApi::IInteger& SequencerSetSelector = m_features->Integer("SequencerSetSelector");
    GenApi::IInteger& SequencerSetActive = m_features->Integer("SequencerSetActive");
    GenApi::IInteger& SequencerSetNext = m_features->Integer("SequencerSetNext");
    GenApi::IInteger& SequencerPathSelector = m_features->Integer("SequencerPathSelector");
    GenApi::IInteger& TransferBlockCount = m_features->Integer("TransferBlockCount");
    GenApi::IInteger& TransferQueueMaxBlockCount = m_features->Integer("TransferQueueMaxBlockCount");
    GenApi::IInteger& TransferQueueCurrentBlockCount = m_features->Integer("TransferQueueCurrentBlockCount");
    GenApi::IInteger& TransferQueueOverflowCount = m_features->Integer("TransferQueueOverflowCount");
    GenApi::IInteger& ChunkFrameID = m_features->Integer("ChunkFrameID");
    GenApi::IInteger& ChunkCompressionMode = m_features->Integer("ChunkCompressionMode");
    GenApi::IInteger& ChunkTimestamp = m_features->Integer("ChunkTimestamp");
    GenApi::IInteger& ChunkExposureEndLineStatusAll = m_features->Integer("ChunkExposureEndLineStatusAll");
    GenApi::IInteger& ChunkWidth = m_features->Integer("ChunkWidth");
    GenApi::IInteger& ChunkImage = m_features->Integer("ChunkImage");
    GenApi::IInteger& ChunkHeight = m_features->Integer("ChunkHeight");
    GenApi::IInteger& ChunkSequencerSetActive = m_features->Integer("ChunkSequencerSetActive");
    GenApi::IInteger& ChunkCRC = m_features->Integer("ChunkCRC");
    GenApi::IInteger& ChunkOffsetX = m_features->Integer("ChunkOffsetX");
    GenApi::IInteger& ChunkOffsetY = m_features->Integer("ChunkOffsetY");
    GenApi::IInteger& ChunkSerialDataLength = m_features->Integer("ChunkSerialDataLength");
    GenApi::IInteger& FileAccessOffset = m_features->Integer("FileAccessOffset");
    GenApi::IInteger& FileAccessLength = m_features->Integer("FileAccessLength");
    GenApi::IInteger& FileOperationResult = m_features->Integer("FileOperationResult");
    GenApi::IInteger& FileSize = m_features->Integer("FileSize");
    GenApi::IInteger& PixelDynamicRangeMin = m_features->Integer("PixelDynamicRangeMin");
    GenApi::IInteger& PixelDynamicRangeMax = m_features->Integer("PixelDynamicRangeMax");
    GenApi::IInteger& OffsetY = m_features->Integer("OffsetY");
    GenApi::IInteger& BinningHorizontal = m_features->Integer("BinningHorizontal");
    GenApi::IInteger& Width = m_features->Integer("Width");
    GenApi::IInteger& WidthMax = m_features->Integer("WidthMax");
    GenApi::IInteger& BinningVertical = m_features->Integer("BinningVertical");
    GenApi::IInteger& OffsetX = m_features->Integer("OffsetX");
    GenApi::IInteger& HeightMax = m_features->Integer("HeightMax");
    GenApi::IInteger& DecimationHorizontal = m_features->Integer("DecimationHorizontal");
    GenApi::IInteger& SensorHeight = m_features->Integer("SensorHeight");
    GenApi::IInteger& DecimationVertical = m_features->Integer("DecimationVertical");
    GenApi::IInteger& Height = m_features->Integer("Height");
    GenApi::IInteger& SensorWidth = m_features->Integer("SensorWidth");
    GenApi::IInteger& GuiXmlManifestAddress = m_features->Integer("GuiXmlManifestAddress");
    GenApi::IInteger& Test0001 = m_features->Integer("Test0001");
    GenApi::IInteger& UserOutputValueAll = m_features->Integer("UserOutputValueAll");
    GenApi::IInteger& LineStatusAll = m_features->Integer("LineStatusAll");
    GenApi::IInteger& CounterValue = m_features->Integer("CounterValue");
    GenApi::IInteger& CounterValueAtReset = m_features->Integer("CounterValueAtReset");
    GenApi::IInteger& CounterDelay = m_features->Integer("CounterDelay");
    GenApi::IInteger& CounterDuration = m_features->Integer("CounterDuration");
    GenApi::IInteger& DeviceSFNCVersionMajor = m_features->Integer("DeviceSFNCVersionMajor");
    GenApi::IInteger& DeviceSFNCVersionMinor = m_features->Integer("DeviceSFNCVersionMinor");
    GenApi::IInteger& DeviceSFNCVersionSubMinor = m_features->Integer("DeviceSFNCVersionSubMinor");
    GenApi::IInteger& DeviceManifestEntrySelector = m_features->Integer("DeviceManifestEntrySelector");
    GenApi::IInteger& DeviceManifestXMLMajorVersion = m_features->Integer("DeviceManifestXMLMajorVersion");
    GenApi::IInteger& DeviceManifestXMLMinorVersion = m_features->Integer("DeviceManifestXMLMinorVersion");
    GenApi::IInteger& DeviceManifestXMLSubMinorVersion = m_features->Integer("DeviceManifestXMLSubMinorVersion");
    GenApi::IInteger& DeviceManifestSchemaMajorVersion = m_features->Integer("DeviceManifestSchemaMajorVersion");
    GenApi::IInteger& DeviceManifestSchemaMinorVersion = m_features->Integer("DeviceManifestSchemaMinorVersion");
    GenApi::IInteger& DeviceTLVersionSubMinor = m_features->Integer("DeviceTLVersionSubMinor");
    GenApi::IInteger& DeviceGenCPVersionMajor = m_features->Integer("DeviceGenCPVersionMajor");
    GenApi::IInteger& DeviceGenCPVersionMinor = m_features->Integer("DeviceGenCPVersionMinor");
    GenApi::IInteger& DeviceConnectionSelector = m_features->Integer("DeviceConnectionSelector");
    GenApi::IInteger& DeviceConnectionSpeed = m_features->Integer("DeviceConnectionSpeed");
    GenApi::IInteger& DeviceLinkSelector = m_features->Integer("DeviceLinkSelector");
    GenApi::IInteger& DeviceLinkConnectionCount = m_features->Integer("DeviceLinkConnectionCount");
    GenApi::IInteger& DeviceStreamChannelSelector = m_features->Integer("DeviceStreamChannelSelector");
    GenApi::IInteger& DeviceStreamChannelLink = m_features->Integer("DeviceStreamChannelLink");
    GenApi::IInteger& DeviceStreamChannelPacketSize = m_features->Integer("DeviceStreamChannelPacketSize");
    GenApi::IInteger& Timestamp = m_features->Integer("Timestamp");
    GenApi::IInteger& LinePitch = m_features->Integer("LinePitch");
    GenApi::IInteger& PixelFormatInfoID = m_features->Integer("PixelFormatInfoID");
    GenApi::IInteger& ImageCompressionQuality = m_features->Integer("ImageCompressionQuality");
    GenApi::IInteger& TriggerDivider = m_features->Integer("TriggerDivider");
    GenApi::IInteger& TriggerMultiplier = m_features->Integer("TriggerMultiplier");
    GenApi::IInteger& UserOutputValueAllMask = m_features->Integer("UserOutputValueAllMask");
    GenApi::IInteger& EncoderDivider = m_features->Integer("EncoderDivider");
    GenApi::IInteger& EncoderValue = m_features->Integer("EncoderValue");
    GenApi::IInteger& EncoderValueAtReset = m_features->Integer("EncoderValueAtReset");
    GenApi::IInteger& ActionDeviceKey = m_features->Integer("ActionDeviceKey");
    GenApi::IInteger& ActionQueueSize = m_features->Integer("ActionQueueSize");
    GenApi::IInteger& ActionSelector = m_features->Integer("ActionSelector");
    GenApi::IInteger& ActionGroupMask = m_features->Integer("ActionGroupMask");
    GenApi::IInteger& ActionGroupKey = m_features->Integer("ActionGroupKey");
    GenApi::IInteger& EventAcquisitionTrigger = m_features->Integer("EventAcquisitionTrigger");
    GenApi::IInteger& EventAcquisitionTriggerTimestamp = m_features->Integer("EventAcquisitionTriggerTimestamp");
    GenApi::IInteger& EventAcquisitionTriggerFrameID = m_features->Integer("EventAcquisitionTriggerFrameID");
    GenApi::IInteger& EventAcquisitionStart = m_features->Integer("EventAcquisitionStart");
    GenApi::IInteger& EventAcquisitionStartTimestamp = m_features->Integer("EventAcquisitionStartTimestamp");
    GenApi::IInteger& EventAcquisitionStartFrameID = m_features->Integer("EventAcquisitionStartFrameID");
    GenApi::IInteger& EventAcquisitionEnd = m_features->Integer("EventAcquisitionEnd");
    GenApi::IInteger& EventAcquisitionEndTimestamp = m_features->Integer("EventAcquisitionEndTimestamp");
    GenApi::IInteger& EventAcquisitionEndFrameID = m_features->Integer("EventAcquisitionEndFrameID");
    GenApi::IInteger& EventAcquisitionTransferStart = m_features->Integer("EventAcquisitionTransferStart");
    GenApi::IInteger& EventAcquisitionTransferStartTimestamp =
        m_features->Integer("EventAcquisitionTransferStartTimestamp");
    GenApi::IInteger& EventAcquisitionTransferStartFrameID =
        m_features->Integer("EventAcquisitionTransferStartFrameID");
    GenApi::IInteger& EventAcquisitionTransferEnd = m_features->Integer("EventAcquisitionTransferEnd");
    GenApi::IInteger& EventAcquisitionTransferEndTimestamp =
        m_features->Integer("EventAcquisitionTransferEndTimestamp");
    GenApi::IInteger& EventAcquisitionTransferEndFrameID = m_features->Integer("EventAcquisitionTransferEndFrameID");
    GenApi::IInteger& EventAcquisitionError = m_features->Integer("EventAcquisitionError");
    GenApi::IInteger& EventAcquisitionErrorTimestamp = m_features->Integer("EventAcquisitionErrorTimestamp");
    GenApi::IInteger& EventAcquisitionErrorFrameID = m_features->Integer("EventAcquisitionErrorFrameID");
    GenApi::IInteger& EventFrameTrigger = m_features->Integer("EventFrameTrigger");
    GenApi::IInteger& EventFrameTriggerTimestamp = m_features->Integer("EventFrameTriggerTimestamp");
    GenApi::IInteger& EventFrameTriggerFrameID = m_features->Integer("EventFrameTriggerFrameID");
    GenApi::IInteger& EventFrameStart = m_features->Integer("EventFrameStart");
    GenApi::IInteger& EventFrameStartTimestamp = m_features->Integer("EventFrameStartTimestamp");
    GenApi::IInteger& EventFrameStartFrameID = m_features->Integer("EventFrameStartFrameID");
    GenApi::IInteger& EventFrameEnd = m_features->Integer("EventFrameEnd");
    GenApi::IInteger& EventFrameEndTimestamp = m_features->Integer("EventFrameEndTimestamp");
    GenApi::IInteger& EventFrameEndFrameID = m_features->Integer("EventFrameEndFrameID");
    GenApi::IInteger& EventFrameBurstStart = m_features->Integer("EventFrameBurstStart");
    GenApi::IInteger& EventFrameBurstStartTimestamp = m_features->Integer("EventFrameBurstStartTimestamp");
    GenApi::IInteger& EventFrameBurstStartFrameID = m_features->Integer("EventFrameBurstStartFrameID");
    GenApi::IInteger& EventFrameBurstEnd = m_features->Integer("EventFrameBurstEnd");
    GenApi::IInteger& EventFrameBurstEndTimestamp = m_features->Integer("EventFrameBurstEndTimestamp");
    GenApi::IInteger& EventFrameBurstEndFrameID = m_features->Integer("EventFrameBurstEndFrameID");
    GenApi::IInteger& EventFrameTransferStart = m_features->Integer("EventFrameTransferStart");
    GenApi::IInteger& EventFrameTransferStartTimestamp = m_features->Integer("EventFrameTransferStartTimestamp");
    GenApi::IInteger& EventFrameTransferStartFrameID = m_features->Integer("EventFrameTransferStartFrameID");
    GenApi::IInteger& EventFrameTransferEnd = m_features->Integer("EventFrameTransferEnd");
    GenApi::IInteger& EventFrameTransferEndTimestamp = m_features->Integer("EventFrameTransferEndTimestamp");
    GenApi::IInteger& EventFrameTransferEndFrameID = m_features->Integer("EventFrameTransferEndFrameID");
    GenApi::IInteger& EventExposureStart = m_features->Integer("EventExposureStart");
    GenApi::IInteger& EventExposureStartTimestamp = m_features->Integer("EventExposureStartTimestamp");
    GenApi::IInteger& EventExposureStartFrameID = m_features->Integer("EventExposureStartFrameID");
    GenApi::IInteger& EventStream0TransferStart = m_features->Integer("EventStream0TransferStart");
    GenApi::IInteger& EventStream0TransferStartTimestamp = m_features->Integer("EventStream0TransferStartTimestamp");
    GenApi::IInteger& EventStream0TransferStartFrameID = m_features->Integer("EventStream0TransferStartFrameID");
    GenApi::IInteger& EventStream0TransferEnd = m_features->Integer("EventStream0TransferEnd");
    GenApi::IInteger& EventStream0TransferEndTimestamp = m_features->Integer("EventStream0TransferEndTimestamp");
    GenApi::IInteger& EventStream0TransferEndFrameID = m_features->Integer("EventStream0TransferEndFrameID");
    GenApi::IInteger& EventStream0TransferPause = m_features->Integer("EventStream0TransferPause");
    GenApi::IInteger& EventStream0TransferPauseTimestamp = m_features->Integer("EventStream0TransferPauseTimestamp");
    GenApi::IInteger& EventStream0TransferPauseFrameID = m_features->Integer("EventStream0TransferPauseFrameID");
    GenApi::IInteger& EventStream0TransferResume = m_features->Integer("EventStream0TransferResume");
    GenApi::IInteger& EventStream0TransferResumeTimestamp = m_features->Integer("EventStream0TransferResumeTimestamp");
    GenApi::IInteger& EventStream0TransferResumeFrameID = m_features->Integer("EventStream0TransferResumeFrameID");
    GenApi::IInteger& EventStream0TransferBlockStart = m_features->Integer("EventStream0TransferBlockStart");
    GenApi::IInteger& EventStream0TransferBlockStartTimestamp =
        m_features->Integer("EventStream0TransferBlockStartTimestamp");
    GenApi::IInteger& EventStream0TransferBlockStartFrameID =
        m_features->Integer("EventStream0TransferBlockStartFrameID");
    GenApi::IInteger& EventStream0TransferBlockEnd = m_features->Integer("EventStream0TransferBlockEnd");
    GenApi::IInteger& EventStream0TransferBlockEndTimestamp =
        m_features->Integer("EventStream0TransferBlockEndTimestamp");
    GenApi::IInteger& EventStream0TransferBlockEndFrameID = m_features->Integer("EventStream0TransferBlockEndFrameID");
    GenApi::IInteger& EventStream0TransferBlockTrigger = m_features->Integer("EventStream0TransferBlockTrigger");
    GenApi::IInteger& EventStream0TransferBlockTriggerTimestamp =
        m_features->Integer("EventStream0TransferBlockTriggerTimestamp");
    GenApi::IInteger& EventStream0TransferBlockTriggerFrameID =
        m_features->Integer("EventStream0TransferBlockTriggerFrameID");
    GenApi::IInteger& EventStream0TransferBurstStart = m_features->Integer("EventStream0TransferBurstStart");
    GenApi::IInteger& EventStream0TransferBurstStartTimestamp =
        m_features->Integer("EventStream0TransferBurstStartTimestamp");
    GenApi::IInteger& EventStream0TransferBurstStartFrameID =
        m_features->Integer("EventStream0TransferBurstStartFrameID");
    GenApi::IInteger& EventStream0TransferBurstEnd = m_features->Integer("EventStream0TransferBurstEnd");
    GenApi::IInteger& EventStream0TransferBurstEndTimestamp =
        m_features->Integer("EventStream0TransferBurstEndTimestamp");
    GenApi::IInteger& EventStream0TransferBurstEndFrameID = m_features->Integer("EventStream0TransferBurstEndFrameID");
    GenApi::IInteger& EventStream0TransferOverflow = m_features->Integer("EventStream0TransferOverflow");
    GenApi::IInteger& EventStream0TransferOverflowTimestamp =
        m_features->Integer("EventStream0TransferOverflowTimestamp");
    GenApi::IInteger& EventStream0TransferOverflowFrameID = m_features->Integer("EventStream0TransferOverflowFrameID");
    GenApi::IInteger& EventSequencerSetChange = m_features->Integer("EventSequencerSetChange");
    GenApi::IInteger& EventSequencerSetChangeTimestamp = m_features->Integer("EventSequencerSetChangeTimestamp");
    GenApi::IInteger& EventSequencerSetChangeFrameID = m_features->Integer("EventSequencerSetChangeFrameID");
    GenApi::IInteger& EventCounter0Start = m_features->Integer("EventCounter0Start");
    GenApi::IInteger& EventCounter0StartTimestamp = m_features->Integer("EventCounter0StartTimestamp");
    GenApi::IInteger& EventCounter0StartFrameID = m_features->Integer("EventCounter0StartFrameID");
    GenApi::IInteger& EventCounter1Start = m_features->Integer("EventCounter1Start");
    GenApi::IInteger& EventCounter1StartTimestamp = m_features->Integer("EventCounter1StartTimestamp");
    GenApi::IInteger& EventCounter1StartFrameID = m_features->Integer("EventCounter1StartFrameID");
    GenApi::IInteger& EventCounter0End = m_features->Integer("EventCounter0End");
    GenApi::IInteger& EventCounter0EndTimestamp = m_features->Integer("EventCounter0EndTimestamp");
    GenApi::IInteger& EventCounter0EndFrameID = m_features->Integer("EventCounter0EndFrameID");
    GenApi::IInteger& EventCounter1End = m_features->Integer("EventCounter1End");
    GenApi::IInteger& EventCounter1EndTimestamp = m_features->Integer("EventCounter1EndTimestamp");
    GenApi::IInteger& EventCounter1EndFrameID = m_features->Integer("EventCounter1EndFrameID");
    GenApi::IInteger& EventTimer0Start = m_features->Integer("EventTimer0Start");
    GenApi::IInteger& EventTimer0StartTimestamp = m_features->Integer("EventTimer0StartTimestamp");
    GenApi::IInteger& EventTimer0StartFrameID = m_features->Integer("EventTimer0StartFrameID");
    GenApi::IInteger& EventTimer1Start = m_features->Integer("EventTimer1Start");
    GenApi::IInteger& EventTimer1StartTimestamp = m_features->Integer("EventTimer1StartTimestamp");
    GenApi::IInteger& EventTimer1StartFrameID = m_features->Integer("EventTimer1StartFrameID");
    GenApi::IInteger& EventTimer0End = m_features->Integer("EventTimer0End");
    GenApi::IInteger& EventTimer0EndTimestamp = m_features->Integer("EventTimer0EndTimestamp");
    GenApi::IInteger& EventTimer0EndFrameID = m_features->Integer("EventTimer0EndFrameID");
    GenApi::IInteger& EventTimer1End = m_features->Integer("EventTimer1End");
    GenApi::IInteger& EventTimer1EndTimestamp = m_features->Integer("EventTimer1EndTimestamp");
    GenApi::IInteger& EventTimer1EndFrameID = m_features->Integer("EventTimer1EndFrameID");
    GenApi::IInteger& EventEncoder0Stopped = m_features->Integer("EventEncoder0Stopped");
    GenApi::IInteger& EventEncoder0StoppedTimestamp = m_features->Integer("EventEncoder0StoppedTimestamp");
    GenApi::IInteger& EventEncoder0StoppedFrameID = m_features->Integer("EventEncoder0StoppedFrameID");
    GenApi::IInteger& EventEncoder1Stopped = m_features->Integer("EventEncoder1Stopped");
    GenApi::IInteger& EventEncoder1StoppedTimestamp = m_features->Integer("EventEncoder1StoppedTimestamp");
    GenApi::IInteger& EventEncoder1StoppedFrameID = m_features->Integer("EventEncoder1StoppedFrameID");
    GenApi::IInteger& EventEncoder0Restarted = m_features->Integer("EventEncoder0Restarted");
    GenApi::IInteger& EventEncoder0RestartedTimestamp = m_features->Integer("EventEncoder0RestartedTimestamp");
    GenApi::IInteger& EventEncoder0RestartedFrameID = m_features->Integer("EventEncoder0RestartedFrameID");
    GenApi::IInteger& EventEncoder1Restarted = m_features->Integer("EventEncoder1Restarted");
    GenApi::IInteger& EventEncoder1RestartedTimestamp = m_features->Integer("EventEncoder1RestartedTimestamp");
    GenApi::IInteger& EventEncoder1RestartedFrameID = m_features->Integer("EventEncoder1RestartedFrameID");
    GenApi::IInteger& EventLine0RisingEdge = m_features->Integer("EventLine0RisingEdge");
    GenApi::IInteger& EventLine0RisingEdgeTimestamp = m_features->Integer("EventLine0RisingEdgeTimestamp");
    GenApi::IInteger& EventLine0RisingEdgeFrameID = m_features->Integer("EventLine0RisingEdgeFrameID");
    GenApi::IInteger& EventLine1RisingEdge = m_features->Integer("EventLine1RisingEdge");
    GenApi::IInteger& EventLine1RisingEdgeTimestamp = m_features->Integer("EventLine1RisingEdgeTimestamp");
    GenApi::IInteger& EventLine1RisingEdgeFrameID = m_features->Integer("EventLine1RisingEdgeFrameID");
    GenApi::IInteger& EventLine0FallingEdge = m_features->Integer("EventLine0FallingEdge");
    GenApi::IInteger& EventLine0FallingEdgeTimestamp = m_features->Integer("EventLine0FallingEdgeTimestamp");
    GenApi::IInteger& EventLine0FallingEdgeFrameID = m_features->Integer("EventLine0FallingEdgeFrameID");
    GenApi::IInteger& EventLine1FallingEdge = m_features->Integer("EventLine1FallingEdge");
    GenApi::IInteger& EventLine1FallingEdgeTimestamp = m_features->Integer("EventLine1FallingEdgeTimestamp");
    GenApi::IInteger& EventLine1FallingEdgeFrameID = m_features->Integer("EventLine1FallingEdgeFrameID");
    GenApi::IInteger& EventLine0AnyEdge = m_features->Integer("EventLine0AnyEdge");
    GenApi::IInteger& EventLine0AnyEdgeTimestamp = m_features->Integer("EventLine0AnyEdgeTimestamp");
    GenApi::IInteger& EventLine0AnyEdgeFrameID = m_features->Integer("EventLine0AnyEdgeFrameID");
    GenApi::IInteger& EventLine1AnyEdge = m_features->Integer("EventLine1AnyEdge");
    GenApi::IInteger& EventLine1AnyEdgeTimestamp = m_features->Integer("EventLine1AnyEdgeTimestamp");
    GenApi::IInteger& EventLine1AnyEdgeFrameID = m_features->Integer("EventLine1AnyEdgeFrameID");
    GenApi::IInteger& EventLinkTrigger0 = m_features->Integer("EventLinkTrigger0");
    GenApi::IInteger& EventLinkTrigger0Timestamp = m_features->Integer("EventLinkTrigger0Timestamp");
    GenApi::IInteger& EventLinkTrigger0FrameID = m_features->Integer("EventLinkTrigger0FrameID");
    GenApi::IInteger& EventLinkTrigger1 = m_features->Integer("EventLinkTrigger1");
    GenApi::IInteger& EventLinkTrigger1Timestamp = m_features->Integer("EventLinkTrigger1Timestamp");
    GenApi::IInteger& EventLinkTrigger1FrameID = m_features->Integer("EventLinkTrigger1FrameID");
    GenApi::IInteger& EventActionLate = m_features->Integer("EventActionLate");
    GenApi::IInteger& EventActionLateTimestamp = m_features->Integer("EventActionLateTimestamp");
    GenApi::IInteger& EventActionLateFrameID = m_features->Integer("EventActionLateFrameID");
    GenApi::IInteger& EventLinkSpeedChange = m_features->Integer("EventLinkSpeedChange");
    GenApi::IInteger& EventLinkSpeedChangeTimestamp = m_features->Integer("EventLinkSpeedChangeTimestamp");
    GenApi::IInteger& EventLinkSpeedChangeFrameID = m_features->Integer("EventLinkSpeedChangeFrameID");
    GenApi::IInteger& SourceCount = m_features->Integer("SourceCount");
    GenApi::IInteger& TransferBurstCount = m_features->Integer("TransferBurstCount");
    GenApi::IInteger& TransferStreamChannel = m_features->Integer("TransferStreamChannel");
    GenApi::IInteger& ChunkPartSelector = m_features->Integer("ChunkPartSelector");
    GenApi::IInteger& ChunkPixelDynamicRangeMin = m_features->Integer("ChunkPixelDynamicRangeMin");
    GenApi::IInteger& ChunkPixelDynamicRangeMax = m_features->Integer("ChunkPixelDynamicRangeMax");
    GenApi::IInteger& ChunkTimestampLatchValue = m_features->Integer("ChunkTimestampLatchValue");
    GenApi::IInteger& ChunkLineStatusAll = m_features->Integer("ChunkLineStatusAll");
    GenApi::IInteger& ChunkCounterValue = m_features->Integer("ChunkCounterValue");
    GenApi::IInteger& ChunkScanLineSelector = m_features->Integer("ChunkScanLineSelector");
    GenApi::IInteger& ChunkEncoderValue = m_features->Integer("ChunkEncoderValue");
    GenApi::IInteger& ChunkLinePitch = m_features->Integer("ChunkLinePitch");
    GenApi::IInteger& ChunkTransferBlockID = m_features->Integer("ChunkTransferBlockID");
    GenApi::IInteger& ChunkTransferQueueCurrentBlockCount = m_features->Integer("ChunkTransferQueueCurrentBlockCount");
    GenApi::IInteger& ChunkStreamChannelID = m_features->Integer("ChunkStreamChannelID");
    GenApi::IInteger& TestPendingAck = m_features->Integer("TestPendingAck");
    GenApi::IInteger& GevActiveLinkCount = m_features->Integer("GevActiveLinkCount");
    GenApi::IInteger& GevDiscoveryAckDelay = m_features->Integer("GevDiscoveryAckDelay");
    GenApi::IInteger& GevPrimaryApplicationSwitchoverKey = m_features->Integer("GevPrimaryApplicationSwitchoverKey");
    GenApi::IInteger& GevPrimaryApplicationSocket = m_features->Integer("GevPrimaryApplicationSocket");
    GenApi::IInteger& GevPrimaryApplicationIPAddress = m_features->Integer("GevPrimaryApplicationIPAddress");
    GenApi::IInteger& GevSCZoneCount = m_features->Integer("GevSCZoneCount");
    GenApi::IInteger& GevSCZoneDirectionAll = m_features->Integer("GevSCZoneDirectionAll");
    GenApi::IInteger& aPAUSEMACCtrlFramesTransmitted = m_features->Integer("aPAUSEMACCtrlFramesTransmitted");
    GenApi::IInteger& aPAUSEMACCtrlFramesReceived = m_features->Integer("aPAUSEMACCtrlFramesReceived");
    GenApi::IInteger& CxpConnectionSelector = m_features->Integer("CxpConnectionSelector");
    GenApi::IInteger& CxpConnectionTestErrorCount = m_features->Integer("CxpConnectionTestErrorCount");
    GenApi::IInteger& CxpConnectionTestPacketCount = m_features->Integer("CxpConnectionTestPacketCount");
    GenApi::IInteger& ChunkInferenceFrameId = m_features->Integer("ChunkInferenceFrameId");
    GenApi::IInteger& ChunkInferenceResult = m_features->Integer("ChunkInferenceResult");
    // IFloat
    GenApi::IFloat& ExposureTime = m_features->Float("ExposureTime");
    GenApi::IFloat& AcquisitionResultingFrameRate = m_features->Float("AcquisitionResultingFrameRate");
    GenApi::IFloat& AcquisitionLineRate = m_features->Float("AcquisitionLineRate");
    GenApi::IFloat& TriggerDelay = m_features->Float("TriggerDelay");
    GenApi::IFloat& AcquisitionFrameRate = m_features->Float("AcquisitionFrameRate");
    GenApi::IFloat& ColorTransformationValue = m_features->Float("ColorTransformationValue");
    GenApi::IFloat& Saturation = m_features->Float("Saturation");
    GenApi::IFloat& DeviceTemperature = m_features->Float("DeviceTemperature");
    GenApi::IFloat& PowerSupplyCurrent = m_features->Float("PowerSupplyCurrent");
    GenApi::IFloat& PowerSupplyVoltage = m_features->Float("PowerSupplyVoltage");
    GenApi::IFloat& DeviceLinkBandwidthReserve = m_features->Float("DeviceLinkBandwidthReserve");
    GenApi::IFloat& BalanceWhiteAutoLowerLimit = m_features->Float("BalanceWhiteAutoLowerLimit");
    GenApi::IFloat& BalanceWhiteAutoDamping = m_features->Float("BalanceWhiteAutoDamping");
    GenApi::IFloat& AutoExposureGreyValueUpperLimit = m_features->Float("AutoExposureGreyValueUpperLimit");
    GenApi::IFloat& AutoExposureTargetGreyValue = m_features->Float("AutoExposureTargetGreyValue");
    GenApi::IFloat& AutoExposureGainLowerLimit = m_features->Float("AutoExposureGainLowerLimit");
    GenApi::IFloat& AutoExposureGreyValueLowerLimit = m_features->Float("AutoExposureGreyValueLowerLimit");
    GenApi::IFloat& AutoExposureExposureTimeUpperLimit = m_features->Float("AutoExposureExposureTimeUpperLimit");
    GenApi::IFloat& AutoExposureGainUpperLimit = m_features->Float("AutoExposureGainUpperLimit");
    GenApi::IFloat& AutoExposureControlLoopDamping = m_features->Float("AutoExposureControlLoopDamping");
    GenApi::IFloat& AutoExposureEVCompensation = m_features->Float("AutoExposureEVCompensation");
    GenApi::IFloat& AutoExposureExposureTimeLowerLimit = m_features->Float("AutoExposureExposureTimeLowerLimit");
    GenApi::IFloat& BalanceWhiteAutoUpperLimit = m_features->Float("BalanceWhiteAutoUpperLimit");
    GenApi::IFloat& BalanceRatio = m_features->Float("BalanceRatio");
    GenApi::IFloat& SharpeningThreshold = m_features->Float("SharpeningThreshold");
    GenApi::IFloat& Sharpening = m_features->Float("Sharpening");
    GenApi::IFloat& Gain = m_features->Float("Gain");
    GenApi::IFloat& BlackLevel = m_features->Float("BlackLevel");
    GenApi::IFloat& Gamma = m_features->Float("Gamma");
    GenApi::IFloat& ChunkBlackLevel = m_features->Float("ChunkBlackLevel");
    GenApi::IFloat& ChunkExposureTime = m_features->Float("ChunkExposureTime");
    GenApi::IFloat& ChunkCompressionRatio = m_features->Float("ChunkCompressionRatio");
    GenApi::IFloat& ChunkGain = m_features->Float("ChunkGain");
    GenApi::IFloat& CompressionRatio = m_features->Float("CompressionRatio");
    GenApi::IFloat& LineFilterWidth = m_features->Float("LineFilterWidth");
    GenApi::IFloat& DeviceLinkHeartbeatTimeout = m_features->Float("DeviceLinkHeartbeatTimeout");
    GenApi::IFloat& DeviceLinkCommandTimeout = m_features->Float("DeviceLinkCommandTimeout");
    GenApi::IFloat& DeviceClockFrequency = m_features->Float("DeviceClockFrequency");
    GenApi::IFloat& ImageCompressionBitrate = m_features->Float("ImageCompressionBitrate");
    GenApi::IFloat& WhiteClip = m_features->Float("WhiteClip");
    GenApi::IFloat& TimerDuration = m_features->Float("TimerDuration");
    GenApi::IFloat& TimerDelay = m_features->Float("TimerDelay");
    GenApi::IFloat& TimerValue = m_features->Float("TimerValue");
    GenApi::IFloat& EncoderTimeout = m_features->Float("EncoderTimeout");
    GenApi::IFloat& Scan3dCoordinateScale = m_features->Float("Scan3dCoordinateScale");
    GenApi::IFloat& Scan3dCoordinateOffset = m_features->Float("Scan3dCoordinateOffset");
    GenApi::IFloat& Scan3dInvalidDataValue = m_features->Float("Scan3dInvalidDataValue");
    GenApi::IFloat& Scan3dAxisMin = m_features->Float("Scan3dAxisMin");
    GenApi::IFloat& Scan3dAxisMax = m_features->Float("Scan3dAxisMax");
    GenApi::IFloat& Scan3dTransformValue = m_features->Float("Scan3dTransformValue");
    GenApi::IFloat& Scan3dCoordinateReferenceValue = m_features->Float("Scan3dCoordinateReferenceValue");
    GenApi::IFloat& ChunkTimerValue = m_features->Float("ChunkTimerValue");
    GenApi::IFloat& ChunkScan3dCoordinateScale = m_features->Float("ChunkScan3dCoordinateScale");
    GenApi::IFloat& ChunkScan3dCoordinateOffset = m_features->Float("ChunkScan3dCoordinateOffset");
    GenApi::IFloat& ChunkScan3dInvalidDataValue = m_features->Float("ChunkScan3dInvalidDataValue");
    GenApi::IFloat& ChunkScan3dAxisMin = m_features->Float("ChunkScan3dAxisMin");
    GenApi::IFloat& ChunkScan3dAxisMax = m_features->Float("ChunkScan3dAxisMax");
    GenApi::IFloat& ChunkScan3dTransformValue = m_features->Float("ChunkScan3dTransformValue");
    GenApi::IFloat& ChunkScan3dCoordinateReferenceValue = m_features->Float("ChunkScan3dCoordinateReferenceValue");
    GenApi::IFloat& ChunkInferenceConfidence = m_features->Float("ChunkInferenceConfidence");
    // IBoolean
    GenApi::IBoolean& LUTEnable = m_features->Boolean("LUTEnable");
    GenApi::IBoolean& AcquisitionFrameRateEnable = m_features->Boolean("AcquisitionFrameRateEnable");
    GenApi::IBoolean& EventSerialReceiveOverflow = m_features->Boolean("EventSerialReceiveOverflow");
    GenApi::IBoolean& LogicBlockLUTOutputValue = m_features->Boolean("LogicBlockLUTOutputValue");
    GenApi::IBoolean& ColorTransformationEnable = m_features->Boolean("ColorTransformationEnable");
    GenApi::IBoolean& SaturationEnable = m_features->Boolean("SaturationEnable");
    GenApi::IBoolean& AasRoiEnable = m_features->Boolean("AasRoiEnable");
    GenApi::IBoolean& GevCurrentIPConfigurationDHCP = m_features->Boolean("GevCurrentIPConfigurationDHCP");
    GenApi::IBoolean& GevSCCFGUnconditionalStreaming = m_features->Boolean("GevSCCFGUnconditionalStreaming");
    GenApi::IBoolean& GevSCPSDoNotFragment = m_features->Boolean("GevSCPSDoNotFragment");
    GenApi::IBoolean& GevGVCPPendingAck = m_features->Boolean("GevGVCPPendingAck");
    GenApi::IBoolean& GevSupportedOption = m_features->Boolean("GevSupportedOption");
    GenApi::IBoolean& GevCurrentIPConfigurationLLA = m_features->Boolean("GevCurrentIPConfigurationLLA");
    GenApi::IBoolean& GevIEEE1588 = m_features->Boolean("GevIEEE1588");
    GenApi::IBoolean& GevSCCFGExtendedChunkData = m_features->Boolean("GevSCCFGExtendedChunkData");
    GenApi::IBoolean& GevCurrentIPConfigurationPersistentIP =
        m_features->Boolean("GevCurrentIPConfigurationPersistentIP");
    GenApi::IBoolean& GevSCPSFireTestPacket = m_features->Boolean("GevSCPSFireTestPacket");
    GenApi::IBoolean& GevGVCPHeartbeatDisable = m_features->Boolean("GevGVCPHeartbeatDisable");
    GenApi::IBoolean& GevSCPSBigEndian = m_features->Boolean("GevSCPSBigEndian");
    GenApi::IBoolean& SharpeningEnable = m_features->Boolean("SharpeningEnable");
    GenApi::IBoolean& GammaEnable = m_features->Boolean("GammaEnable");
    GenApi::IBoolean& SharpeningAuto = m_features->Boolean("SharpeningAuto");
    GenApi::IBoolean& BlackLevelClampingEnable = m_features->Boolean("BlackLevelClampingEnable");
    GenApi::IBoolean& DefectCorrectStaticEnable = m_features->Boolean("DefectCorrectStaticEnable");
    GenApi::IBoolean& UserSetFeatureEnable = m_features->Boolean("UserSetFeatureEnable");
    GenApi::IBoolean& SequencerFeatureEnable = m_features->Boolean("SequencerFeatureEnable");
    GenApi::IBoolean& ChunkSerialReceiveOverflow = m_features->Boolean("ChunkSerialReceiveOverflow");
    GenApi::IBoolean& ChunkModeActive = m_features->Boolean("ChunkModeActive");
    GenApi::IBoolean& ChunkEnable = m_features->Boolean("ChunkEnable");
    GenApi::IBoolean& ReverseX = m_features->Boolean("ReverseX");
    GenApi::IBoolean& ReverseY = m_features->Boolean("ReverseY");
    GenApi::IBoolean& IspEnable = m_features->Boolean("IspEnable");
    GenApi::IBoolean& AdaptiveCompressionEnable = m_features->Boolean("AdaptiveCompressionEnable");
    GenApi::IBoolean& V3_3Enable = m_features->Boolean("V3_3Enable");
    GenApi::IBoolean& UserOutputValue = m_features->Boolean("UserOutputValue");
    GenApi::IBoolean& LineStatus = m_features->Boolean("LineStatus");
    GenApi::IBoolean& LineInverter = m_features->Boolean("LineInverter");
    GenApi::IBoolean& DeviceRegistersValid = m_features->Boolean("DeviceRegistersValid");
    GenApi::IBoolean& ImageComponentEnable = m_features->Boolean("ImageComponentEnable");
    GenApi::IBoolean& AcquisitionStatus = m_features->Boolean("AcquisitionStatus");
    GenApi::IBoolean& TransferStatus = m_features->Boolean("TransferStatus");
    GenApi::IBoolean& Scan3dInvalidDataFlag = m_features->Boolean("Scan3dInvalidDataFlag");
    GenApi::IBoolean& ChunkScan3dInvalidDataFlag = m_features->Boolean("ChunkScan3dInvalidDataFlag");
    GenApi::IBoolean& GevPAUSEFrameReception = m_features->Boolean("GevPAUSEFrameReception");
    GenApi::IBoolean& GevPAUSEFrameTransmission = m_features->Boolean("GevPAUSEFrameTransmission");
    GenApi::IBoolean& GevGVCPExtendedStatusCodes = m_features->Boolean("GevGVCPExtendedStatusCodes");
    GenApi::IBoolean& GevSCCFGPacketResendDestination = m_features->Boolean("GevSCCFGPacketResendDestination");
    GenApi::IBoolean& GevSCCFGAllInTransmission = m_features->Boolean("GevSCCFGAllInTransmission");
    GenApi::IBoolean& GevSCZoneConfigurationLock = m_features->Boolean("GevSCZoneConfigurationLock");
    // ICommand
    GenApi::ICommand& AcquisitionStop = m_features->Command("AcquisitionStop");
    GenApi::ICommand& AcquisitionStart = m_features->Command("AcquisitionStart");
    GenApi::ICommand& TriggerSoftware = m_features->Command("TriggerSoftware");
    GenApi::ICommand& TimestampReset = m_features->Command("TimestampReset");
    GenApi::ICommand& TimestampLatch = m_features->Command("TimestampLatch");
    GenApi::ICommand& DeviceReset = m_features->Command("DeviceReset");
    GenApi::ICommand& FactoryReset = m_features->Command("FactoryReset");
    GenApi::ICommand& DefectTableFactoryRestore = m_features->Command("DefectTableFactoryRestore");
    GenApi::ICommand& DefectTableSave = m_features->Command("DefectTableSave");
    GenApi::ICommand& DefectTableApply = m_features->Command("DefectTableApply");
    GenApi::ICommand& UserSetSave = m_features->Command("UserSetSave");
    GenApi::ICommand& UserSetLoad = m_features->Command("UserSetLoad");
    GenApi::ICommand& SerialReceiveQueueClear = m_features->Command("SerialReceiveQueueClear");
    GenApi::ICommand& SequencerSetSave = m_features->Command("SequencerSetSave");
    GenApi::ICommand& SequencerSetLoad = m_features->Command("SequencerSetLoad");
    GenApi::ICommand& TransferStart = m_features->Command("TransferStart");
    GenApi::ICommand& TransferStop = m_features->Command("TransferStop");
    GenApi::ICommand& FileOperationExecute = m_features->Command("FileOperationExecute");
    GenApi::ICommand& TestEventGenerate = m_features->Command("TestEventGenerate");
    GenApi::ICommand& TriggerEventTest = m_features->Command("TriggerEventTest");
    GenApi::ICommand& DeviceFeaturePersistenceStart = m_features->Command("DeviceFeaturePersistenceStart");
    GenApi::ICommand& DeviceFeaturePersistenceEnd = m_features->Command("DeviceFeaturePersistenceEnd");
    GenApi::ICommand& DeviceRegistersStreamingStart = m_features->Command("DeviceRegistersStreamingStart");
    GenApi::ICommand& DeviceRegistersStreamingEnd = m_features->Command("DeviceRegistersStreamingEnd");
    GenApi::ICommand& DeviceRegistersCheck = m_features->Command("DeviceRegistersCheck");
    GenApi::ICommand& AcquisitionAbort = m_features->Command("AcquisitionAbort");
    GenApi::ICommand& AcquisitionArm = m_features->Command("AcquisitionArm");
    GenApi::ICommand& CounterReset = m_features->Command("CounterReset");
    GenApi::ICommand& TimerReset = m_features->Command("TimerReset");
    GenApi::ICommand& EncoderReset = m_features->Command("EncoderReset");
    GenApi::ICommand& SoftwareSignalPulse = m_features->Command("SoftwareSignalPulse");
    GenApi::ICommand& TransferAbort = m_features->Command("TransferAbort");
    GenApi::ICommand& TransferPause = m_features->Command("TransferPause");
    GenApi::ICommand& TransferResume = m_features->Command("TransferResume");
    GenApi::ICommand& CxpPoCxpAuto = m_features->Command("CxpPoCxpAuto");
    GenApi::ICommand& CxpPoCxpTurnOff = m_features->Command("CxpPoCxpTurnOff");
    GenApi::ICommand& CxpPoCxpTripReset = m_features->Command("CxpPoCxpTripReset");
    // IString
    GenApi::IString& EventSerialData = m_features->String("EventSerialData");
    GenApi::IString& DeviceUserID = m_features->String("DeviceUserID");
    GenApi::IString& DeviceSerialNumber = m_features->String("DeviceSerialNumber");
    GenApi::IString& DeviceVendorName = m_features->String("DeviceVendorName");
    GenApi::IString& DeviceManufacturerInfo = m_features->String("DeviceManufacturerInfo");
    GenApi::IString& DeviceFirmwareVersion = m_features->String("DeviceFirmwareVersion");
    GenApi::IString& DeviceVersion = m_features->String("DeviceVersion");
    GenApi::IString& SensorDescription = m_features->String("SensorDescription");
    GenApi::IString& DeviceModelName = m_features->String("DeviceModelName");
    GenApi::IString& DeviceID = m_features->String("DeviceID");
    GenApi::IString& GevFirstURL = m_features->String("GevFirstURL");
    GenApi::IString& GevSecondURL = m_features->String("GevSecondURL");
    GenApi::IString& ChunkSerialData = m_features->String("ChunkSerialData");
    GenApi::IString& DeviceFamilyName = m_features->String("DeviceFamilyName");
    GenApi::IString& DeviceManifestPrimaryURL = m_features->String("DeviceManifestPrimaryURL");
    GenApi::IString& DeviceManifestSecondaryURL = m_features->String("DeviceManifestSecondaryURL");
    // IRegister
    GenApi::IRegister& LUTValueAll = m_features->Register("LUTValueAll");
    GenApi::IRegister& FileAccessBuffer = m_features->Register("FileAccessBuffer");
    GenApi::IRegister& ChunkInferenceBoundingBoxResult = m_features->Register("ChunkInferenceBoundingBoxResult");
    // IEnumerationT
    GenApi::IEnumerationT<LUTSelectorEnums>& LUTSelector =
        m_features->Enumeration<LUTSelectorEnums>("LUTSelector", "LUTSelectorEnums");
    GenApi::IEnumerationT<ExposureModeEnums>& ExposureMode =
        m_features->Enumeration<ExposureModeEnums>("ExposureMode", "ExposureModeEnums");
    GenApi::IEnumerationT<AcquisitionModeEnums>& AcquisitionMode =
        m_features->Enumeration<AcquisitionModeEnums>("AcquisitionMode", "AcquisitionModeEnums");
    GenApi::IEnumerationT<TriggerSourceEnums>& TriggerSource =
        m_features->Enumeration<TriggerSourceEnums>("TriggerSource", "TriggerSourceEnums");
    GenApi::IEnumerationT<TriggerActivationEnums>& TriggerActivation =
        m_features->Enumeration<TriggerActivationEnums>("TriggerActivation", "TriggerActivationEnums");
    GenApi::IEnumerationT<SensorShutterModeEnums>& SensorShutterMode =
        m_features->Enumeration<SensorShutterModeEnums>("SensorShutterMode", "SensorShutterModeEnums");
    GenApi::IEnumerationT<TriggerModeEnums>& TriggerMode =
        m_features->Enumeration<TriggerModeEnums>("TriggerMode", "TriggerModeEnums");
    GenApi::IEnumerationT<TriggerOverlapEnums>& TriggerOverlap =
        m_features->Enumeration<TriggerOverlapEnums>("TriggerOverlap", "TriggerOverlapEnums");
    GenApi::IEnumerationT<TriggerSelectorEnums>& TriggerSelector =
        m_features->Enumeration<TriggerSelectorEnums>("TriggerSelector", "TriggerSelectorEnums");
    GenApi::IEnumerationT<ExposureAutoEnums>& ExposureAuto =
        m_features->Enumeration<ExposureAutoEnums>("ExposureAuto", "ExposureAutoEnums");
    GenApi::IEnumerationT<EventSelectorEnums>& EventSelector =
        m_features->Enumeration<EventSelectorEnums>("EventSelector", "EventSelectorEnums");
    GenApi::IEnumerationT<EventNotificationEnums>& EventNotification =
        m_features->Enumeration<EventNotificationEnums>("EventNotification", "EventNotificationEnums");
    GenApi::IEnumerationT<LogicBlockSelectorEnums>& LogicBlockSelector =
        m_features->Enumeration<LogicBlockSelectorEnums>("LogicBlockSelector", "LogicBlockSelectorEnums");
    GenApi::IEnumerationT<LogicBlockLUTInputActivationEnums>& LogicBlockLUTInputActivation =
        m_features->Enumeration<LogicBlockLUTInputActivationEnums>("LogicBlockLUTInputActivation",
                                                                   "LogicBlockLUTInputActivationEnums");
    GenApi::IEnumerationT<LogicBlockLUTInputSelectorEnums>& LogicBlockLUTInputSelector =
        m_features->Enumeration<LogicBlockLUTInputSelectorEnums>("LogicBlockLUTInputSelector",
                                                                 "LogicBlockLUTInputSelectorEnums");
    GenApi::IEnumerationT<LogicBlockLUTInputSourceEnums>& LogicBlockLUTInputSource =
        m_features->Enumeration<LogicBlockLUTInputSourceEnums>("LogicBlockLUTInputSource",
                                                               "LogicBlockLUTInputSourceEnums");
    GenApi::IEnumerationT<LogicBlockLUTSelectorEnums>& LogicBlockLUTSelector =
        m_features->Enumeration<LogicBlockLUTSelectorEnums>("LogicBlockLUTSelector", "LogicBlockLUTSelectorEnums");
    GenApi::IEnumerationT<ColorTransformationSelectorEnums>& ColorTransformationSelector =
        m_features->Enumeration<ColorTransformationSelectorEnums>("ColorTransformationSelector",
                                                                  "ColorTransformationSelectorEnums");
    GenApi::IEnumerationT<RgbTransformLightSourceEnums>& RgbTransformLightSource =
        m_features->Enumeration<RgbTransformLightSourceEnums>("RgbTransformLightSource",
                                                              "RgbTransformLightSourceEnums");
    GenApi::IEnumerationT<ColorTransformationValueSelectorEnums>& ColorTransformationValueSelector =
        m_features->Enumeration<ColorTransformationValueSelectorEnums>("ColorTransformationValueSelector",
                                                                       "ColorTransformationValueSelectorEnums");
    GenApi::IEnumerationT<DeviceRegistersEndiannessEnums>& DeviceRegistersEndianness =
        m_features->Enumeration<DeviceRegistersEndiannessEnums>("DeviceRegistersEndianness",
                                                                "DeviceRegistersEndiannessEnums");
    GenApi::IEnumerationT<DeviceScanTypeEnums>& DeviceScanType =
        m_features->Enumeration<DeviceScanTypeEnums>("DeviceScanType", "DeviceScanTypeEnums");
    GenApi::IEnumerationT<DeviceCharacterSetEnums>& DeviceCharacterSet =
        m_features->Enumeration<DeviceCharacterSetEnums>("DeviceCharacterSet", "DeviceCharacterSetEnums");
    GenApi::IEnumerationT<DeviceTLTypeEnums>& DeviceTLType =
        m_features->Enumeration<DeviceTLTypeEnums>("DeviceTLType", "DeviceTLTypeEnums");
    GenApi::IEnumerationT<DevicePowerSupplySelectorEnums>& DevicePowerSupplySelector =
        m_features->Enumeration<DevicePowerSupplySelectorEnums>("DevicePowerSupplySelector",
                                                                "DevicePowerSupplySelectorEnums");
    GenApi::IEnumerationT<DeviceTemperatureSelectorEnums>& DeviceTemperatureSelector =
        m_features->Enumeration<DeviceTemperatureSelectorEnums>("DeviceTemperatureSelector",
                                                                "DeviceTemperatureSelectorEnums");
    GenApi::IEnumerationT<DeviceIndicatorModeEnums>& DeviceIndicatorMode =
        m_features->Enumeration<DeviceIndicatorModeEnums>("DeviceIndicatorMode", "DeviceIndicatorModeEnums");
    GenApi::IEnumerationT<AutoExposureControlPriorityEnums>& AutoExposureControlPriority =
        m_features->Enumeration<AutoExposureControlPriorityEnums>("AutoExposureControlPriority",
                                                                  "AutoExposureControlPriorityEnums");
    GenApi::IEnumerationT<AutoExposureMeteringModeEnums>& AutoExposureMeteringMode =
        m_features->Enumeration<AutoExposureMeteringModeEnums>("AutoExposureMeteringMode",
                                                               "AutoExposureMeteringModeEnums");
    GenApi::IEnumerationT<BalanceWhiteAutoProfileEnums>& BalanceWhiteAutoProfile =
        m_features->Enumeration<BalanceWhiteAutoProfileEnums>("BalanceWhiteAutoProfile",
                                                              "BalanceWhiteAutoProfileEnums");
    GenApi::IEnumerationT<AutoAlgorithmSelectorEnums>& AutoAlgorithmSelector =
        m_features->Enumeration<AutoAlgorithmSelectorEnums>("AutoAlgorithmSelector", "AutoAlgorithmSelectorEnums");
    GenApi::IEnumerationT<AutoExposureTargetGreyValueAutoEnums>& AutoExposureTargetGreyValueAuto =
        m_features->Enumeration<AutoExposureTargetGreyValueAutoEnums>("AutoExposureTargetGreyValueAuto",
                                                                      "AutoExposureTargetGreyValueAutoEnums");
    GenApi::IEnumerationT<AutoExposureLightingModeEnums>& AutoExposureLightingMode =
        m_features->Enumeration<AutoExposureLightingModeEnums>("AutoExposureLightingMode",
                                                               "AutoExposureLightingModeEnums");
    GenApi::IEnumerationT<GevIEEE1588StatusEnums>& GevIEEE1588Status =
        m_features->Enumeration<GevIEEE1588StatusEnums>("GevIEEE1588Status", "GevIEEE1588StatusEnums");
    GenApi::IEnumerationT<GevIEEE1588ModeEnums>& GevIEEE1588Mode =
        m_features->Enumeration<GevIEEE1588ModeEnums>("GevIEEE1588Mode", "GevIEEE1588ModeEnums");
    GenApi::IEnumerationT<GevIEEE1588ClockAccuracyEnums>& GevIEEE1588ClockAccuracy =
        m_features->Enumeration<GevIEEE1588ClockAccuracyEnums>("GevIEEE1588ClockAccuracy",
                                                               "GevIEEE1588ClockAccuracyEnums");
    GenApi::IEnumerationT<GevCCPEnums>& GevCCP = m_features->Enumeration<GevCCPEnums>("GevCCP", "GevCCPEnums");
    GenApi::IEnumerationT<GevSupportedOptionSelectorEnums>& GevSupportedOptionSelector =
        m_features->Enumeration<GevSupportedOptionSelectorEnums>("GevSupportedOptionSelector",
                                                                 "GevSupportedOptionSelectorEnums");
    GenApi::IEnumerationT<BlackLevelSelectorEnums>& BlackLevelSelector =
        m_features->Enumeration<BlackLevelSelectorEnums>("BlackLevelSelector", "BlackLevelSelectorEnums");
    GenApi::IEnumerationT<BalanceWhiteAutoEnums>& BalanceWhiteAuto =
        m_features->Enumeration<BalanceWhiteAutoEnums>("BalanceWhiteAuto", "BalanceWhiteAutoEnums");
    GenApi::IEnumerationT<GainAutoEnums>& GainAuto =
        m_features->Enumeration<GainAutoEnums>("GainAuto", "GainAutoEnums");
    GenApi::IEnumerationT<BalanceRatioSelectorEnums>& BalanceRatioSelector =
        m_features->Enumeration<BalanceRatioSelectorEnums>("BalanceRatioSelector", "BalanceRatioSelectorEnums");
    GenApi::IEnumerationT<GainSelectorEnums>& GainSelector =
        m_features->Enumeration<GainSelectorEnums>("GainSelector", "GainSelectorEnums");
    GenApi::IEnumerationT<DefectCorrectionModeEnums>& DefectCorrectionMode =
        m_features->Enumeration<DefectCorrectionModeEnums>("DefectCorrectionMode", "DefectCorrectionModeEnums");
    GenApi::IEnumerationT<UserSetSelectorEnums>& UserSetSelector =
        m_features->Enumeration<UserSetSelectorEnums>("UserSetSelector", "UserSetSelectorEnums");
    GenApi::IEnumerationT<UserSetDefaultEnums>& UserSetDefault =
        m_features->Enumeration<UserSetDefaultEnums>("UserSetDefault", "UserSetDefaultEnums");
    GenApi::IEnumerationT<SerialPortBaudRateEnums>& SerialPortBaudRate =
        m_features->Enumeration<SerialPortBaudRateEnums>("SerialPortBaudRate", "SerialPortBaudRateEnums");
    GenApi::IEnumerationT<SerialPortParityEnums>& SerialPortParity =
        m_features->Enumeration<SerialPortParityEnums>("SerialPortParity", "SerialPortParityEnums");
    GenApi::IEnumerationT<SerialPortSelectorEnums>& SerialPortSelector =
        m_features->Enumeration<SerialPortSelectorEnums>("SerialPortSelector", "SerialPortSelectorEnums");
    GenApi::IEnumerationT<SerialPortStopBitsEnums>& SerialPortStopBits =
        m_features->Enumeration<SerialPortStopBitsEnums>("SerialPortStopBits", "SerialPortStopBitsEnums");
    GenApi::IEnumerationT<SerialPortSourceEnums>& SerialPortSource =
        m_features->Enumeration<SerialPortSourceEnums>("SerialPortSource", "SerialPortSourceEnums");
    GenApi::IEnumerationT<SequencerModeEnums>& SequencerMode =
        m_features->Enumeration<SequencerModeEnums>("SequencerMode", "SequencerModeEnums");
    GenApi::IEnumerationT<SequencerConfigurationValidEnums>& SequencerConfigurationValid =
        m_features->Enumeration<SequencerConfigurationValidEnums>("SequencerConfigurationValid",
                                                                  "SequencerConfigurationValidEnums");
    GenApi::IEnumerationT<SequencerSetValidEnums>& SequencerSetValid =
        m_features->Enumeration<SequencerSetValidEnums>("SequencerSetValid", "SequencerSetValidEnums");
    GenApi::IEnumerationT<SequencerTriggerActivationEnums>& SequencerTriggerActivation =
        m_features->Enumeration<SequencerTriggerActivationEnums>("SequencerTriggerActivation",
                                                                 "SequencerTriggerActivationEnums");
    GenApi::IEnumerationT<SequencerConfigurationModeEnums>& SequencerConfigurationMode =
        m_features->Enumeration<SequencerConfigurationModeEnums>("SequencerConfigurationMode",
                                                                 "SequencerConfigurationModeEnums");
    GenApi::IEnumerationT<SequencerTriggerSourceEnums>& SequencerTriggerSource =
        m_features->Enumeration<SequencerTriggerSourceEnums>("SequencerTriggerSource", "SequencerTriggerSourceEnums");
    GenApi::IEnumerationT<TransferQueueModeEnums>& TransferQueueMode =
        m_features->Enumeration<TransferQueueModeEnums>("TransferQueueMode", "TransferQueueModeEnums");
    GenApi::IEnumerationT<TransferOperationModeEnums>& TransferOperationMode =
        m_features->Enumeration<TransferOperationModeEnums>("TransferOperationMode", "TransferOperationModeEnums");
    GenApi::IEnumerationT<TransferControlModeEnums>& TransferControlMode =
        m_features->Enumeration<TransferControlModeEnums>("TransferControlMode", "TransferControlModeEnums");
    GenApi::IEnumerationT<ChunkGainSelectorEnums>& ChunkGainSelector =
        m_features->Enumeration<ChunkGainSelectorEnums>("ChunkGainSelector", "ChunkGainSelectorEnums");
    GenApi::IEnumerationT<ChunkSelectorEnums>& ChunkSelector =
        m_features->Enumeration<ChunkSelectorEnums>("ChunkSelector", "ChunkSelectorEnums");
    GenApi::IEnumerationT<ChunkBlackLevelSelectorEnums>& ChunkBlackLevelSelector =
        m_features->Enumeration<ChunkBlackLevelSelectorEnums>("ChunkBlackLevelSelector",
                                                              "ChunkBlackLevelSelectorEnums");
    GenApi::IEnumerationT<ChunkPixelFormatEnums>& ChunkPixelFormat =
        m_features->Enumeration<ChunkPixelFormatEnums>("ChunkPixelFormat", "ChunkPixelFormatEnums");
    GenApi::IEnumerationT<FileOperationStatusEnums>& FileOperationStatus =
        m_features->Enumeration<FileOperationStatusEnums>("FileOperationStatus", "FileOperationStatusEnums");
    GenApi::IEnumerationT<FileOpenModeEnums>& FileOpenMode =
        m_features->Enumeration<FileOpenModeEnums>("FileOpenMode", "FileOpenModeEnums");
    GenApi::IEnumerationT<FileOperationSelectorEnums>& FileOperationSelector =
        m_features->Enumeration<FileOperationSelectorEnums>("FileOperationSelector", "FileOperationSelectorEnums");
    GenApi::IEnumerationT<FileSelectorEnums>& FileSelector =
        m_features->Enumeration<FileSelectorEnums>("FileSelector", "FileSelectorEnums");
    GenApi::IEnumerationT<BinningSelectorEnums>& BinningSelector =
        m_features->Enumeration<BinningSelectorEnums>("BinningSelector", "BinningSelectorEnums");
    GenApi::IEnumerationT<TestPatternGeneratorSelectorEnums>& TestPatternGeneratorSelector =
        m_features->Enumeration<TestPatternGeneratorSelectorEnums>("TestPatternGeneratorSelector",
                                                                   "TestPatternGeneratorSelectorEnums");
    GenApi::IEnumerationT<CompressionSaturationPriorityEnums>& CompressionSaturationPriority =
        m_features->Enumeration<CompressionSaturationPriorityEnums>("CompressionSaturationPriority",
                                                                    "CompressionSaturationPriorityEnums");
    GenApi::IEnumerationT<TestPatternEnums>& TestPattern =
        m_features->Enumeration<TestPatternEnums>("TestPattern", "TestPatternEnums");
    GenApi::IEnumerationT<PixelColorFilterEnums>& PixelColorFilter =
        m_features->Enumeration<PixelColorFilterEnums>("PixelColorFilter", "PixelColorFilterEnums");
    GenApi::IEnumerationT<AdcBitDepthEnums>& AdcBitDepth =
        m_features->Enumeration<AdcBitDepthEnums>("AdcBitDepth", "AdcBitDepthEnums");
    GenApi::IEnumerationT<DecimationHorizontalModeEnums>& DecimationHorizontalMode =
        m_features->Enumeration<DecimationHorizontalModeEnums>("DecimationHorizontalMode",
                                                               "DecimationHorizontalModeEnums");
    GenApi::IEnumerationT<BinningVerticalModeEnums>& BinningVerticalMode =
        m_features->Enumeration<BinningVerticalModeEnums>("BinningVerticalMode", "BinningVerticalModeEnums");
    GenApi::IEnumerationT<PixelSizeEnums>& PixelSize =
        m_features->Enumeration<PixelSizeEnums>("PixelSize", "PixelSizeEnums");
    GenApi::IEnumerationT<DecimationSelectorEnums>& DecimationSelector =
        m_features->Enumeration<DecimationSelectorEnums>("DecimationSelector", "DecimationSelectorEnums");
    GenApi::IEnumerationT<ImageCompressionModeEnums>& ImageCompressionMode =
        m_features->Enumeration<ImageCompressionModeEnums>("ImageCompressionMode", "ImageCompressionModeEnums");
    GenApi::IEnumerationT<BinningHorizontalModeEnums>& BinningHorizontalMode =
        m_features->Enumeration<BinningHorizontalModeEnums>("BinningHorizontalMode", "BinningHorizontalModeEnums");
    GenApi::IEnumerationT<PixelFormatEnums>& PixelFormat =
        m_features->Enumeration<PixelFormatEnums>("PixelFormat", "PixelFormatEnums");
    GenApi::IEnumerationT<DecimationVerticalModeEnums>& DecimationVerticalMode =
        m_features->Enumeration<DecimationVerticalModeEnums>("DecimationVerticalMode", "DecimationVerticalModeEnums");
    GenApi::IEnumerationT<LineModeEnums>& LineMode =
        m_features->Enumeration<LineModeEnums>("LineMode", "LineModeEnums");
    GenApi::IEnumerationT<LineSourceEnums>& LineSource =
        m_features->Enumeration<LineSourceEnums>("LineSource", "LineSourceEnums");
    GenApi::IEnumerationT<LineInputFilterSelectorEnums>& LineInputFilterSelector =
        m_features->Enumeration<LineInputFilterSelectorEnums>("LineInputFilterSelector",
                                                              "LineInputFilterSelectorEnums");
    GenApi::IEnumerationT<UserOutputSelectorEnums>& UserOutputSelector =
        m_features->Enumeration<UserOutputSelectorEnums>("UserOutputSelector", "UserOutputSelectorEnums");
    GenApi::IEnumerationT<LineFormatEnums>& LineFormat =
        m_features->Enumeration<LineFormatEnums>("LineFormat", "LineFormatEnums");
    GenApi::IEnumerationT<LineSelectorEnums>& LineSelector =
        m_features->Enumeration<LineSelectorEnums>("LineSelector", "LineSelectorEnums");
    GenApi::IEnumerationT<ExposureActiveModeEnums>& ExposureActiveMode =
        m_features->Enumeration<ExposureActiveModeEnums>("ExposureActiveMode", "ExposureActiveModeEnums");
    GenApi::IEnumerationT<CounterTriggerActivationEnums>& CounterTriggerActivation =
        m_features->Enumeration<CounterTriggerActivationEnums>("CounterTriggerActivation",
                                                               "CounterTriggerActivationEnums");
    GenApi::IEnumerationT<CounterSelectorEnums>& CounterSelector =
        m_features->Enumeration<CounterSelectorEnums>("CounterSelector", "CounterSelectorEnums");
    GenApi::IEnumerationT<CounterStatusEnums>& CounterStatus =
        m_features->Enumeration<CounterStatusEnums>("CounterStatus", "CounterStatusEnums");
    GenApi::IEnumerationT<CounterTriggerSourceEnums>& CounterTriggerSource =
        m_features->Enumeration<CounterTriggerSourceEnums>("CounterTriggerSource", "CounterTriggerSourceEnums");
    GenApi::IEnumerationT<CounterResetSourceEnums>& CounterResetSource =
        m_features->Enumeration<CounterResetSourceEnums>("CounterResetSource", "CounterResetSourceEnums");
    GenApi::IEnumerationT<CounterEventSourceEnums>& CounterEventSource =
        m_features->Enumeration<CounterEventSourceEnums>("CounterEventSource", "CounterEventSourceEnums");
    GenApi::IEnumerationT<CounterEventActivationEnums>& CounterEventActivation =
        m_features->Enumeration<CounterEventActivationEnums>("CounterEventActivation", "CounterEventActivationEnums");
    GenApi::IEnumerationT<CounterResetActivationEnums>& CounterResetActivation =
        m_features->Enumeration<CounterResetActivationEnums>("CounterResetActivation", "CounterResetActivationEnums");
    GenApi::IEnumerationT<DeviceTypeEnums>& DeviceType =
        m_features->Enumeration<DeviceTypeEnums>("DeviceType", "DeviceTypeEnums");
    GenApi::IEnumerationT<DeviceConnectionStatusEnums>& DeviceConnectionStatus =
        m_features->Enumeration<DeviceConnectionStatusEnums>("DeviceConnectionStatus", "DeviceConnectionStatusEnums");
    GenApi::IEnumerationT<DeviceLinkThroughputLimitModeEnums>& DeviceLinkThroughputLimitMode =
        m_features->Enumeration<DeviceLinkThroughputLimitModeEnums>("DeviceLinkThroughputLimitMode",
                                                                    "DeviceLinkThroughputLimitModeEnums");
    GenApi::IEnumerationT<DeviceLinkHeartbeatModeEnums>& DeviceLinkHeartbeatMode =
        m_features->Enumeration<DeviceLinkHeartbeatModeEnums>("DeviceLinkHeartbeatMode",
                                                              "DeviceLinkHeartbeatModeEnums");
    GenApi::IEnumerationT<DeviceStreamChannelTypeEnums>& DeviceStreamChannelType =
        m_features->Enumeration<DeviceStreamChannelTypeEnums>("DeviceStreamChannelType",
                                                              "DeviceStreamChannelTypeEnums");
    GenApi::IEnumerationT<DeviceStreamChannelEndiannessEnums>& DeviceStreamChannelEndianness =
        m_features->Enumeration<DeviceStreamChannelEndiannessEnums>("DeviceStreamChannelEndianness",
                                                                    "DeviceStreamChannelEndiannessEnums");
    GenApi::IEnumerationT<DeviceClockSelectorEnums>& DeviceClockSelector =
        m_features->Enumeration<DeviceClockSelectorEnums>("DeviceClockSelector", "DeviceClockSelectorEnums");
    GenApi::IEnumerationT<DeviceSerialPortSelectorEnums>& DeviceSerialPortSelector =
        m_features->Enumeration<DeviceSerialPortSelectorEnums>("DeviceSerialPortSelector",
                                                               "DeviceSerialPortSelectorEnums");
    GenApi::IEnumerationT<DeviceSerialPortBaudRateEnums>& DeviceSerialPortBaudRate =
        m_features->Enumeration<DeviceSerialPortBaudRateEnums>("DeviceSerialPortBaudRate",
                                                               "DeviceSerialPortBaudRateEnums");
    GenApi::IEnumerationT<SensorTapsEnums>& SensorTaps =
        m_features->Enumeration<SensorTapsEnums>("SensorTaps", "SensorTapsEnums");
    GenApi::IEnumerationT<SensorDigitizationTapsEnums>& SensorDigitizationTaps =
        m_features->Enumeration<SensorDigitizationTapsEnums>("SensorDigitizationTaps", "SensorDigitizationTapsEnums");
    GenApi::IEnumerationT<RegionSelectorEnums>& RegionSelector =
        m_features->Enumeration<RegionSelectorEnums>("RegionSelector", "RegionSelectorEnums");
    GenApi::IEnumerationT<RegionModeEnums>& RegionMode =
        m_features->Enumeration<RegionModeEnums>("RegionMode", "RegionModeEnums");
    GenApi::IEnumerationT<RegionDestinationEnums>& RegionDestination =
        m_features->Enumeration<RegionDestinationEnums>("RegionDestination", "RegionDestinationEnums");
    GenApi::IEnumerationT<ImageComponentSelectorEnums>& ImageComponentSelector =
        m_features->Enumeration<ImageComponentSelectorEnums>("ImageComponentSelector", "ImageComponentSelectorEnums");
    GenApi::IEnumerationT<PixelFormatInfoSelectorEnums>& PixelFormatInfoSelector =
        m_features->Enumeration<PixelFormatInfoSelectorEnums>("PixelFormatInfoSelector",
                                                              "PixelFormatInfoSelectorEnums");
    GenApi::IEnumerationT<DeinterlacingEnums>& Deinterlacing =
        m_features->Enumeration<DeinterlacingEnums>("Deinterlacing", "DeinterlacingEnums");
    GenApi::IEnumerationT<ImageCompressionRateOptionEnums>& ImageCompressionRateOption =
        m_features->Enumeration<ImageCompressionRateOptionEnums>("ImageCompressionRateOption",
                                                                 "ImageCompressionRateOptionEnums");
    GenApi::IEnumerationT<ImageCompressionJPEGFormatOptionEnums>& ImageCompressionJPEGFormatOption =
        m_features->Enumeration<ImageCompressionJPEGFormatOptionEnums>("ImageCompressionJPEGFormatOption",
                                                                       "ImageCompressionJPEGFormatOptionEnums");
    GenApi::IEnumerationT<AcquisitionStatusSelectorEnums>& AcquisitionStatusSelector =
        m_features->Enumeration<AcquisitionStatusSelectorEnums>("AcquisitionStatusSelector",
                                                                "AcquisitionStatusSelectorEnums");
    GenApi::IEnumerationT<ExposureTimeModeEnums>& ExposureTimeMode =
        m_features->Enumeration<ExposureTimeModeEnums>("ExposureTimeMode", "ExposureTimeModeEnums");
    GenApi::IEnumerationT<ExposureTimeSelectorEnums>& ExposureTimeSelector =
        m_features->Enumeration<ExposureTimeSelectorEnums>("ExposureTimeSelector", "ExposureTimeSelectorEnums");
    GenApi::IEnumerationT<GainAutoBalanceEnums>& GainAutoBalance =
        m_features->Enumeration<GainAutoBalanceEnums>("GainAutoBalance", "GainAutoBalanceEnums");
    GenApi::IEnumerationT<BlackLevelAutoEnums>& BlackLevelAuto =
        m_features->Enumeration<BlackLevelAutoEnums>("BlackLevelAuto", "BlackLevelAutoEnums");
    GenApi::IEnumerationT<BlackLevelAutoBalanceEnums>& BlackLevelAutoBalance =
        m_features->Enumeration<BlackLevelAutoBalanceEnums>("BlackLevelAutoBalance", "BlackLevelAutoBalanceEnums");
    GenApi::IEnumerationT<WhiteClipSelectorEnums>& WhiteClipSelector =
        m_features->Enumeration<WhiteClipSelectorEnums>("WhiteClipSelector", "WhiteClipSelectorEnums");
    GenApi::IEnumerationT<TimerSelectorEnums>& TimerSelector =
        m_features->Enumeration<TimerSelectorEnums>("TimerSelector", "TimerSelectorEnums");
    GenApi::IEnumerationT<TimerStatusEnums>& TimerStatus =
        m_features->Enumeration<TimerStatusEnums>("TimerStatus", "TimerStatusEnums");
    GenApi::IEnumerationT<TimerTriggerSourceEnums>& TimerTriggerSource =
        m_features->Enumeration<TimerTriggerSourceEnums>("TimerTriggerSource", "TimerTriggerSourceEnums");
    GenApi::IEnumerationT<TimerTriggerActivationEnums>& TimerTriggerActivation =
        m_features->Enumeration<TimerTriggerActivationEnums>("TimerTriggerActivation", "TimerTriggerActivationEnums");
    GenApi::IEnumerationT<EncoderSelectorEnums>& EncoderSelector =
        m_features->Enumeration<EncoderSelectorEnums>("EncoderSelector", "EncoderSelectorEnums");
    GenApi::IEnumerationT<EncoderSourceAEnums>& EncoderSourceA =
        m_features->Enumeration<EncoderSourceAEnums>("EncoderSourceA", "EncoderSourceAEnums");
    GenApi::IEnumerationT<EncoderSourceBEnums>& EncoderSourceB =
        m_features->Enumeration<EncoderSourceBEnums>("EncoderSourceB", "EncoderSourceBEnums");
    GenApi::IEnumerationT<EncoderModeEnums>& EncoderMode =
        m_features->Enumeration<EncoderModeEnums>("EncoderMode", "EncoderModeEnums");
    GenApi::IEnumerationT<EncoderOutputModeEnums>& EncoderOutputMode =
        m_features->Enumeration<EncoderOutputModeEnums>("EncoderOutputMode", "EncoderOutputModeEnums");
    GenApi::IEnumerationT<EncoderStatusEnums>& EncoderStatus =
        m_features->Enumeration<EncoderStatusEnums>("EncoderStatus", "EncoderStatusEnums");
    GenApi::IEnumerationT<EncoderResetSourceEnums>& EncoderResetSource =
        m_features->Enumeration<EncoderResetSourceEnums>("EncoderResetSource", "EncoderResetSourceEnums");
    GenApi::IEnumerationT<EncoderResetActivationEnums>& EncoderResetActivation =
        m_features->Enumeration<EncoderResetActivationEnums>("EncoderResetActivation", "EncoderResetActivationEnums");
    GenApi::IEnumerationT<SoftwareSignalSelectorEnums>& SoftwareSignalSelector =
        m_features->Enumeration<SoftwareSignalSelectorEnums>("SoftwareSignalSelector", "SoftwareSignalSelectorEnums");
    GenApi::IEnumerationT<ActionUnconditionalModeEnums>& ActionUnconditionalMode =
        m_features->Enumeration<ActionUnconditionalModeEnums>("ActionUnconditionalMode",
                                                              "ActionUnconditionalModeEnums");
    GenApi::IEnumerationT<SourceSelectorEnums>& SourceSelector =
        m_features->Enumeration<SourceSelectorEnums>("SourceSelector", "SourceSelectorEnums");
    GenApi::IEnumerationT<TransferSelectorEnums>& TransferSelector =
        m_features->Enumeration<TransferSelectorEnums>("TransferSelector", "TransferSelectorEnums");
    GenApi::IEnumerationT<TransferTriggerSelectorEnums>& TransferTriggerSelector =
        m_features->Enumeration<TransferTriggerSelectorEnums>("TransferTriggerSelector",
                                                              "TransferTriggerSelectorEnums");
    GenApi::IEnumerationT<TransferTriggerModeEnums>& TransferTriggerMode =
        m_features->Enumeration<TransferTriggerModeEnums>("TransferTriggerMode", "TransferTriggerModeEnums");
    GenApi::IEnumerationT<TransferTriggerSourceEnums>& TransferTriggerSource =
        m_features->Enumeration<TransferTriggerSourceEnums>("TransferTriggerSource", "TransferTriggerSourceEnums");
    GenApi::IEnumerationT<TransferTriggerActivationEnums>& TransferTriggerActivation =
        m_features->Enumeration<TransferTriggerActivationEnums>("TransferTriggerActivation",
                                                                "TransferTriggerActivationEnums");
    GenApi::IEnumerationT<TransferStatusSelectorEnums>& TransferStatusSelector =
        m_features->Enumeration<TransferStatusSelectorEnums>("TransferStatusSelector", "TransferStatusSelectorEnums");
    GenApi::IEnumerationT<TransferComponentSelectorEnums>& TransferComponentSelector =
        m_features->Enumeration<TransferComponentSelectorEnums>("TransferComponentSelector",
                                                                "TransferComponentSelectorEnums");
    GenApi::IEnumerationT<Scan3dDistanceUnitEnums>& Scan3dDistanceUnit =
        m_features->Enumeration<Scan3dDistanceUnitEnums>("Scan3dDistanceUnit", "Scan3dDistanceUnitEnums");
    GenApi::IEnumerationT<Scan3dCoordinateSystemEnums>& Scan3dCoordinateSystem =
        m_features->Enumeration<Scan3dCoordinateSystemEnums>("Scan3dCoordinateSystem", "Scan3dCoordinateSystemEnums");
    GenApi::IEnumerationT<Scan3dOutputModeEnums>& Scan3dOutputMode =
        m_features->Enumeration<Scan3dOutputModeEnums>("Scan3dOutputMode", "Scan3dOutputModeEnums");
    GenApi::IEnumerationT<Scan3dCoordinateSystemReferenceEnums>& Scan3dCoordinateSystemReference =
        m_features->Enumeration<Scan3dCoordinateSystemReferenceEnums>("Scan3dCoordinateSystemReference",
                                                                      "Scan3dCoordinateSystemReferenceEnums");
    GenApi::IEnumerationT<Scan3dCoordinateSelectorEnums>& Scan3dCoordinateSelector =
        m_features->Enumeration<Scan3dCoordinateSelectorEnums>("Scan3dCoordinateSelector",
                                                               "Scan3dCoordinateSelectorEnums");
    GenApi::IEnumerationT<Scan3dCoordinateTransformSelectorEnums>& Scan3dCoordinateTransformSelector =
        m_features->Enumeration<Scan3dCoordinateTransformSelectorEnums>("Scan3dCoordinateTransformSelector",
                                                                        "Scan3dCoordinateTransformSelectorEnums");
    GenApi::IEnumerationT<Scan3dCoordinateReferenceSelectorEnums>& Scan3dCoordinateReferenceSelector =
        m_features->Enumeration<Scan3dCoordinateReferenceSelectorEnums>("Scan3dCoordinateReferenceSelector",
                                                                        "Scan3dCoordinateReferenceSelectorEnums");
    GenApi::IEnumerationT<ChunkImageComponentEnums>& ChunkImageComponent =
        m_features->Enumeration<ChunkImageComponentEnums>("ChunkImageComponent", "ChunkImageComponentEnums");
    GenApi::IEnumerationT<ChunkCounterSelectorEnums>& ChunkCounterSelector =
        m_features->Enumeration<ChunkCounterSelectorEnums>("ChunkCounterSelector", "ChunkCounterSelectorEnums");
    GenApi::IEnumerationT<ChunkTimerSelectorEnums>& ChunkTimerSelector =
        m_features->Enumeration<ChunkTimerSelectorEnums>("ChunkTimerSelector", "ChunkTimerSelectorEnums");
    GenApi::IEnumerationT<ChunkEncoderSelectorEnums>& ChunkEncoderSelector =
        m_features->Enumeration<ChunkEncoderSelectorEnums>("ChunkEncoderSelector", "ChunkEncoderSelectorEnums");
    GenApi::IEnumerationT<ChunkEncoderStatusEnums>& ChunkEncoderStatus =
        m_features->Enumeration<ChunkEncoderStatusEnums>("ChunkEncoderStatus", "ChunkEncoderStatusEnums");
    GenApi::IEnumerationT<ChunkExposureTimeSelectorEnums>& ChunkExposureTimeSelector =
        m_features->Enumeration<ChunkExposureTimeSelectorEnums>("ChunkExposureTimeSelector",
                                                                "ChunkExposureTimeSelectorEnums");
    GenApi::IEnumerationT<ChunkSourceIDEnums>& ChunkSourceID =
        m_features->Enumeration<ChunkSourceIDEnums>("ChunkSourceID", "ChunkSourceIDEnums");
    GenApi::IEnumerationT<ChunkRegionIDEnums>& ChunkRegionID =
        m_features->Enumeration<ChunkRegionIDEnums>("ChunkRegionID", "ChunkRegionIDEnums");
    GenApi::IEnumerationT<ChunkTransferStreamIDEnums>& ChunkTransferStreamID =
        m_features->Enumeration<ChunkTransferStreamIDEnums>("ChunkTransferStreamID", "ChunkTransferStreamIDEnums");
    GenApi::IEnumerationT<ChunkScan3dDistanceUnitEnums>& ChunkScan3dDistanceUnit =
        m_features->Enumeration<ChunkScan3dDistanceUnitEnums>("ChunkScan3dDistanceUnit",
                                                              "ChunkScan3dDistanceUnitEnums");
    GenApi::IEnumerationT<ChunkScan3dOutputModeEnums>& ChunkScan3dOutputMode =
        m_features->Enumeration<ChunkScan3dOutputModeEnums>("ChunkScan3dOutputMode", "ChunkScan3dOutputModeEnums");
    GenApi::IEnumerationT<ChunkScan3dCoordinateSystemEnums>& ChunkScan3dCoordinateSystem =
        m_features->Enumeration<ChunkScan3dCoordinateSystemEnums>("ChunkScan3dCoordinateSystem",
                                                                  "ChunkScan3dCoordinateSystemEnums");
    GenApi::IEnumerationT<ChunkScan3dCoordinateSystemReferenceEnums>& ChunkScan3dCoordinateSystemReference =
        m_features->Enumeration<ChunkScan3dCoordinateSystemReferenceEnums>("ChunkScan3dCoordinateSystemReference",
                                                                           "ChunkScan3dCoordinateSystemReferenceEnums");
    GenApi::IEnumerationT<ChunkScan3dCoordinateSelectorEnums>& ChunkScan3dCoordinateSelector =
        m_features->Enumeration<ChunkScan3dCoordinateSelectorEnums>("ChunkScan3dCoordinateSelector",
                                                                    "ChunkScan3dCoordinateSelectorEnums");
    GenApi::IEnumerationT<ChunkScan3dCoordinateTransformSelectorEnums>& ChunkScan3dCoordinateTransformSelector =
        m_features->Enumeration<ChunkScan3dCoordinateTransformSelectorEnums>(
            "ChunkScan3dCoordinateTransformSelector", "ChunkScan3dCoordinateTransformSelectorEnums");
    GenApi::IEnumerationT<ChunkScan3dCoordinateReferenceSelectorEnums>& ChunkScan3dCoordinateReferenceSelector =
        m_features->Enumeration<ChunkScan3dCoordinateReferenceSelectorEnums>(
            "ChunkScan3dCoordinateReferenceSelector", "ChunkScan3dCoordinateReferenceSelectorEnums");
    GenApi::IEnumerationT<DeviceTapGeometryEnums>& DeviceTapGeometry =
        m_features->Enumeration<DeviceTapGeometryEnums>("DeviceTapGeometry", "DeviceTapGeometryEnums");
    GenApi::IEnumerationT<GevPhysicalLinkConfigurationEnums>& GevPhysicalLinkConfiguration =
        m_features->Enumeration<GevPhysicalLinkConfigurationEnums>("GevPhysicalLinkConfiguration",
                                                                   "GevPhysicalLinkConfigurationEnums");
    GenApi::IEnumerationT<GevCurrentPhysicalLinkConfigurationEnums>& GevCurrentPhysicalLinkConfiguration =
        m_features->Enumeration<GevCurrentPhysicalLinkConfigurationEnums>("GevCurrentPhysicalLinkConfiguration",
                                                                          "GevCurrentPhysicalLinkConfigurationEnums");
    GenApi::IEnumerationT<GevIPConfigurationStatusEnums>& GevIPConfigurationStatus =
        m_features->Enumeration<GevIPConfigurationStatusEnums>("GevIPConfigurationStatus",
                                                               "GevIPConfigurationStatusEnums");
    GenApi::IEnumerationT<GevGVCPExtendedStatusCodesSelectorEnums>& GevGVCPExtendedStatusCodesSelector =
        m_features->Enumeration<GevGVCPExtendedStatusCodesSelectorEnums>("GevGVCPExtendedStatusCodesSelector",
                                                                         "GevGVCPExtendedStatusCodesSelectorEnums");
    GenApi::IEnumerationT<GevGVSPExtendedIDModeEnums>& GevGVSPExtendedIDMode =
        m_features->Enumeration<GevGVSPExtendedIDModeEnums>("GevGVSPExtendedIDMode", "GevGVSPExtendedIDModeEnums");
    GenApi::IEnumerationT<ClConfigurationEnums>& ClConfiguration =
        m_features->Enumeration<ClConfigurationEnums>("ClConfiguration", "ClConfigurationEnums");
    GenApi::IEnumerationT<ClTimeSlotsCountEnums>& ClTimeSlotsCount =
        m_features->Enumeration<ClTimeSlotsCountEnums>("ClTimeSlotsCount", "ClTimeSlotsCountEnums");
    GenApi::IEnumerationT<CxpLinkConfigurationStatusEnums>& CxpLinkConfigurationStatus =
        m_features->Enumeration<CxpLinkConfigurationStatusEnums>("CxpLinkConfigurationStatus",
                                                                 "CxpLinkConfigurationStatusEnums");
    GenApi::IEnumerationT<CxpLinkConfigurationPreferredEnums>& CxpLinkConfigurationPreferred =
        m_features->Enumeration<CxpLinkConfigurationPreferredEnums>("CxpLinkConfigurationPreferred",
                                                                    "CxpLinkConfigurationPreferredEnums");
    GenApi::IEnumerationT<CxpLinkConfigurationEnums>& CxpLinkConfiguration =
        m_features->Enumeration<CxpLinkConfigurationEnums>("CxpLinkConfiguration", "CxpLinkConfigurationEnums");
    GenApi::IEnumerationT<CxpConnectionTestModeEnums>& CxpConnectionTestMode =
        m_features->Enumeration<CxpConnectionTestModeEnums>("CxpConnectionTestMode", "CxpConnectionTestModeEnums");
    GenApi::IEnumerationT<CxpPoCxpStatusEnums>& CxpPoCxpStatus =
        m_features->Enumeration<CxpPoCxpStatusEnums>("CxpPoCxpStatus", "CxpPoCxpStatusEnums");
};

}  // namespace Corvex
