#pragma once

/*
 * The producer of real cameras: GigE Vision and USB3 Vision devices through
 * libaravis, which does discovery, the control and stream protocols (packet
 * reassembly, resends, heartbeat) and USB3 Vision. The SDK keeps its own
 * GenICam engine (fed with each device's description, read through the
 * device's port) and its own acquisition engine (fed with the stream's
 * buffers, without a copy).
 *
 * Interfaces: one GigE Vision interface per IPv4 host network interface that
 * is up ("GEV-<name>", loopback included) and one USB3 Vision interface
 * ("U3V"). Environment:
 *   CORVEX_GEV_INTERFACES  comma-separated host interface names that are
 *                          searched for GigE Vision devices (default: all);
 *                          "none" searches none.
 *   CORVEX_U3V             "0" leaves the USB3 Vision interface out.
 *
 * Discovery is explicit: devices are looked for only when an interface's
 * device list is updated (UpdateCameras, GetCameras(true), DeviceUpdateList).
 * One GigE Vision discovery broadcasts on every host interface and waits
 * 1 second for answers (Aravis's discovery timeout); updates of several
 * interfaces within half a second share one discovery.
 */

#include "transport/Transport.h"

#include <memory>

namespace Corvex::transport::aravis
{

std::shared_ptr<IProducer> CreateProducer();

}  // namespace Corvex::transport::aravis
