#pragma once

#include "Corvex/GenApi/Containers.h"
#include "Corvex/GenApi/Forward.h"
#include "Corvex/GenApi/Synch.h"
#include "Corvex/GenICam/GCString.h"

#include <cstdint>

namespace Corvex::GenApi
{

// The nodes of one device (or interface, stream, system), found by name.
struct INodeMap
{
    virtual ~INodeMap() = default;
    // Every node, in description order.
    virtual void GetNodes(NodeList_t& Nodes) const = 0;
    // Null when there is no node of that name ("Std::"/"Cust::" prefixes accepted).
    virtual INode* GetNode(const GenICam::gcstring& Name) const = 0;
    // Drops every cached value.
    virtual void InvalidateNodes() const = 0;
    // Connects pPort to the port node "Device" (else the first port node
    // that is not a chunk port); false when there is none.
    virtual bool Connect(IPort* pPort) const = 0;
    // Connects pPort to the port node of that name; false when there is none.
    virtual bool Connect(IPort* pPort, const GenICam::gcstring& PortName) const = 0;
    virtual GenICam::gcstring GetDeviceName() = 0;
    // Tells the map that ElapsedTime milliseconds have passed: nodes whose
    // polling time has run out are invalidated and their callbacks fire.
    virtual void Poll(int64_t ElapsedTime) = 0;
    // The lock every operation on the map and its nodes takes; hold it to make
    // several operations one atomic step.
    virtual CLock& GetLock() const = 0;
    virtual uint64_t GetNumNodes() const = 0;
};

}  // namespace Corvex::GenApi
