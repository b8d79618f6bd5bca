/*
 * Each of the four transport-layer classes, for system, interface, device and stream, binds its
 * feature set to the node map passed to its constructor, so m_features must already exist when the
 * constructor body runs.
 */
#include "Corvex/TransportLayer.h"

namespace Corvex
{

TransportLayerSystem::TransportLayerSystem(GenApi::INodeMap* nodeMapTLDevice)
{
    m_features->Bind(nodeMapTLDevice);
}

TransportLayerSystem::~TransportLayerSystem() = default;

TransportLayerInterface::TransportLayerInterface(GenApi::INodeMap* nodeMapTLDevice)
{
    m_features->Bind(nodeMapTLDevice);
}

TransportLayerInterface::~TransportLayerInterface() = default;

TransportLayerDevice::TransportLayerDevice(GenApi::INodeMap* nodeMapTLDevice)
{
    m_features->Bind(nodeMapTLDevice);
}

TransportLayerDevice::~TransportLayerDevice() = default;

TransportLayerStream::TransportLayerStream(GenApi::INodeMap* nodeMapTLDevice)
{
    m_features->Bind(nodeMapTLDevice);
}

TransportLayerStream::~TransportLayerStream() = default;

}  // namespace Corvex
