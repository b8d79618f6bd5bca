#pragma once

#include <string>

namespace aravis_test
{

// Moves the process into a new network namespace that holds only the loopback
// interface, and brings loopback up, so that discovery broadcasts and stream
// packets cannot leave the machine. Call before any thread starts. Returns
// why it could not ("" on success); the caller must then not touch the network.
std::string EnterPrivateNetwork();

}  // namespace aravis_test
