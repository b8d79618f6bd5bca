/*
 * Hands out typed references to features by name before any node map exists, and later points them
 * all at the nodes of a real map. The factory methods each create a wrapper, store it in m_entries
 * under the feature's name and return it as its GenApi interface. Bind then looks up each stored
 * name and gives the wrapper its node, so references taken earlier keep working across maps. The
 * wrappers pass calls straight to the bound node, so a reference is useful only while IsBound() is
 * true.
 */
#include "Corvex/FeatureRefs.h"
#include "Corvex/GenApi/ValueRef.h"

#include "Internal.h"

namespace Corvex::internal
{
namespace
{

using namespace GenApi;

// Forwards every INode/IValue operation to the bound node of interface I.
template <class I>
class ValueRefBase : public CValueRefT<I, I>, public IFeatureRef
{
public:
    bool IsBound() const override { return this->m_ptr != nullptr; }
    // The cast gives null for a null node and also for a node that does not implement I. A
    // FloatRef given a node that is only an IInteger therefore ends up unbound, and no error is
    // raised here.
    void Bind(INode* node) override { this->m_ptr = dynamic_cast<I*>(node); }
    void SetReference(INode* pBase) override { Bind(pBase); }

protected:
    using CValueRefT<I, I>::Ptr;
};

class IntegerRef final : public ValueRefBase<IInteger>
{
public:
    void SetValue(int64_t Value, bool Verify = true) override { Ptr()->SetValue(Value, Verify); }
    // Assignment writes to the bound node with Verify on; it does not rebind the reference. It
    // returns this wrapper rather than the node, so the result stays valid after a later Bind.
    IInteger& operator=(int64_t Value) override
    {
        SetValue(Value);
        return *this;
    }
    int64_t GetValue(bool Verify = false, bool IgnoreCache = false) override
    {
        return Ptr()->GetValue(Verify, IgnoreCache);
    }
    // The short read forms use GetValue's defaults, so they do not verify and accept a cached
    // value.
    int64_t operator()() override { return GetValue(); }
    int64_t operator*() override { return GetValue(); }
    int64_t GetMin() override { return Ptr()->GetMin(); }
    int64_t GetMax() override { return Ptr()->GetMax(); }
    EIncMode GetIncMode() override { return Ptr()->GetIncMode(); }
    int64_t GetInc() override { return Ptr()->GetInc(); }
    int64_autovector_t GetListOfValidValues(bool bounded = true) override
    {
        return Ptr()->GetListOfValidValues(bounded);
    }
    ERepresentation GetRepresentation() override { return Ptr()->GetRepresentation(); }
    GenICam::gcstring GetUnit() override { return Ptr()->GetUnit(); }
    // The limit is imposed on the node and not remembered here, so it does not follow the
    // reference to another map.
    void ImposeMin(int64_t Value) override { Ptr()->ImposeMin(Value); }
    void ImposeMax(int64_t Value) override { Ptr()->ImposeMax(Value); }
};

class FloatRef final : public ValueRefBase<IFloat>
{
public:
    void SetValue(double Value, bool Verify = true) override { Ptr()->SetValue(Value, Verify); }
    IFloat& operator=(double Value) override
    {
        SetValue(Value);
        return *this;
    }
    double GetValue(bool Verify = false, bool IgnoreCache = false) override
    {
        return Ptr()->GetValue(Verify, IgnoreCache);
    }
    double operator()() override { return GetValue(); }
    double operator*() override { return GetValue(); }
    double GetMin() override { return Ptr()->GetMin(); }
    double GetMax() override { return Ptr()->GetMax(); }
    bool HasInc() override { return Ptr()->HasInc(); }
    EIncMode GetIncMode() override { return Ptr()->GetIncMode(); }
    double GetInc() override { return Ptr()->GetInc(); }
    double_autovector_t GetListOfValidValues(bool bounded = true) override
    {
        return Ptr()->GetListOfValidValues(bounded);
    }
    ERepresentation GetRepresentation() override { return Ptr()->GetRepresentation(); }
    // Const because an override must match IFloat's declaration; IInteger declares its GetUnit
    // without const.
    GenICam::gcstring GetUnit() const override { return Ptr()->GetUnit(); }
    EDisplayNotation GetDisplayNotation() const override { return Ptr()->GetDisplayNotation(); }
    int64_t GetDisplayPrecision() const override { return Ptr()->GetDisplayPrecision(); }
    void ImposeMin(double Value) override { Ptr()->ImposeMin(Value); }
    void ImposeMax(double Value) override { Ptr()->ImposeMax(Value); }
};

class BooleanRef final : public ValueRefBase<IBoolean>
{
public:
    void SetValue(bool Value, bool Verify = true) override { Ptr()->SetValue(Value, Verify); }
    IBoolean& operator=(bool Value) override
    {
        SetValue(Value);
        return *this;
    }
    bool GetValue(bool Verify = false, bool IgnoreCache = false) const override
    {
        return Ptr()->GetValue(Verify, IgnoreCache);
    }
    bool operator()() const override { return GetValue(); }
};

class CommandRef final : public ValueRefBase<ICommand>
{
public:
    void Execute(bool Verify = true) override { Ptr()->Execute(Verify); }
    // Runs the command with Verify on; completion is asked for separately through IsDone().
    void operator()() override { Execute(); }
    bool IsDone(bool Verify = true) override { return Ptr()->IsDone(Verify); }
};

class StringRef final : public ValueRefBase<IString>
{
public:
    void SetValue(const GenICam::gcstring& Value, bool Verify = true) override { Ptr()->SetValue(Value, Verify); }
    IString& operator=(const GenICam::gcstring& Value) override
    {
        SetValue(Value);
        return *this;
    }
    GenICam::gcstring GetValue(bool Verify = false, bool IgnoreCache = false) override
    {
        return Ptr()->GetValue(Verify, IgnoreCache);
    }
    GenICam::gcstring operator()() override { return GetValue(); }
    GenICam::gcstring operator*() override { return GetValue(); }
    int64_t GetMaxLength() override { return Ptr()->GetMaxLength(); }
};

class RegisterRef final : public ValueRefBase<IRegister>
{
public:
    // The buffer stays the caller's, and Length reaches the node as given, without being compared
    // with GetLength() here.
    void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) override
    {
        Ptr()->Set(pBuffer, Length, Verify);
    }
    void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) override
    {
        Ptr()->Get(pBuffer, Length, Verify, IgnoreCache);
    }
    int64_t GetLength() override { return Ptr()->GetLength(); }
    int64_t GetAddress() override { return Ptr()->GetAddress(); }
};

}  // namespace

