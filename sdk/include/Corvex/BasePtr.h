#pragma once

#include "Corvex/Exception.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Corvex
{

namespace internal
{
// Shared by every BasePtr<T, B> with the same B, so that pointers to derived
// and base types can share one count.
template <class B>
struct BasePtrControlBlock
{
    B* object;
    std::atomic<long> count{1};
};
}  // namespace internal

/*
 * Reference-counted smart pointer for SDK objects.
 *
 * T is the type handed out, B the type through which the object is finally
 * deleted (a base with a virtual destructor when it differs from T). The
 * count lives in a separately allocated control block and is atomic, so
 * copies of one BasePtr may be made and dropped on any threads; a single
 * BasePtr object itself must not be assigned while another thread reads it.
 */
template <class T, class B = T>
class BasePtr
{
public:
    BasePtr() noexcept = default;
    BasePtr(std::nullptr_t) noexcept {}

    // Takes ownership of p; a null p gives an empty pointer.
    explicit BasePtr(T* p)
    {
        static_assert(std::is_same_v<T, B> || std::has_virtual_destructor_v<B>,
                      "deleting through B requires B to have a virtual destructor");
        if (p == nullptr)
            return;
        try
        {
            m_control = new ControlBlock{static_cast<B*>(p)};
        }
        catch (...)
        {
            delete static_cast<B*>(p);
            throw;
        }
        m_pointee = p;
    }

    BasePtr(const BasePtr& other) noexcept : m_pointee(other.m_pointee), m_control(other.m_control) { Retain(); }

    BasePtr(BasePtr&& other) noexcept
        : m_pointee(std::exchange(other.m_pointee, nullptr)), m_control(std::exchange(other.m_control, nullptr))
    {
    }

    // Shares the pointee of a pointer to a derived type.
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) BasePtr(const BasePtr<U, B>& other)
    noexcept : m_pointee(other.m_pointee), m_control(other.m_control) { Retain(); }

    BasePtr& operator=(const BasePtr& other) noexcept
    {
        BasePtr(other).Swap(*this);
        return *this;
    }

    BasePtr& operator=(BasePtr&& other) noexcept
    {
        BasePtr(std::move(other)).Swap(*this);
        return *this;
    }

    BasePtr& operator=(std::nullptr_t) noexcept
    {
        BasePtr().Swap(*this);
        return *this;
    }

    virtual ~BasePtr() { Release(); }

    T* operator->() const
    {
        if (m_pointee == nullptr)
            CORVEX_THROW(CORVEX_ERR_INVALID_HANDLE, "Unable to dereference null pointer.");
        return m_pointee;
    }

    T* get() const noexcept { return m_pointee; }
    bool IsValid() const noexcept { return m_pointee != nullptr; }
    explicit operator bool() const noexcept { return IsValid(); }

    // Number of BasePtr objects sharing the pointee; 0 when empty.
    long UseCount() const noexcept { return m_control ? m_control->count.load(std::memory_order_relaxed) : 0; }

    bool operator==(const BasePtr& other) const noexcept { return m_pointee == other.m_pointee; }
    bool operator!=(const BasePtr& other) const noexcept { return !(*this == other); }
    bool operator==(std::nullptr_t) const noexcept { return m_pointee == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return m_pointee != nullptr; }
    // Compares the pointer value with an integer; only 0 (empty) is meaningful.
    bool operator==(int value) const { return reinterpret_cast<std::intptr_t>(m_pointee) == value; }
    bool operator!=(int value) const { return !(*this == value); }
    bool operator==(long value) const { return reinterpret_cast<std::intptr_t>(m_pointee) == value; }
    bool operator!=(long value) const { return !(*this == value); }

private:
    template <class, class>
    friend class BasePtr;

    using ControlBlock = internal::BasePtrControlBlock<B>;

    void Swap(BasePtr& other) noexcept
    {
        std::swap(m_pointee, other.m_pointee);
        std::swap(m_control, other.m_control);
    }

    void Retain() noexcept
    {
        if (m_control)
            m_control->count.fetch_add(1, std::memory_order_relaxed);
    }

    void Release() noexcept
    {
        // acq_rel: the last owner must see every other owner's writes before deleting.
        if (m_control && m_control->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            delete m_control->object;
            delete m_control;
        }
        m_pointee = nullptr;
        m_control = nullptr;
    }

    T* m_pointee = nullptr;
    ControlBlock* m_control = nullptr;
};

}  // namespace Corvex
