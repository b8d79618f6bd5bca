#pragma once

#include "Corvex/Exception.h"
#include "Corvex/GenApi/IBoolean.h"
#include "Corvex/GenApi/ICategory.h"
#include "Corvex/GenApi/ICommand.h"
#include "Corvex/GenApi/IDeviceInfo.h"
#include "Corvex/GenApi/IEnumeration.h"
#include "Corvex/GenApi/IFloat.h"
#include "Corvex/GenApi/IInteger.h"
#include "Corvex/GenApi/INodeMapDyn.h"
#include "Corvex/GenApi/IPort.h"
#include "Corvex/GenApi/IRegister.h"
#include "Corvex/GenApi/IString.h"

#include <cstddef>
#include <string>

namespace Corvex::internal
{
// The name of an interface as the pointer's error locations spell it.
template <class T>
struct InterfaceTypeName
{
    static constexpr const char* value = "?";
};
#define CORVEX_GENAPI_INTERFACE_NAME(I)                                                                                \
    template <>                                                                                                        \
    struct InterfaceTypeName<GenApi::I>                                                                                \
    {                                                                                                                  \
        static constexpr const char* value = "struct Corvex::GenApi::" #I;                                             \
    }
CORVEX_GENAPI_INTERFACE_NAME(IBase);
CORVEX_GENAPI_INTERFACE_NAME(ISelector);
CORVEX_GENAPI_INTERFACE_NAME(INode);
CORVEX_GENAPI_INTERFACE_NAME(IValue);
CORVEX_GENAPI_INTERFACE_NAME(ICategory);
CORVEX_GENAPI_INTERFACE_NAME(IBoolean);
CORVEX_GENAPI_INTERFACE_NAME(IInteger);
CORVEX_GENAPI_INTERFACE_NAME(IString);
CORVEX_GENAPI_INTERFACE_NAME(IRegister);
CORVEX_GENAPI_INTERFACE_NAME(IEnumeration);
CORVEX_GENAPI_INTERFACE_NAME(IEnumEntry);
CORVEX_GENAPI_INTERFACE_NAME(ICommand);
CORVEX_GENAPI_INTERFACE_NAME(IFloat);
CORVEX_GENAPI_INTERFACE_NAME(IPort);
CORVEX_GENAPI_INTERFACE_NAME(INodeMap);
CORVEX_GENAPI_INTERFACE_NAME(INodeMapDyn);
CORVEX_GENAPI_INTERFACE_NAME(IDeviceInfo);
#undef CORVEX_GENAPI_INTERFACE_NAME

// Where the pointer's checks are reported from: the pointer header, a line
// per operation, and the operation named after the pointer instance.
inline constexpr const char* PointerHeaderFile = "include\\CorvGenApi\\Pointer.h";
inline constexpr int PointerLineDereference = 126;
inline constexpr int PointerLineCall = 143;
inline constexpr int PointerLineArrow = 160;
inline constexpr int PointerLineEqualsInt = 209;
inline constexpr int PointerLineNotEqualsInt = 259;
inline constexpr int PointerLineNotEqualsNullptr = 276;

template <class T, class B>
[[noreturn, gnu::noinline, gnu::cold]] void ThrowPointerError(int line, const char* op, const char* message)
{
    const std::string function = std::string("Corvex::GenApi::CPointer<") + InterfaceTypeName<T>::value + "," +
                                 InterfaceTypeName<B>::value + ">::operator " + op;
    throw Exception(line, PointerHeaderFile, function.c_str(), message, GENICAM_ERR_LOGICAL);
}
}  // namespace Corvex::internal

namespace Corvex::GenApi
{

/*
 * A typed, non-owning pointer to one interface of a node: built from a more
 * general pointer by a checked downcast, empty when the object does not
 * implement T. Dereferencing an empty pointer throws GENICAM_ERR_LOGICAL.
 */
template <class T, class B = IBase>
class CPointer
{
public:
    CPointer() noexcept : m_pT(nullptr) {}
    CPointer(B* pB) : m_pT(dynamic_cast<T*>(pB)) {}
    CPointer(const CPointer& other) noexcept = default;
    CPointer& operator=(const CPointer& other) noexcept = default;
    virtual ~CPointer() = default;

    CPointer& operator=(B* pB)
    {
        m_pT = dynamic_cast<T*>(pB);
        return *this;
    }

    operator T*() const
    {
        if (m_pT == nullptr)
            Fail(internal::PointerLineArrow, "->", "LogicalErrorException NULL pointer dereferenced");
        return m_pT;
    }

    T& operator*() const
    {
        if (m_pT == nullptr)
            Fail(internal::PointerLineDereference, "*", "LogicalErrorException NULL pointer dereferenced");
        return *m_pT;
    }

    T& operator()() const
    {
        if (m_pT == nullptr)
            Fail(internal::PointerLineCall, "()", "LogicalErrorException NULL pointer dereferenced");
        return *m_pT;
    }

