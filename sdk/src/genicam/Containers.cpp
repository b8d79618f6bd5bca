/*
 * Wraps std::vector for lists of node and value pointers and for lists of int64_t and double. Two
 * templates hold the shared code, and the concrete GenApi classes at the end only forward to them.
 * Operations that may allocate run inside TranslateStdErrors, so standard exceptions are handled
 * in one place, and positions are checked before the vector is touched, except in the pointer
 * vectors' operator[]. Iterators are bare element addresses, which IndexOf turns back into
 * indices. The pointer vectors do not own what their elements point to.
 */
#include "Corvex/GenApi/Containers.h"

#include "Internal.h"

namespace Corvex::internal
{

// ---- PointerVectorBase ----

template <class Element>
void* PointerVectorBase<Element>::operator new(size_t size)
{
    // Objects, single or in arrays, come from AllocateObject and must go back through FreeObject.
    // Changing one operator of the set means changing its partner, or memory would be released by
    // the wrong allocator.
    return AllocateObject(size);
}

template <class Element>
void PointerVectorBase<Element>::operator delete(void* pointer)
{
    FreeObject(pointer);
}

template <class Element>
void* PointerVectorBase<Element>::operator new[](size_t size)
{
    return AllocateObject(size);
}

template <class Element>
void PointerVectorBase<Element>::operator delete[](void* pointer)
{
    FreeObject(pointer);
}

template <class Element>
PointerVectorBase<Element>::PointerVectorBase() = default;

// The elements are value-initialised, which for pointers means null. The vector is built inside
// the lambda because an exception from a member initialiser cannot be caught in the constructor
// body.
template <class Element>
PointerVectorBase<Element>::PointerVectorBase(size_t uiSize)
    : m_items(TranslateStdErrors([&] { return std::vector<T>(uiSize); }))
{
}

// A shallow copy: both vectors then hold the same pointers.
template <class Element>
PointerVectorBase<Element>::PointerVectorBase(const PointerVectorBase& other)
    : m_items(TranslateStdErrors([&] { return other.m_items; }))
{
}

template <class Element>
PointerVectorBase<Element>& PointerVectorBase<Element>::operator=(const PointerVectorBase& other)
{
    TranslateStdErrors([&] { m_items = other.m_items; });
    return *this;
}

template <class Element>
PointerVectorBase<Element>::~PointerVectorBase() = default;

// With 8-byte pointers an address 24 bytes past the start gives index 3, and 20 bytes fails the
// remainder test. The limit is inclusive, so passing size() accepts the end position. If target
// lies below first, the unsigned subtraction wraps, but the first condition rejects that before
// the offset counts. An empty vector gives index 0 for begin().
template <class Element>
size_t PointerVectorBase<Element>::IndexOf(const iterator& pos, size_t limit) const
{
    // Address arithmetic rather than pointer subtraction: pos may come from
    // another vector (a caller's mistake), which must be reported, not UB.
    const auto first = reinterpret_cast<std::uintptr_t>(m_items.data());
    const auto target = reinterpret_cast<std::uintptr_t>(pos.m_position);
    const std::uintptr_t offset = target - first;
    if (target < first || offset % sizeof(T) != 0 || offset / sizeof(T) > limit)
        internal::Fail(GENICAM_ERR_OUT_OF_RANGE, "Iterator does not point into this vector");
    return offset / sizeof(T);
}

template <class Element>
void PointerVectorBase<Element>::assign(size_t n, const T& val)
{
    TranslateStdErrors([&] { m_items.assign(n, val); });
}

// Drops the pointers without deleting the objects behind them. Needs no error translation, since
// clearing does not throw.
template <class Element>
void PointerVectorBase<Element>::clear()
{
    m_items.clear();
}

// IndexOf lets the end position through, and the index overload then rejects it, because no
// element stands there. The returned iterator points at the element that moved into the gap, or
// equals end() if the last one was erased.
template <class Element>
typename PointerVectorBase<Element>::iterator PointerVectorBase<Element>::erase(iterator pos)
{
    const size_t index = IndexOf(pos, m_items.size());
    erase(index);
    return iterator(m_items.data() + index);
}

template <class Element>
void PointerVectorBase<Element>::erase(size_t uiIndex)
{
    CheckIndex(uiIndex, m_items.size());
    // Later elements move down by one, so iterators at or behind this position no longer refer to
    // the same elements.
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(uiIndex));
}

template <class Element>
typename PointerVectorBase<Element>::T& PointerVectorBase<Element>::at(size_t uiIndex)
{
    CheckIndex(uiIndex, m_items.size());
    return m_items[uiIndex];
}

