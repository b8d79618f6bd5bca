#pragma once

#include "Corvex/GenApi/INodeMap.h"
#include "Corvex/GenApi/Types.h"
#include "Corvex/GenICam/GCStringVector.h"

#include <cstddef>
#include <cstdint>

namespace Corvex::GenApi
{

/*
 * A node map that is filled from a GenICam XML device description. Loading
 * is all or nothing: a description that fails to load leaves the map as it
 * was, and the exception says where and why.
 */
struct INodeMapDyn : virtual INodeMap
{
    // Removes every node (and every callback registered on them).
    virtual void ClearAllNodes() = 0;
    virtual void LoadXMLFromFile(const GenICam::gcstring& FileName) = 0;
    // Loads a description with the nodes of a second one added to it; an
    // injected node replaces the target's node of the same name.
    virtual void LoadXMLFromFileInject(const GenICam::gcstring& TargetFileName,
                                       const GenICam::gcstring& InjectFileName) = 0;
    virtual void LoadXMLFromString(const GenICam::gcstring& XMLData) = 0;
    virtual void LoadXMLFromStringInject(const GenICam::gcstring& TargetXMLData,
                                         const GenICam::gcstring& InjectXMLData) = 0;
    // Applies an XSLT style sheet to a description and writes the result;
    // XMLValidation (EXMLValidation bits) asks for checks of the result.
    virtual void PreprocessXMLFromFile(const GenICam::gcstring& XMLFileName,
                                       const GenICam::gcstring& StyleSheetFileName,
                                       const GenICam::gcstring& OutputFileName,
                                       const uint32_t XMLValidation = xvDefault) = 0;
    // Writes the target description with the injected nodes merged in.
    virtual void MergeXMLFiles(const GenICam::gcstring& TargetFileName, const GenICam::gcstring& InjectedFileName,
                               const GenICam::gcstring& OutputFileName) = 0;
    // A description holding only the named node and every node it refers to,
    // directly or not.
    virtual void ExtractIndependentSubtree(const GenICam::gcstring& XMLData, const GenICam::gcstring& InjectXMLData,
                                           const GenICam::gcstring& SubTreeRootNodeName,
                                           GenICam::gcstring& ExtractedSubtree) = 0;
    // The schema versions descriptions may be written in ("1.0", "1.1").
    virtual void GetSupportedSchemaVersions(GenICam::gcstring_vector& SchemaVersions) const = 0;
    // Loads the first .xml file of a zip archive.
    virtual void LoadXMLFromZIPFile(const GenICam::gcstring& ZipFileName) = 0;
    virtual void LoadXMLFromZIPData(const void* zipData, size_t zipSize) = 0;
    virtual void PreprocessXMLFromZIPFile(const GenICam::gcstring& ZipFileName,
                                          const GenICam::gcstring& StyleSheetFileName,
                                          const GenICam::gcstring& OutputFileName,
                                          const uint32_t XMLValidation = xvDefault) = 0;
};

}  // namespace Corvex::GenApi
