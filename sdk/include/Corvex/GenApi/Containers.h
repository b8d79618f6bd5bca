/*
 * Provides the list types of the feature-node interfaces: lists of node or feature pointers, and
 * lists of integer or floating-point numbers. Two templates keep the elements in a private
 * std::vector and expose it through virtual functions, and four concrete classes add just
 * constructors, assignment and a destructor to them. Iteration over the pointer lists goes through
 * two nested iterator classes, each a thin wrapper around an element address. The number lists are
 * narrower: they grow by push_back and are read or changed by index, with no iterators and no
 * removal.
 */
#pragma once

#include "Corvex/GenApi/Forward.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace Corvex::internal
{

/*
 * Storage and operations shared by node_vector and value_vector: a vector of
 * node pointers (which it does not own). Every operation is virtual so that
 * callers always run the library's own code on the library's own storage.
 * Positions given to at(), front(), back(), pop_back(), erase() and insert()
 * are checked and throw GENICAM_ERR_OUT_OF_RANGE; operator[] is unchecked.
 */
template <class Element>
class PointerVectorBase
{
public:
    typedef Element T;

    // Declared ahead so that the friend declaration inside iterator names this nested class;
    // without it, that line would introduce an unrelated class in the enclosing namespace.
    class const_iterator;

    // Holds a bare element address and checks nothing. A default-constructed iterator is null and
    // must not be dereferenced, and a reallocation of the vector's storage leaves earlier
    // iterators dangling.
    class iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        iterator() noexcept = default;
        explicit iterator(T* position) noexcept : m_position(position) {}

        T& operator*() const noexcept { return *m_position; }
        T* operator->() const noexcept { return m_position; }
        T& operator[](difference_type offset) const noexcept { return m_position[offset]; }

        iterator& operator++() noexcept
        {
            ++m_position;
            return *this;
        }
        // The postfix step hands the old address to the returned iterator while this one moves on.
        iterator operator++(int) noexcept { return iterator(m_position++); }
        iterator& operator--() noexcept
        {
            --m_position;
            return *this;
        }
        iterator operator--(int) noexcept { return iterator(m_position--); }
        iterator& operator+=(difference_type offset) noexcept
        {
            m_position += offset;
            return *this;
        }
        iterator& operator-=(difference_type offset) noexcept
        {
            m_position -= offset;
            return *this;
        }
        iterator operator+(difference_type offset) const noexcept { return iterator(m_position + offset); }
        iterator operator-(difference_type offset) const noexcept { return iterator(m_position - offset); }
        // Counts elements, not bytes: positions 5 and 2 give 3. Both iterators must belong to the
        // same vector.
        difference_type operator-(const iterator& other) const noexcept { return m_position - other.m_position; }

        bool operator==(const iterator& other) const noexcept = default;
        // Orders by address, which is meaningful just within one vector.
        auto operator<=>(const iterator& other) const noexcept = default;

    private:
        friend class PointerVectorBase;
        // Lets the converting constructor of const_iterator read m_position.
        friend class const_iterator;
        T* m_position = nullptr;
    };

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() noexcept = default;
        explicit const_iterator(const T* position) noexcept : m_position(position) {}
        // Deliberately not explicit, so an iterator can be passed where a const_iterator is
        // expected. There is no conversion the other way, which keeps read-only access read-only.
        const_iterator(const iterator& it) noexcept : m_position(it.m_position) {}

        // T is itself a pointer, so const protects the slot in the list and not the node: with T =
        // INode* the result is an INode* const&, through which the node can still be changed.
        const T& operator*() const noexcept { return *m_position; }
        const T* operator->() const noexcept { return m_position; }
        const T& operator[](difference_type offset) const noexcept { return m_position[offset]; }

        const_iterator& operator++() noexcept
        {
            ++m_position;
            return *this;
        }
        const_iterator operator++(int) noexcept { return const_iterator(m_position++); }
        const_iterator& operator--() noexcept
        {
            --m_position;
            return *this;
        }
        const_iterator operator--(int) noexcept { return const_iterator(m_position--); }
        const_iterator& operator+=(difference_type offset) noexcept
        {
            m_position += offset;
            return *this;
        }
        const_iterator& operator-=(difference_type offset) noexcept
        {
            m_position -= offset;
            return *this;
        }
        const_iterator operator+(difference_type offset) const noexcept { return const_iterator(m_position + offset); }
        const_iterator operator-(difference_type offset) const noexcept { return const_iterator(m_position - offset); }
        difference_type operator-(const const_iterator& other) const noexcept { return m_position - other.m_position; }

        bool operator==(const const_iterator& other) const noexcept = default;
        auto operator<=>(const const_iterator& other) const noexcept = default;

    private:
        const T* m_position = nullptr;
    };

    // Derived classes inherit these operators, so new and delete of a list object resolve to one
    // matched pair. The array forms below must stay matched in the same way.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    static void* operator new[](size_t size);
    static void operator delete[](void* pointer);

    PointerVectorBase();
    explicit PointerVectorBase(size_t uiSize);
    PointerVectorBase(const PointerVectorBase& other);
    PointerVectorBase& operator=(const PointerVectorBase& other);
    // Virtual, so a list may be deleted through a pointer to this base. The nodes pointed to
    // outlive the list, as it does not own them.
    virtual ~PointerVectorBase();

    virtual void assign(size_t n, const T& val);
    virtual void clear();
    virtual iterator erase(iterator pos);
    // An integer argument selects this overload and cannot turn into an iterator, because the
    // iterator constructor is explicit.
    virtual void erase(size_t uiIndex);
    virtual T& at(size_t uiIndex);
    virtual const T& at(size_t uiIndex) const;
    virtual T& back();
    virtual const T& back() const;
    virtual T& front();
    virtual const T& front() const;
    virtual iterator begin();
    virtual const_iterator begin() const;
    virtual iterator end();
    virtual const_iterator end() const;
    virtual size_t capacity() const;
    virtual bool empty() const;
    virtual size_t size() const;
    virtual size_t max_size() const;
    // Insertion can move the storage, so continue with the returned iterator instead of one
    // obtained earlier.
    virtual iterator insert(iterator pos, const T& val);
    virtual void insert(size_t uiIndex, const T& val);
    virtual void push_back(const T& val);
    virtual void pop_back();
    virtual void reserve(size_t uiSize);
    // The default T() is a null pointer, so growing from 2 to 5 without a val adds three null
    // entries that readers must be ready for.
    virtual void resize(size_t uiSize, const T& val = T());
    virtual T& operator[](size_t uiIndex);
    virtual const T& operator[](size_t uiIndex) const;