template <class Element>
const typename PointerVectorBase<Element>::T& PointerVectorBase<Element>::at(size_t uiIndex) const
{
    CheckIndex(uiIndex, m_items.size());
    return m_items[uiIndex];
}

// The check is needed because back() on an empty std::vector is undefined. front() and pop_back()
// are guarded for the same reason.
template <class Element>
typename PointerVectorBase<Element>::T& PointerVectorBase<Element>::back()
{
    CheckNotEmpty(m_items.size());
    return m_items.back();
}

template <class Element>
const typename PointerVectorBase<Element>::T& PointerVectorBase<Element>::back() const
{
    CheckNotEmpty(m_items.size());
    return m_items.back();
}

template <class Element>
typename PointerVectorBase<Element>::T& PointerVectorBase<Element>::front()
{
    CheckNotEmpty(m_items.size());
    return m_items.front();
}

template <class Element>
const typename PointerVectorBase<Element>::T& PointerVectorBase<Element>::front() const
{
    CheckNotEmpty(m_items.size());
    return m_items.front();
}

// For an empty vector begin() equals end(), so a loop over the range ends at once. Anything that
// reallocates, such as push_back beyond the capacity, makes earlier iterators invalid.
template <class Element>
typename PointerVectorBase<Element>::iterator PointerVectorBase<Element>::begin()
{
    return iterator(m_items.data());
}

template <class Element>
typename PointerVectorBase<Element>::const_iterator PointerVectorBase<Element>::begin() const
{
    return const_iterator(m_items.data());
}

template <class Element>
typename PointerVectorBase<Element>::iterator PointerVectorBase<Element>::end()
{
    return iterator(m_items.data() + m_items.size());
}

template <class Element>
typename PointerVectorBase<Element>::const_iterator PointerVectorBase<Element>::end() const
{
    return const_iterator(m_items.data() + m_items.size());
}

template <class Element>
size_t PointerVectorBase<Element>::capacity() const
{
    return m_items.capacity();
}

template <class Element>
bool PointerVectorBase<Element>::empty() const
{
    return m_items.empty();
}

template <class Element>
size_t PointerVectorBase<Element>::size() const
{
    return m_items.size();
}

template <class Element>
size_t PointerVectorBase<Element>::max_size() const
{
    return m_items.max_size();
}

// The position is turned into an index first, because the insertion may reallocate and leave pos
// dangling. The result is then built from the new data().
template <class Element>
typename PointerVectorBase<Element>::iterator PointerVectorBase<Element>::insert(iterator pos, const T& val)
{
    const size_t index = IndexOf(pos, m_items.size());
    insert(index, val);
    return iterator(m_items.data() + index);
}

template <class Element>
void PointerVectorBase<Element>::insert(size_t uiIndex, const T& val)
{
    // The bound is size() + 1 because inserting at size() is allowed and appends. With 3 elements
    // the indices 0 to 3 are valid, and an empty vector accepts 0.
    CheckIndex(uiIndex, m_items.size() + 1);
    TranslateStdErrors([&] { m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(uiIndex), val); });
}

template <class Element>
void PointerVectorBase<Element>::push_back(const T& val)
{
    TranslateStdErrors([&] { m_items.push_back(val); });
}

template <class Element>
void PointerVectorBase<Element>::pop_back()
{
    CheckNotEmpty(m_items.size());
    m_items.pop_back();
}

// Changes only the capacity: size() stays as it is, and a request below the current capacity has
// no effect.
template <class Element>
void PointerVectorBase<Element>::reserve(size_t uiSize)
{
    TranslateStdErrors([&] { m_items.reserve(uiSize); });
}

// Growing from 2 to 5 appends three copies of val. Shrinking drops the tail and does not use val.
template <class Element>
void PointerVectorBase<Element>::resize(size_t uiSize, const T& val)
{
    TranslateStdErrors([&] { m_items.resize(uiSize, val); });
}

// Unlike at(), this does not check the index, as with std::vector. The caller must keep it below
// size().
template <class Element>
typename PointerVectorBase<Element>::T& PointerVectorBase<Element>::operator[](size_t uiIndex)
{
    return m_items[uiIndex];
}

template <class Element>
const typename PointerVectorBase<Element>::T& PointerVectorBase<Element>::operator[](size_t uiIndex) const
{
    return m_items[uiIndex];
}

