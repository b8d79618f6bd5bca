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
    std::unique_ptr<internal::FeatureRefs> m_features = std::make_unique<internal::FeatureRefs>();

public:
#include "Corvex/TransportLayerSystemFeatures.inc"  // generated from the feature table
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
    std::unique_ptr<internal::FeatureRefs> m_features = std::make_unique<internal::FeatureRefs>();

public:
#include "Corvex/TransportLayerInterfaceFeatures.inc"  // generated from the feature table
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
    std::unique_ptr<internal::FeatureRefs> m_features = std::make_unique<internal::FeatureRefs>();

public:
#include "Corvex/TransportLayerDeviceFeatures.inc"  // generated from the feature table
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
    std::unique_ptr<internal::FeatureRefs> m_features = std::make_unique<internal::FeatureRefs>();

public:
#include "Corvex/TransportLayerStreamFeatures.inc"  // generated from the feature table
};

}  // namespace Corvex
