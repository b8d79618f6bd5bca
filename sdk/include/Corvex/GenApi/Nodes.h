#pragma once

/*
 * The concrete node classes behind the node interfaces, one per kind of
 * value. A node map creates them; their objects live as long as the map.
 *
 * Each node holds a handle to its implementation record (Node::NodeImpl),
 * where its state and behaviour live; nodes that share a handle are the same
 * feature. The value classes inherit their interface and ValueNode
 * virtually, so that the register kinds (IntRegNode = IntegerNode +
 * RegisterNode, ...) hold one Node and one IValue.
 */

#include "Corvex/GenApi/IBoolean.h"
#include "Corvex/GenApi/ICategory.h"
#include "Corvex/GenApi/ICommand.h"
#include "Corvex/GenApi/IEnumeration.h"
#include "Corvex/GenApi/IFloat.h"
#include "Corvex/GenApi/IInteger.h"
#include "Corvex/GenApi/INodeMap.h"
#include "Corvex/GenApi/IRegister.h"
#include "Corvex/GenApi/IString.h"

#include <cstdint>
#include <memory>

namespace Corvex::GenApi
{

class Node : public virtual INode
{
public:
    struct NodeImpl;

    explicit Node(std::shared_ptr<NodeImpl> handle);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() override;

    // Makes this object another view of pBase (when pBase is a Node).
    void SetReference(INode* pBase) override;
    void SetReference(ISelector* pBase);
    // Sets the map GetNodeMap reports (the map that owns the node by default).
    void SetNodeMap(INodeMap* pNodeMap);
    // The implementation handle; usable only while the node's map exists.
    std::shared_ptr<NodeImpl> GetNodeHandle() const;
    // Makes this object a view of the node the handle belongs to.
    void SetNodeHandle(std::shared_ptr<NodeImpl> pNodeHandle);

    // IBase, ISelector
    EAccessMode GetAccessMode() const override;
    bool IsSelector() const override;
    void GetSelectedFeatures(FeatureList_t& Features) const override;
    void GetSelectingFeatures(FeatureList_t& Features) const override;

    // INode
    GenICam::gcstring GetName(bool FullQualified = false) const override;
    ENameSpace GetNameSpace() const override;
    EVisibility GetVisibility() const override;
    void InvalidateNode() override;
    bool IsCachable() const override;
    EYesNo IsAccessModeCacheable() const override;
    ECachingMode GetCachingMode() const override;
    int64_t GetPollingTime() const override;
    GenICam::gcstring GetToolTip() const override;
    GenICam::gcstring GetDescription() const override;
    GenICam::gcstring GetDisplayName() const override;
    GenICam::gcstring GetDeviceName() const override;
    void GetChildren(NodeList_t& Children, ELinkType LinkType = ctReadingChildren) const override;
    void GetParents(NodeList_t& Parents) const override;
    CallbackHandleType RegisterCallback(CNodeCallback* pCallback) override;
    bool DeregisterCallback(CallbackHandleType hCallback) override;
    INodeMap* GetNodeMap() const override;
    GenICam::gcstring GetEventID() const override;
    bool IsStreamable() const override;
    void GetPropertyNames(GenICam::gcstring_vector& PropertyNames) const override;
    bool GetProperty(const GenICam::gcstring& PropertyName, GenICam::gcstring& ValueStr,
                     GenICam::gcstring& AttributeStr) override;
    void ImposeAccessMode(EAccessMode ImposedAccessMode) override;
    void ImposeVisibility(EVisibility ImposedVisibility) override;
    INode* GetAlias() const override;
    INode* GetCastAlias() const override;
    GenICam::gcstring GetDocuURL() const override;
    bool IsDeprecated() const override;
    EInterfaceType GetPrincipalInterfaceType() const override;
    bool IsFeature() const override;

protected:
    NodeImpl& Impl() const { return *m_impl; }

private:
    std::shared_ptr<NodeImpl> m_impl;
};

class ValueNode : public virtual Node, public virtual IValue
{
public:
    explicit ValueNode(std::shared_ptr<NodeImpl> handle);

    INode* GetNode() override;
    GenICam::gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
    void FromString(const GenICam::gcstring& ValueStr, bool Verify = true) override;
    bool IsValueCacheValid() const override;
};

class IntegerNode : public virtual IInteger, public virtual ValueNode
{
public:
    explicit IntegerNode(std::shared_ptr<NodeImpl> handle);

