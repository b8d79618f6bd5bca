#pragma once

#include "Corvex/GenApi/IDeviceInfo.h"
#include "Corvex/GenApi/INodeMapDyn.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Corvex::GenApi
{

/*
 * The library's node map: loaded from a GenICam XML device description,
 * connected to a device through an IPort, and then used through its nodes.
 *
 * Every operation on the map and on its nodes holds the map's lock (see
 * GetLock), so one map may be used from several threads. Node callbacks run
 * on the thread that caused the change.
 */
class NodeMap : public virtual IDeviceInfo, public virtual INodeMap, public virtual INodeMapDyn
{
public:
    NodeMap();
    explicit NodeMap(GenICam::gcstring DeviceName);
    NodeMap(const NodeMap&) = delete;
    NodeMap& operator=(const NodeMap&) = delete;
    ~NodeMap() override;

    // The INodeMap this object implements (itself).
    INodeMap* _Ptr;

    // Releases every node and port connection; the map stays usable.
    void Destroy();
    // An opaque identity of the map's content.
    void* GetNodeMapHandle() const;
    // Descriptions are not cached by the library, so there is never anything
    // to clear; always true.
    static bool ClearXMLCache();

    // INodeMap
    void GetNodes(NodeList_t& Nodes) const override;
    INode* GetNode(const GenICam::gcstring& key) const override;
    void InvalidateNodes() const override;
    bool Connect(IPort* pPort) const override;
    bool Connect(IPort* pPort, const GenICam::gcstring& PortName) const override;
    GenICam::gcstring GetDeviceName() override;
    void Poll(int64_t ElapsedTime) override;
    CLock& GetLock() const override;
    uint64_t GetNumNodes() const override;

    // INodeMapDyn
    void ClearAllNodes() override;
    void LoadXMLFromFile(const GenICam::gcstring& FileName) override;
    void LoadXMLFromFileInject(const GenICam::gcstring& TargetFileName,
                               const GenICam::gcstring& InjectFileName) override;
    void LoadXMLFromString(const GenICam::gcstring& XMLData) override;
    void LoadXMLFromStringInject(const GenICam::gcstring& TargetXMLData,
                                 const GenICam::gcstring& InjectXMLData) override;
    void PreprocessXMLFromFile(const GenICam::gcstring& XMLFileName, const GenICam::gcstring& StyleSheetFileName,
                               const GenICam::gcstring& OutputFileName,
                               const uint32_t XMLValidation = xvDefault) override;
    void MergeXMLFiles(const GenICam::gcstring& TargetFileName, const GenICam::gcstring& InjectedFileName,
                       const GenICam::gcstring& OutputFileName) override;
    void ExtractIndependentSubtree(const GenICam::gcstring& XMLData, const GenICam::gcstring& InjectXMLData,
                                   const GenICam::gcstring& SubTreeRootNodeName,
                                   GenICam::gcstring& ExtractedSubtree) override;
    void GetSupportedSchemaVersions(GenICam::gcstring_vector& SchemaVersions) const override;
    void LoadXMLFromZIPFile(const GenICam::gcstring& ZipFileName) override;
    void LoadXMLFromZIPData(const void* zipData, size_t zipSize) override;
    void PreprocessXMLFromZIPFile(const GenICam::gcstring& ZipFileName, const GenICam::gcstring& StyleSheetFileName,
                                  const GenICam::gcstring& OutputFileName,
                                  const uint32_t XMLValidation = xvDefault) override;

    // IDeviceInfo
    GenICam::gcstring GetModelName() override;
    GenICam::gcstring GetVendorName() override;
    GenICam::gcstring GetToolTip() override;
    GenICam::gcstring GetStandardNameSpace() override;
    void GetGenApiVersion(GenICam::Version_t& Version, uint16_t& Build) override;
    void GetSchemaVersion(GenICam::Version_t& Version) override;
    void GetDeviceVersion(GenICam::Version_t& Version) override;
    GenICam::gcstring GetProductGuid() override;
    GenICam::gcstring GetVersionGuid() override;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Corvex::GenApi
