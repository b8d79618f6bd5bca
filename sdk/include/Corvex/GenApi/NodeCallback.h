#pragma once

#include "Corvex/GenApi/INode.h"

#include <type_traits>
#include <utility>

namespace Corvex::internal
{
// Function pointers and std::function may be empty; other callables are always set.
template <class Function>
bool IsSet(const Function& function)
{
    if constexpr (std::is_constructible_v<bool, const Function&>)
        return static_cast<bool>(function);
    else
        return true;
}
}  // namespace Corvex::internal

namespace Corvex::GenApi
{

/*
 * A callback registered on a node. The node owns it once registered and
 * destroys it (through Destroy) when it is deregistered or the node map goes
 * away. It is called after the node's value or state may have changed, on
 * the thread that caused the change.
 */
class CNodeCallback
{
public:
    CNodeCallback(INode* pNode, ECallbackType CallbackType) : m_pNode(pNode), m_CallbackType(CallbackType) {}
    virtual ~CNodeCallback() = default;
    CNodeCallback(const CNodeCallback&) = delete;
    CNodeCallback& operator=(const CNodeCallback&) = delete;

    // Runs the callback if CallbackType is the type it was registered for.
    virtual void operator()(ECallbackType CallbackType) const = 0;
    // Frees the object; called by the node that owns it.
    virtual void Destroy() = 0;

    INode* GetNode() const { return m_pNode; }
    ECallbackType GetCallbackType() const { return m_CallbackType; }

protected:
    INode* m_pNode;
    ECallbackType m_CallbackType;
};

// A callback that calls a function object with the node.
template <class Function>
class Function_NodeCallback final : public CNodeCallback
{
public:
    Function_NodeCallback(INode* pNode, const Function& function, ECallbackType CallbackType)
        : CNodeCallback(pNode, CallbackType), m_pFunction(function)
    {
    }

    void operator()(ECallbackType CallbackType) const override
    {
        if (internal::IsSet(m_pFunction) && m_CallbackType == CallbackType)
            m_pFunction(m_pNode);
    }

    void Destroy() override { delete this; }

private:
    Function m_pFunction;
};

// A callback that calls a member function of a client object with the node.
template <class Client, class Member>
class Member_NodeCallback final : public CNodeCallback
{
public:
    Member_NodeCallback(INode* pNode, Client& client, Member member, ECallbackType CallbackType)
        : CNodeCallback(pNode, CallbackType), m_Client(client), m_pMemberFunc(member)
    {
    }

    void operator()(ECallbackType CallbackType) const override
    {
        if (m_pMemberFunc && m_CallbackType == CallbackType)
            (m_Client.*m_pMemberFunc)(m_pNode);
    }

    void Destroy() override { delete this; }

private:
    Client& m_Client;
    Member m_pMemberFunc;
};

// Registers a function object (called with the INode*) on a node.
template <class Function>
CallbackHandleType Register(INode* pNode, Function f, ECallbackType CallbackType = cbPostInsideLock)
{
    auto* callback = new Function_NodeCallback<Function>(pNode, f, CallbackType);
    try
    {
        return pNode->RegisterCallback(callback);
    }
    catch (...)
    {
        callback->Destroy();
        throw;
    }
}

// Registers client.member(INode*) on a node.
template <class Client, class Member>
CallbackHandleType Register(INode* pNode, Client& client, Member member, ECallbackType CallbackType = cbPostInsideLock)
{
    auto* callback = new Member_NodeCallback<Client, Member>(pNode, client, member, CallbackType);
    try
    {
        return pNode->RegisterCallback(callback);
    }
    catch (...)
    {
        callback->Destroy();
        throw;
    }
}

// Removes the registration a handle names (and destroys its callback).
// False when the handle is 0 or stale: already deregistered, or its node map
// (or the map's description) is gone. A stale handle is never followed.
bool Deregister(CallbackHandleType hCallback);

}  // namespace Corvex::GenApi