    void SetValue(int64_t Value, bool Verify = true) override;
    IInteger& operator=(int64_t Value) override;
    int64_t GetValue(bool Verify = false, bool IgnoreCache = false) override;
    int64_t operator()() override;
    int64_t operator*() override;
    int64_t GetMin() override;
    int64_t GetMax() override;
    EIncMode GetIncMode() override;
    int64_t GetInc() override;
    int64_autovector_t GetListOfValidValues(bool bounded = true) override;
    ERepresentation GetRepresentation() override;
    GenICam::gcstring GetUnit() override;
    void ImposeMin(int64_t Value) override;
    void ImposeMax(int64_t Value) override;
    // The float twin of this integer (its cast alias), or null.
    IFloat* GetFloatAlias();
};

class FloatNode : public virtual IFloat, public virtual ValueNode
{
public:
    explicit FloatNode(std::shared_ptr<NodeImpl> handle);

    void SetValue(double Value, bool Verify = true) override;
    IFloat& operator=(double Value) override;
    double GetValue(bool Verify = false, bool IgnoreCache = false) override;
    double operator()() override;
    double operator*() override;
    double GetMin() override;
    double GetMax() override;
    bool HasInc() override;
    EIncMode GetIncMode() override;
    double GetInc() override;
    double_autovector_t GetListOfValidValues(bool bounded = true) override;
    ERepresentation GetRepresentation() override;
    GenICam::gcstring GetUnit() const override;
    EDisplayNotation GetDisplayNotation() const override;
    int64_t GetDisplayPrecision() const override;
    void ImposeMin(double Value) override;
    void ImposeMax(double Value) override;
    // The integer twin of this float (its cast alias), or null.
    IInteger* GetIntAlias();
    // The enumeration twin of this float (its cast alias), or null.
    IEnumeration* GetEnumAlias();
};

class BooleanNode : public virtual IBoolean, public virtual ValueNode
{
public:
    explicit BooleanNode(std::shared_ptr<NodeImpl> handle);

    void SetValue(bool Value, bool Verify = true) override;
    IBoolean& operator=(bool Value) override;
    bool GetValue(bool Verify = false, bool IgnoreCache = false) const override;
    bool operator()() const override;
};

class StringNode : public virtual IString, public virtual ValueNode
{
public:
    explicit StringNode(std::shared_ptr<NodeImpl> handle);

    void SetValue(const GenICam::gcstring& Value, bool Verify = true) override;
    IString& operator=(const GenICam::gcstring& Value) override;
    GenICam::gcstring GetValue(bool Verify = false, bool IgnoreCache = false) override;
    GenICam::gcstring operator()() override;
    GenICam::gcstring operator*() override;
    int64_t GetMaxLength() override;
};

class CommandNode : public virtual ICommand, public virtual ValueNode
{
public:
    explicit CommandNode(std::shared_ptr<NodeImpl> handle);

    void Execute(bool Verify = true) override;
    void operator()() override;
    bool IsDone(bool Verify = true) override;
};

class EnumEntryNode : public virtual IEnumEntry, public virtual ValueNode
{
public:
    explicit EnumEntryNode(std::shared_ptr<NodeImpl> handle);

    int64_t GetValue() override;
    GenICam::gcstring GetSymbolic() const override;
    double GetNumericValue() override;
    bool IsSelfClearing() override;
};

class EnumNode : public virtual IEnumeration, public virtual ValueNode
{
public:
    explicit EnumNode(std::shared_ptr<NodeImpl> handle);

    void GetSymbolics(StringList_t& Symbolics) override;
    void GetEntries(NodeList_t& Entries) override;
    IEnumeration& operator=(const GenICam::gcstring& ValueStr) override;
    void SetIntValue(int64_t Value, bool Verify = true) override;
    GenICam::gcstring operator*() override;
    int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) override;
    IEnumEntry* GetEntryByName(const GenICam::gcstring& Symbolic) override;
    IEnumEntry* GetEntry(const int64_t IntValue) override;
    IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) override;
};

class CategoryNode : public virtual ICategory, public virtual ValueNode
{
public:
    explicit CategoryNode(std::shared_ptr<NodeImpl> handle);

    void GetFeatures(FeatureList_t& Features) const override;
};

class RegisterNode : public virtual IRegister, public virtual ValueNode
{
public:
    explicit RegisterNode(std::shared_ptr<NodeImpl> handle);

    void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) override;
    void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) override;
    int64_t GetLength() override;
    int64_t GetAddress() override;
};

// An integer held in (part of) a register: IntReg, MaskedIntReg, StructEntry.
class IntRegNode : public IntegerNode, public RegisterNode
{
public:
    explicit IntRegNode(std::shared_ptr<NodeImpl> handle);
};

// A floating-point number held in a register.
class FloatRegNode : public FloatNode, public RegisterNode
{
public:
    explicit FloatRegNode(std::shared_ptr<NodeImpl> handle);
};

// A text held in a register.
class StringRegNode : public StringNode, public RegisterNode
{
public:
    explicit StringRegNode(std::shared_ptr<NodeImpl> handle);
};

}  // namespace Corvex::GenApi
