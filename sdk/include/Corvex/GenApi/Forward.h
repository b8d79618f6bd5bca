#pragma once

// Forward declarations of the node interfaces, for headers that only pass
// pointers to them.

namespace Corvex::GenApi
{
struct INode;
struct IValue;
}  // namespace Corvex::GenApi