    T* operator->() const
    {
        if (m_pT == nullptr)
            Fail(internal::PointerLineArrow, "->", "LogicalErrorException NULL pointer dereferenced");
        return m_pT;
    }

    bool IsValid() const noexcept { return m_pT != nullptr; }
    explicit operator bool() const noexcept { return m_pT != nullptr; }

    bool operator==(const CPointer& other) const noexcept { return m_pT == other.m_pT; }
    bool operator==(const T* pT) const noexcept { return m_pT == pT; }
    // Only 0 may be given: true when the pointer is empty.
    bool operator==(int nMustBeNull) const
    {
        if (nMustBeNull != 0)
            Fail(internal::PointerLineEqualsInt, "==", "LogicalErrorException argument must be NULL");
        return m_pT == nullptr;
    }
    bool operator==(std::nullptr_t) const noexcept { return m_pT == nullptr; }

    bool operator!=(const CPointer& other) const noexcept { return m_pT != other.m_pT; }
    bool operator!=(const T* pT) const noexcept { return m_pT != pT; }
    bool operator!=(int nMustBeNull) const
    {
        if (nMustBeNull != 0)
            Fail(internal::PointerLineNotEqualsInt, "!=", "LogicalErrorException argument must be NULL");
        return m_pT != nullptr;
    }
    bool operator!=(std::nullptr_t) const noexcept { return m_pT != nullptr; }

protected:
    [[noreturn]] static void Fail(int line, const char* op, const char* message)
    {
        internal::ThrowPointerError<T, B>(line, op, message);
    }

    T* m_pT;
};

typedef CPointer<IBase> CBasePtr;
typedef CPointer<ISelector> CSelectorPtr;
typedef CPointer<INode> CNodePtr;
typedef CPointer<IValue> CValuePtr;
typedef CPointer<ICategory> CCategoryPtr;
typedef CPointer<IBoolean> CBooleanPtr;
typedef CPointer<IInteger> CIntegerPtr;
typedef CPointer<IString> CStringPtr;
typedef CPointer<IRegister> CRegisterPtr;
typedef CPointer<IEnumeration> CEnumerationPtr;
typedef CPointer<IEnumEntry> CEnumEntryPtr;
typedef CPointer<ICommand> CCommandPtr;
typedef CPointer<IPort> CPortPtr;
typedef CPointer<INodeMap, INodeMap> CNodeMapPtr;
typedef CPointer<INodeMapDyn, INodeMap> CNodeMapDynPtr;
typedef CPointer<IDeviceInfo, INodeMap> CDeviceInfoPtr;

// A float pointer that also reaches the node's integer or enumeration twin
// (its cast alias).
class CFloatPtr : public CPointer<IFloat, IBase>
{
public:
    CFloatPtr() noexcept = default;
    CFloatPtr(IBase* pB) : CPointer<IFloat, IBase>(pB) {}
    CFloatPtr& operator=(IBase* pB)
    {
        CPointer<IFloat, IBase>::operator=(pB);
        return *this;
    }

    // Null when the node has no cast alias or it is not an integer.
    IInteger* GetIntAlias() const { return dynamic_cast<IInteger*>((*this)->GetNode()->GetCastAlias()); }
    // Null when the node has no cast alias or it is not an enumeration.
    IEnumeration* GetEnumAlias() const { return dynamic_cast<IEnumeration*>((*this)->GetNode()->GetCastAlias()); }
};

// ---- Access-mode rules on pointers: an empty pointer is never readable ... ----

template <class T, class B>
bool IsReadable(const CPointer<T, B>& ptr)
{
    return ptr.IsValid() && IsReadable(ptr->GetAccessMode());
}
template <class T, class B>
bool IsWritable(const CPointer<T, B>& ptr)
{
    return ptr.IsValid() && IsWritable(ptr->GetAccessMode());
}
template <class T, class B>
bool IsAvailable(const CPointer<T, B>& ptr)
{
    return ptr.IsValid() && IsAvailable(ptr->GetAccessMode());
}
template <class T, class B>
bool IsImplemented(const CPointer<T, B>& ptr)
{
    return ptr.IsValid() && IsImplemented(ptr->GetAccessMode());
}

// The name of a node's principal interface ("IInteger", ...); throws
// GENICAM_ERR_LOGICAL when pBase is not a node.
inline GenICam::gcstring GetInterfaceName(IBase* pBase)
{
    const CNodePtr node(pBase);
    switch (node->GetPrincipalInterfaceType())
    {
    case intfIValue: return "IValue";
    case intfIInteger: return "IInteger";
    case intfIBoolean: return "IBoolean";
    case intfICommand: return "ICommand";
    case intfIFloat: return "IFloat";
    case intfIString: return "IString";
    case intfIRegister: return "IRegister";
    case intfICategory: return "ICategory";
    case intfIEnumeration: return "IEnumeration";
    case intfIEnumEntry: return "IEnumEntry";
    case intfIPort: return "IPort";
    default: return "IBase";
    }
}

}  // namespace Corvex::GenApi
