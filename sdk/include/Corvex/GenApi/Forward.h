#pragma once

// Forward declarations of the feature-node interfaces and classes, for
// headers that only pass pointers to them.

namespace Corvex::GenApi
{
struct IBase;
struct IReference;
struct IEnumReference;
struct ISelector;
struct INode;
struct IValue;
struct IInteger;
struct IFloat;
struct IString;
struct IBoolean;
struct ICommand;
struct IEnumeration;
struct IEnumEntry;
struct IRegister;
struct ICategory;
struct IPort;
struct IDeviceInfo;
struct IDestroy;
struct ISelectorDigit;
struct INodeMap;
struct INodeMapDyn;
struct IPersistScript;
class CNodeCallback;
class CLock;
}  // namespace Corvex::GenApi
