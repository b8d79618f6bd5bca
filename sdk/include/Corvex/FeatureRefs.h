#pragma once

/*
 * Named feature members (Camera::Width, TransportLayerDevice::DeviceType, ...)
 * are references to reference objects owned by the containing object. Each
 * reference object stands for the node of its name in a node map once bound
 * (Camera::Init, or the transport-layer object's constructor).
 *
 * "No node": while a reference object is not bound (before Init, after
 * DeInit, or when the description has no node of that name) its
 * GetAccessMode() answers NI, every other operation throws GENICAM_ERR_ACCESS
 * ("Feature not present"), and GetFeatureNode(member) returns null. A binding
 * that exposes members reads them through GetFeatureNode, so missing
 * features appear as "none".
 */

#include "Corvex/GenApi/EnumerationTRef.h"
#include "Corvex/GenApi/IBoolean.h"
#include "Corvex/GenApi/ICommand.h"
#include "Corvex/GenApi/IFloat.h"
#include "Corvex/GenApi/IInteger.h"
#include "Corvex/GenApi/INodeMap.h"
#include "Corvex/GenApi/IRegister.h"
#include "Corvex/GenApi/IString.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Corvex
{
namespace internal
{

// Implemented by every reference object behind a feature member.
struct IFeatureRef
{
    virtual ~IFeatureRef() = default;
    virtual bool IsBound() const = 0;
    // Binds to node (null unbinds); a node of another kind leaves it unbound.
    virtual void Bind(GenApi::INode* node) = 0;
};

// Entry names of a feature enumeration type, in member order ("Continuous",
// "SingleFrame", ... for "AcquisitionModeEnums"); empty for an unknown type.
const std::vector<std::string>& EnumEntryNames(const std::string& enumTypeName);

template <class E>
class EnumerationRef final : public GenApi::CEnumerationTRef<E>, public IFeatureRef
{
public:
    explicit EnumerationRef(const char* enumTypeName) : m_names(EnumEntryNames(enumTypeName)) {}
    bool IsBound() const override { return m_bound; }
    void Bind(GenApi::INode* node) override
    {
        auto* enumeration = dynamic_cast<GenApi::IEnumeration*>(node);
        this->SetReference(enumeration);
        m_bound = enumeration != nullptr;
        if (!m_bound)
            return;
        this->SetNumEnums(static_cast<int>(m_names.size()));
        for (size_t i = 0; i < m_names.size(); ++i)
            this->SetEnumReference(static_cast<int>(i), GenICam::gcstring(m_names[i].c_str()));
    }

private:
    const std::vector<std::string>& m_names;
    bool m_bound = false;
};

// The reference objects of one object's feature members, by name.
class FeatureRefs
{
public:
    FeatureRefs();
    ~FeatureRefs();
    FeatureRefs(const FeatureRefs&) = delete;
    FeatureRefs& operator=(const FeatureRefs&) = delete;

    GenApi::IInteger& Integer(const char* name);
    GenApi::IFloat& Float(const char* name);
    GenApi::IBoolean& Boolean(const char* name);
    GenApi::ICommand& Command(const char* name);
    GenApi::IString& String(const char* name);
    GenApi::IRegister& Register(const char* name);
    template <class E>
    GenApi::IEnumerationT<E>& Enumeration(const char* name, const char* enumTypeName)
    {
        auto ref = std::make_unique<EnumerationRef<E>>(enumTypeName);
        auto& result = *ref;
        Add(name, std::move(ref));
        return result;
    }

    // Binds every member to the node of its name in map (null: unbinds all).
    void Bind(const GenApi::INodeMap* map);

private:
    void Add(const char* name, std::unique_ptr<IFeatureRef> ref);
    struct Entry
    {
        std::string name;
        std::unique_ptr<IFeatureRef> ref;
    };
    std::vector<Entry> m_entries;
    std::mutex m_bindMutex;
    const GenApi::INodeMap* m_boundTo = nullptr;  // what the members stand for now
};

}  // namespace internal

// The object a feature member stands for, or null when it stands for no node.
template <class I>
I* GetFeatureNode(I& member)
{
    const auto* ref = dynamic_cast<const internal::IFeatureRef*>(&member);
    return ref == nullptr || ref->IsBound() ? &member : nullptr;
}

}  // namespace Corvex
