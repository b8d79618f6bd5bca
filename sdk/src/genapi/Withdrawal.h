#pragma once

// Taking a node map out of use without freeing it.

#include "Corvex/Exception.h"
#include "Corvex/GenApi/NodeMap.h"

#include <string>

namespace Corvex::GenApi::engine
{

/*
 * While a map is withdrawn every operation on it and on its nodes fails with
 * code and message instead of running, and its nodes stay allocated: a
 * camera's map between DeInit and the next Init, whose nodes its user may
 * still hold. Withdraw waits for operations in progress on other threads.
 */
void Withdraw(NodeMap& map, Error code, const std::string& message);
// Puts the map back into use; values are read afresh from the device, and
// no node callback fires.
void Restore(NodeMap& map);

}  // namespace Corvex::GenApi::engine
