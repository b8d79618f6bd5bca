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

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace Corvex
{

class Camera;
class ICameraBase;

/*
 * What a waiting GetNextImage does while no image is ready, for hosts whose
 * waiting thread must stay responsive (an interpreter that handles Ctrl+C):
 * about every `interval` it calls `check` with no lock of the SDK held. An
 * exception thrown by `check` ends the wait and reaches the caller as it is;
 * the stream is left as it was, so no image is taken and none is lost.
 */
struct WaitCheck
{
    std::chrono::milliseconds interval{50};
    std::function<void()> check;
};

// Grab timeouts (milliseconds): wait for ever, or do not wait at all.
inline constexpr uint64_t EVENT_TIMEOUT_INFINITE = 0xFFFFFFFFFFFFFFFFull;
inline constexpr uint64_t EVENT_TIMEOUT_NONE = 0;

namespace internal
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

    // GetNextImage and GetNextImageSync that run whileWaiting.check while they
    // wait; timeouts, results and errors are those of the plain forms.
    ImagePtr GetNextImage(uint64_t grabTimeout, uint64_t streamIndex, const WaitCheck& whileWaiting);
    ImageList GetNextImageSync(uint64_t grabTimeout, const WaitCheck& whileWaiting);

    // For the library: the camera's inside.
    internal::CameraCore& Core() const { return *m_core; }

protected:
    explicit CameraBase(std::shared_ptr<internal::CameraCore> core);

private:
    std::shared_ptr<internal::CameraCore> m_core;
};

/*
 * A camera with its standard and vendor features as named members; each is
 * bound by Init to the node of that name (see FeatureRefs.h for members whose
 * node the camera's description lacks).
 */
class Camera : public CameraBase
{
public:
    explicit Camera(std::shared_ptr<internal::CameraCore> core);
    ~Camera() override;

    void Init() override;

private:
    // Owns the reference objects the members refer to; declared first so it is built first.
    std::unique_ptr<internal::FeatureRefs> m_features = std::make_unique<internal::FeatureRefs>();

public:
#include "Corvex/CameraFeatures.inc"  // generated from the feature table
};

namespace internal
{
// Keeps a camera alive for something that points into it, such as a feature
// member handed out by a language binding, without counting as a reference of
// the program's: IsInUse and System::ReleaseInstance look past such holds.
// Null for an empty pointer.
std::shared_ptr<void> HoldForMembers(const BasePtr<Camera, ICameraBase>& camera);
}  // namespace internal

}  // namespace Corvex