// The member definitions are in this source file, not the header, so they exist for other files
// only through these instantiations. A new element type needs its own line here, or its users will
// not link.
template class PointerVectorBase<GenApi::INode*>;
template class PointerVectorBase<GenApi::IValue*>;

// ---- AutoVectorBase ----

template <class Value>
void* AutoVectorBase<Value>::operator new(size_t size)
{
    return AllocateObject(size);
}

template <class Value>
void AutoVectorBase<Value>::operator delete(void* pointer)
{
    FreeObject(pointer);
}

template <class Value>
void* AutoVectorBase<Value>::operator new[](size_t size)
{
    return AllocateObject(size);
}

template <class Value>
void AutoVectorBase<Value>::operator delete[](void* pointer)
{
    FreeObject(pointer);
}

template <class Value>
AutoVectorBase<Value>::AutoVectorBase() = default;

// Copies the numbers themselves, so the two lists are independent afterwards.
template <class Value>
AutoVectorBase<Value>::AutoVectorBase(const AutoVectorBase& other)
    : m_values(TranslateStdErrors([&] { return other.m_values; }))
{
}

// Creates n zeros, ready to be filled by index.
template <class Value>
AutoVectorBase<Value>::AutoVectorBase(size_t n) : m_values(TranslateStdErrors([&] { return std::vector<Value>(n); }))
{
}

// Takes a copy, so later changes to the caller's vector do not show here.
template <class Value>
AutoVectorBase<Value>::AutoVectorBase(const std::vector<Value>& values)
    : m_values(TranslateStdErrors([&] { return values; }))
{
}

template <class Value>
AutoVectorBase<Value>& AutoVectorBase<Value>::operator=(const AutoVectorBase& other)
{
    TranslateStdErrors([&] { m_values = other.m_values; });
    return *this;
}

template <class Value>
AutoVectorBase<Value>::~AutoVectorBase() = default;

// Checked, in contrast to operator[] of the pointer vectors. These lists have no at(), so this is
// their only access to an element.
template <class Value>
Value& AutoVectorBase<Value>::operator[](size_t index)
{
    CheckIndex(index, m_values.size());
    return m_values[index];
}

template <class Value>
const Value& AutoVectorBase<Value>::operator[](size_t index) const
{
    CheckIndex(index, m_values.size());
    return m_values[index];
}

template <class Value>
size_t AutoVectorBase<Value>::size() const
{
    return m_values.size();
}

template <class Value>
void AutoVectorBase<Value>::push_back(const Value& value)
{
    TranslateStdErrors([&] { m_values.push_back(value); });
}

// Covers the two number types that the autovector classes below build on.
template class AutoVectorBase<int64_t>;
template class AutoVectorBase<double>;

}  // namespace Corvex::internal

namespace Corvex::GenApi
{

// ---- The concrete classes ----

node_vector::node_vector() = default;
// The concrete classes add no behaviour here. Their defaulted copy operations call those of the
// base, so copying a node_vector still passes through TranslateStdErrors.
node_vector::node_vector(size_t uiSize) : PointerVectorBase(uiSize) {}
node_vector::node_vector(const node_vector& other) = default;
node_vector& node_vector::operator=(const node_vector& other) = default;
node_vector::~node_vector() = default;

value_vector::value_vector() = default;
value_vector::value_vector(size_t uiSize) : PointerVectorBase(uiSize) {}
value_vector::value_vector(const value_vector& other) = default;
value_vector& value_vector::operator=(const value_vector& other) = default;
value_vector::~value_vector() = default;

int64_autovector_t::int64_autovector_t() = default;
int64_autovector_t::int64_autovector_t(const int64_autovector_t& other) = default;
int64_autovector_t::int64_autovector_t(size_t n) : AutoVectorBase(n) {}
// Turns a std::vector result into the list type in one step; the copying is done by the base.
int64_autovector_t::int64_autovector_t(const std::vector<int64_t>& values) : AutoVectorBase(values) {}
int64_autovector_t& int64_autovector_t::operator=(const int64_autovector_t& other) = default;
int64_autovector_t::~int64_autovector_t() = default;

double_autovector_t::double_autovector_t() = default;
double_autovector_t::double_autovector_t(const double_autovector_t& other) = default;
double_autovector_t::double_autovector_t(size_t n) : AutoVectorBase(n) {}
double_autovector_t::double_autovector_t(const std::vector<double>& values) : AutoVectorBase(values) {}
double_autovector_t& double_autovector_t::operator=(const double_autovector_t& other) = default;
double_autovector_t::~double_autovector_t() = default;

}  // namespace Corvex::GenApi
