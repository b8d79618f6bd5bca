#pragma once

// From XML device descriptions (plain, zipped, injected, transformed) to the
// nodes of a map. libxml2, libxslt and libzip stay behind this header.

#include "Engine.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Corvex::GenApi::engine
{

// The text of a description and where it came from (for messages).
struct DescriptionText
{
    std::string data;
    std::string source;
};

DescriptionText ReadDescriptionFile(const std::string& path);
// The first .xml member of a zip archive.
DescriptionText ReadZipFile(const std::string& path);
DescriptionText ReadZipData(const void* data, size_t size);

/*
 * Builds the nodes of a description (with an optional second description
 * injected into it) for a map. Strict loading also refuses what the schema
 * does not allow: unknown elements, a foreign name space, missing ports.
 * Nothing of the map is touched: the caller installs the result.
 */
NodeSet BuildNodes(NodeMap::Impl& map, const DescriptionText& target, const DescriptionText* inject, bool strict);

// Fails when a node's value depends on itself.
void CheckForCycles(const NodeSet& nodes);

// The target description with the injected nodes merged in, as XML text.
std::string MergeDescriptions(const DescriptionText& target, const DescriptionText& inject);

// A description with only the named node and what it refers to.
std::string ExtractSubtree(const DescriptionText& target, const DescriptionText* inject, const std::string& rootName);

// Applies an XSLT style sheet; returns the transformed text.
std::string TransformDescription(const DescriptionText& description, const std::string& styleSheetPath);

void WriteTextFile(const std::string& path, const std::string& text);

}  // namespace Corvex::GenApi::engine
