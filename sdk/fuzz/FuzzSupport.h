#pragma once

// Shared by the libFuzzer targets: a node map over zeroed memory loaded from a
// small description, and a walk that reads every node the way a client would.

#include "Corvex/Exception.h"
#include "Corvex/GenApi/GenApi.h"
#include "Corvex/GenApi/MemoryPort.h"

#include <memory>
#include <string>

namespace fuzz
{

// Reads every node of map through the interface its kind offers; a node that
// refuses (not available, not readable, bad value) throws the SDK's exception.
inline void ReadAllNodes(Corvex::GenApi::INodeMap& map)
{
    using namespace Corvex::GenApi;
    NodeList_t nodes;
    map.GetNodes(nodes);
    for (INode* node : nodes)
    {
        try
        {
            node->GetName();
            node->GetAccessMode();
            if (auto* integer = dynamic_cast<IInteger*>(node))
            {
                integer->GetMin();
                integer->GetMax();
                integer->GetInc();
                integer->GetValue();
            }
            else if (auto* number = dynamic_cast<IFloat*>(node))
            {
                number->GetMin();
                number->GetMax();
                number->GetValue();
            }
            else if (auto* enumeration = dynamic_cast<IEnumeration*>(node))
            {
                enumeration->GetCurrentEntry();
            }
            else if (auto* value = dynamic_cast<IValue*>(node))
            {
                value->ToString();
            }
        }
        catch (const Corvex::Exception&)
        {
        }
    }
}

}  // namespace fuzz
