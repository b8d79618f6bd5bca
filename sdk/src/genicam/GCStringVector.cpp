/*
 * Implements a list of gcstring over the std::vector member m_items. Methods that may allocate run
 * inside TranslateStdErrors, and element access other than operator[] first goes through
 * CheckIndex or CheckNotEmpty, because std::vector itself leaves such misuse undefined. Iteration
 * uses raw pointers into the vector's storage, so growing the list can invalidate pointers and
 * references obtained earlier.
 */
#include "Corvex/GenICam/GCStringVector.h"

#include "Internal.h"

namespace Corvex::GenICam
{

using internal::CheckIndex;
using internal::CheckNotEmpty;
using internal::TranslateStdErrors;

// Applies to the list object only; the element storage comes from the vector's own allocator. Each
// form of new has to match its delete below.
void* gcstring_vector::operator new(size_t size)
{
    return internal::AllocateObject(size);
}

void gcstring_vector::operator delete(void* pointer)
{
    internal::FreeObject(pointer);
}

void* gcstring_vector::operator new[](size_t size)
{
    return internal::AllocateObject(size);
}

void gcstring_vector::operator delete[](void* pointer)
{
    internal::FreeObject(pointer);
}

gcstring_vector::gcstring_vector() = default;

gcstring_vector::gcstring_vector(const gcstring_vector& other)
    : m_items(TranslateStdErrors([&] { return other.m_items; }))
{
}

gcstring_vector::gcstring_vector(size_t n, const gcstring& val)
    : m_items(TranslateStdErrors([&] { return std::vector<gcstring>(n, val); }))
{
}

gcstring_vector::~gcstring_vector() = default;

gcstring_vector& gcstring_vector::operator=(const gcstring_vector& other)
{
    TranslateStdErrors([&] { m_items = other.m_items; });
    return *this;
}

size_t gcstring_vector::size() const
{
    return m_items.size();
}

bool gcstring_vector::empty() const
{
    return m_items.empty();
}

void gcstring_vector::clear()
{
    m_items.clear();
}

void gcstring_vector::reserve(size_t n)
{
    TranslateStdErrors([&] { m_items.reserve(n); });
}

void gcstring_vector::resize(size_t n, const gcstring& val)
{
    TranslateStdErrors([&] { m_items.resize(n, val); });
}

void gcstring_vector::push_back(const gcstring& val)
{
    TranslateStdErrors([&] { m_items.push_back(val); });
}

void gcstring_vector::pop_back()
{
    CheckNotEmpty(m_items.size());
    m_items.pop_back();
}

// Later elements move down by one, so an ascending loop that erases must not advance after a
// removal.
void gcstring_vector::erase(size_t index)
{
    CheckIndex(index, m_items.size());
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

void gcstring_vector::insert(size_t index, const gcstring& val)
{
    // The bound is one larger than for erase because inserting at the end is valid: with 3 items,
    // index 3 appends and index 4 is rejected.
    CheckIndex(index, m_items.size() + 1);
    TranslateStdErrors([&] { m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), val); });
}

gcstring& gcstring_vector::at(size_t index)
{
    CheckIndex(index, m_items.size());
    return m_items[index];
}

const gcstring& gcstring_vector::at(size_t index) const
{
    CheckIndex(index, m_items.size());
    return m_items[index];
}

// Unlike at, this does no range check; the caller guarantees index < size().
gcstring& gcstring_vector::operator[](size_t index)
{
    return m_items[index];
}

const gcstring& gcstring_vector::operator[](size_t index) const
{
    return m_items[index];
}

gcstring& gcstring_vector::front()
{
    CheckNotEmpty(m_items.size());
    return m_items.front();
}

const gcstring& gcstring_vector::front() const
{
    CheckNotEmpty(m_items.size());
    return m_items.front();
}

gcstring& gcstring_vector::back()
{
    CheckNotEmpty(m_items.size());
    return m_items.back();
}

const gcstring& gcstring_vector::back() const
{
    CheckNotEmpty(m_items.size());
    return m_items.back();
}

// With no items, begin and end are equal, so a loop over the range does nothing.
gcstring* gcstring_vector::begin()
{
    return m_items.data();
}

const gcstring* gcstring_vector::begin() const
{
    return m_items.data();
}

// Computed from data() because m_items[size()] would be an invalid element access, even just to
// take its address.
gcstring* gcstring_vector::end()
{
    return m_items.data() + m_items.size();
}

const gcstring* gcstring_vector::end() const
{
    return m_items.data() + m_items.size();
}

}  // namespace Corvex::GenICam