FeatureRefs::FeatureRefs() = default;
// Destroys the wrappers too, so no reference from the factory methods may outlive this object.
FeatureRefs::~FeatureRefs() = default;

// Takes ownership of the wrapper. Names are not checked for duplicates: adding one twice gives two
// wrappers bound to the same node. This does not take m_bindMutex, so adding must not overlap with
// Bind.
void FeatureRefs::Add(const char* name, std::unique_ptr<IFeatureRef> ref)
{
    // Only the owning pointer moves into the list, so references handed out earlier stay valid as
    // it grows.
    m_entries.push_back(Entry{name, std::move(ref)});
}

// Kind names both the method and the wrapper class: Integer defines FeatureRefs::Integer, which
// creates an IntegerRef. The result is taken before the move because ref is null afterwards, while
// the object itself stays where it is.
#define CORVEX_FEATURE_REF(Kind, Interface)                                                                            \
    GenApi::Interface& FeatureRefs::Kind(const char* name)                                                             \
    {                                                                                                                  \
        auto ref = std::make_unique<Kind##Ref>();                                                                      \
        GenApi::Interface& result = *ref;                                                                              \
        Add(name, std::move(ref));                                                                                     \
        return result;                                                                                                 \
    }
CORVEX_FEATURE_REF(Integer, IInteger)
CORVEX_FEATURE_REF(Float, IFloat)
CORVEX_FEATURE_REF(Boolean, IBoolean)
CORVEX_FEATURE_REF(Command, ICommand)
CORVEX_FEATURE_REF(String, IString)
CORVEX_FEATURE_REF(Register, IRegister)
#undef CORVEX_FEATURE_REF

void FeatureRefs::Bind(const GenApi::INodeMap* map)
{
    // Init may run on several threads at once, and again on a camera already
    // initialised while others read its members: the members are written by
    // one binder at a time, and only when they are to stand for another map.
    const std::lock_guard lock(m_bindMutex);
    // Maps are compared by address alone. A wrapper added after this map was bound stays unbound
    // until Bind gets a different map, or null and then this one again.
    if (map == m_boundTo)
        return;
    // A null map unbinds every wrapper.
    for (auto& entry : m_entries)
        entry.ref->Bind(map != nullptr ? map->GetNode(GenICam::gcstring(entry.name.c_str())) : nullptr);
    // Recorded last, so if a lookup throws midway, the next Bind with the same map runs the whole
    // loop again.
    m_boundTo = map;
}

}  // namespace Corvex::internal
