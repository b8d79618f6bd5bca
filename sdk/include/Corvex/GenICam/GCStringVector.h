#pragma once

#include "Corvex/GenICam/GCString.h"

#include <cstddef>
#include <vector>

namespace Corvex::GenICam
{

/*
 * A list of strings, allocated through its own operators like gcstring.
 * at(), front(), back(), pop_back(), erase() and insert() check their
 * position and throw GENICAM_ERR_OUT_OF_RANGE; operator[] does not.
 */
class gcstring_vector
{
public:
    static void* operator new(size_t size);
    static void operator delete(void* pointer);
    static void* operator new[](size_t size);
    static void operator delete[](void* pointer);

    gcstring_vector();
    gcstring_vector(const gcstring_vector& other);
    explicit gcstring_vector(size_t n, const gcstring& val = gcstring());
    virtual ~gcstring_vector();
    gcstring_vector& operator=(const gcstring_vector& other);

    size_t size() const;
    bool empty() const;
    void clear();
    void reserve(size_t n);
    void resize(size_t n, const gcstring& val = gcstring());

    void push_back(const gcstring& val);
    void pop_back();
    void erase(size_t index);
    // index may equal size() to append.
    void insert(size_t index, const gcstring& val);

    gcstring& at(size_t index);
    const gcstring& at(size_t index) const;
    gcstring& operator[](size_t index);
    const gcstring& operator[](size_t index) const;
    gcstring& front();
    const gcstring& front() const;
    gcstring& back();
    const gcstring& back() const;

    gcstring* begin();
    const gcstring* begin() const;
    gcstring* end();
    const gcstring* end() const;

private:
    std::vector<gcstring> m_items;
};

}  // namespace Corvex::GenICam

namespace Corvex::GenApi
{
typedef Corvex::GenICam::gcstring_vector StringList_t;
}  // namespace Corvex::GenApi
