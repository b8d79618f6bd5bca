#pragma once

// Transport interfaces (network adapters, USB host controllers, the virtual
// interface of the simulated devices) and lists of them.

#include "Corvex/BasePtr.h"
#include "Corvex/CameraList.h"
#include "Corvex/EventHandler.h"
#include "Corvex/TransportLayer.h"

#include <memory>
#include <vector>

namespace Corvex
{

class IInterface;

class InterfacePtr : public BasePtr<IInterface>
{
public:
    InterfacePtr() noexcept = default;
    // Only 0 is accepted: it gives an empty pointer.
    InterfacePtr(int value);
    InterfacePtr(long value);
    InterfacePtr(std::nullptr_t) noexcept {}
    InterfacePtr(const InterfacePtr&) noexcept = default;
    InterfacePtr(const BasePtr<IInterface>& other) noexcept : BasePtr<IInterface>(other) {}
    InterfacePtr& operator=(const InterfacePtr&) noexcept = default;
    ~InterfacePtr() override = default;
};

class IInterface
{
public:
    virtual ~IInterface() = default;
    virtual CameraList GetCameras(bool updateCameras = true) const = 0;
    // True when the camera list changed.
    virtual bool UpdateCameras() = 0;
    virtual GenApi::INodeMap& GetTLNodeMap() const = 0;
    // Device arrival / removal handlers (InterfaceEventHandler and the two single ones).
    virtual void RegisterEventHandler(EventHandler& evtHandlerToRegister) = 0;
    virtual void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    // Whether a camera of the interface is referenced outside the SDK.
    virtual bool IsInUse() const = 0;
    virtual void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                   unsigned long long actionTime = 0, unsigned int* pResultSize = nullptr,
                                   ActionCommandResult results[] = nullptr) const = 0;
    // False once the interface has been removed.
    virtual bool IsValid() = 0;

    TransportLayerInterface TLInterface;

protected:
    explicit IInterface(GenApi::INodeMap* tlInterface) : TLInterface(tlInterface) {}
};

namespace internal
{
// Keeps an interface alive for something that points into it (its
// TLInterface member, say) without counting as a reference of the program's:
// System::ReleaseInstance looks past such holds. Null for an empty pointer.
std::shared_ptr<void> HoldForMembers(const BasePtr<IInterface>& iface);
}  // namespace internal

class IInterfaceList
{
public:
    virtual ~IInterfaceList() = default;
    virtual InterfacePtr operator[](unsigned int index) = 0;
    virtual unsigned int GetSize() const = 0;
    virtual InterfacePtr GetByIndex(unsigned int index) const = 0;
    virtual void Clear() = 0;
    // Adds the interfaces of list that this list does not hold yet; null is refused.
    virtual void Append(const class InterfaceList* list) = 0;
};

class InterfaceList : public IInterfaceList
{
public:
    InterfaceList();
    InterfaceList(const InterfaceList& other);
    InterfaceList& operator=(const InterfaceList& other);
    ~InterfaceList() override;

    InterfacePtr operator[](unsigned int index) override;
    unsigned int GetSize() const override;
    InterfacePtr GetByIndex(unsigned int index) const override;
    void Clear() override;
    void Append(const InterfaceList* list) override;

    // For the library: adds one interface.
    void Add(const InterfacePtr& iface);

private:
    std::vector<InterfacePtr> m_interfaces;
};

}  // namespace Corvex