private:
    // Index of an iterator's position; throws unless it lies in [0, limit].
    size_t IndexOf(const iterator& pos, size_t limit) const;

    // Copying this vector copies addresses only, so two lists can refer to the same nodes.
    std::vector<T> m_items;
};

// Suppresses implicit instantiation, so including units share one explicit instantiation per
// element type. Supporting another element type needs a matching instantiation of its own.
extern template class PointerVectorBase<GenApi::INode*>;
extern template class PointerVectorBase<GenApi::IValue*>;

/*
 * Storage and operations shared by the number vectors. Indexing is checked:
 * an index at or beyond size() throws GENICAM_ERR_OUT_OF_RANGE.
 */
template <class Value>
class AutoVectorBase
{
public:
    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    static void* operator new[](size_t size);
    static void operator delete[](void* pointer);

    AutoVectorBase();
    AutoVectorBase(const AutoVectorBase& other);
    explicit AutoVectorBase(size_t n);
    // The values end up in this object's own storage, so the caller's vector need not outlive it.
    explicit AutoVectorBase(const std::vector<Value>& values);
    AutoVectorBase& operator=(const AutoVectorBase& other);
    virtual ~AutoVectorBase();

    virtual Value& operator[](size_t index);
    virtual const Value& operator[](size_t index) const;
    virtual size_t size() const;
    // Growth may reallocate, which invalidates references obtained earlier from operator[].
    virtual void push_back(const Value& value);

private:
    std::vector<Value> m_values;
};

extern template class AutoVectorBase<int64_t>;
extern template class AutoVectorBase<double>;

}  // namespace Corvex::internal

namespace Corvex::GenApi
{

// A list of nodes, e.g. the children of a node.
class node_vector : public internal::PointerVectorBase<INode*>
{
public:
    // Constructors are not inherited implicitly, so the base's set is declared again here. The
    // class adds no data of its own.
    node_vector();
    explicit node_vector(size_t uiSize);
    node_vector(const node_vector& other);
    node_vector& operator=(const node_vector& other);
    ~node_vector() override;
};
// An alias and not a new type, so both names can be used interchangeably in signatures.
typedef node_vector NodeList_t;

// A list of features, e.g. those a selector selects.
class value_vector : public internal::PointerVectorBase<IValue*>
{
public:
    value_vector();
    explicit value_vector(size_t uiSize);
    value_vector(const value_vector& other);
    value_vector& operator=(const value_vector& other);
    ~value_vector() override;
};
typedef value_vector FeatureList_t;

// The valid values of an integer feature.
class int64_autovector_t : public internal::AutoVectorBase<int64_t>
{
public:
    int64_autovector_t();
    int64_autovector_t(const int64_autovector_t& other);
    // Explicit because the argument is a count: int64_autovector_t(5) asks for n = 5 elements, not
    // for a list holding the value 5.
    explicit int64_autovector_t(size_t n);
    explicit int64_autovector_t(const std::vector<int64_t>& values);
    int64_autovector_t& operator=(const int64_autovector_t& other);
    ~int64_autovector_t() override;
};

// The valid values of a floating-point feature.
class double_autovector_t : public internal::AutoVectorBase<double>
{
public:
    double_autovector_t();
    double_autovector_t(const double_autovector_t& other);
    // The argument is a count even if written as a fraction: double_autovector_t(2.5) converts to
    // n = 2 and does not make a list holding 2.5.
    explicit double_autovector_t(size_t n);
    explicit double_autovector_t(const std::vector<double>& values);
    double_autovector_t& operator=(const double_autovector_t& other);
    ~double_autovector_t() override;
};

}  // namespace Corvex::GenApi
