/*
 * Exercises the library's list containers: the string list, the two pointer lists and the two
 * numeric lists. The pointer lists share one set of typed tests and the numeric lists another, so
 * a test body runs once for each of its two types. Normal use is checked by following a list
 * through a series of edits, where later expectations depend on the earlier steps. Bad positions
 * go through one helper that expects the library's out-of-range error.
 */
#include "Corvex/Exception.h"
#include "Corvex/GenApi/Containers.h"
#include "Corvex/GenICam/GCStringVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using namespace Corvex::GenApi;
using Corvex::GenICam::gcstring;
using Corvex::GenICam::gcstring_vector;

// Passes only when the action throws the library's exception with the out-of-range code. A missing
// exception is recorded without ending the test, so later calls are still checked; an exception of
// another type is not caught here.
void ExpectOutOfRange(const std::function<void()>& action, const char* what)
{
    SCOPED_TRACE(what);
    try
    {
        action();
        ADD_FAILURE() << "no exception";
    }
    catch (const Corvex::Exception& error)
    {
        EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_OUT_OF_RANGE) << error.GetFullErrorMessage();
    }
}

// ---- gcstring_vector ----

TEST(GCStringVector, ListOperations)
{
    // The list goes x x, then x x c, a x x c, a x x c end, and after erasing index 1, a x c end.
    gcstring_vector list(2, gcstring("x"));
    EXPECT_EQ(list.size(), 2u);
    list.push_back("c");
    list.insert(0, "a");
    // Inserting at size() is allowed and appends.
    list.insert(list.size(), "end");
    list.erase(1);
    const std::array<const char*, 4> expected = {"a", "x", "c", "end"};
    // The size has to match first, because at() in the loop would otherwise throw.
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list.at(i), expected[i]);
    EXPECT_EQ(list.front(), "a");
    EXPECT_EQ(list.back(), "end");
    EXPECT_EQ(list[2], "c");
    EXPECT_EQ(list.end() - list.begin(), 4);

    // Taken before the list shrinks to one entry, to show that a copy keeps its own four entries
    // and can restore the list later.
    const gcstring_vector copy(list);
    list.pop_back();
    list.resize(1);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(copy.size(), 4u);
    list = copy;
    EXPECT_EQ(list.back(), "end");
    list.clear();
    EXPECT_TRUE(list.empty());

    const std::unique_ptr<gcstring_vector> heap(new gcstring_vector(3));
    // Reserving space must not change the number of entries.
    heap->reserve(10);
    EXPECT_EQ(heap->size(), 3u);
}

TEST(GCStringVector, PositionsAreChecked)
{
    // With two entries, index 2 is already too far for at and erase, but it would be a valid
    // append for insert, so insert is tried with 3.
    gcstring_vector list(2);
    const gcstring_vector empty;
    ExpectOutOfRange([&] { list.at(2); }, "at");
    ExpectOutOfRange([&] { empty.at(0); }, "const at");
    ExpectOutOfRange([&] { list.erase(2); }, "erase");
    ExpectOutOfRange([&] { list.insert(3, "x"); }, "insert");
    ExpectOutOfRange([&] { empty.front(); }, "front");
    ExpectOutOfRange([&] { empty.back(); }, "back");
    ExpectOutOfRange([] { gcstring_vector().pop_back(); }, "pop_back");
}

// ---- node_vector and value_vector ----

template <class Vector>
class PointerVectorTest : public ::testing::Test
{
protected:
    using T = typename Vector::T;

    // Distinct non-null element values; never dereferenced.
    T Element(size_t i) { return reinterpret_cast<T>(&m_slots[i]); }

    std::array<int, 8> m_slots{};
};

using PointerVectorTypes = ::testing::Types<node_vector, value_vector>;
TYPED_TEST_SUITE(PointerVectorTest, PointerVectorTypes);

TYPED_TEST(PointerVectorTest, ElementAccessAndModification)
{
    TypeParam list;
    EXPECT_TRUE(list.empty());
    for (size_t i = 0; i < 4; ++i)
        list.push_back(this->Element(i));
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(list.at(1), this->Element(1));
    EXPECT_EQ(list[2], this->Element(2));
    EXPECT_EQ(list.front(), this->Element(0));
    EXPECT_EQ(list.back(), this->Element(3));

    // The explicit size_t selects the overload that takes an index rather than the one that takes
    // an iterator.
    list.insert(size_t{0}, this->Element(5));  // 5 0 1 2 3
    list.erase(size_t{2});                     // 5 0 2 3
    list.pop_back();                           // 5 0 2
    const std::vector<typename TypeParam::T> expected = {this->Element(5), this->Element(0), this->Element(2)};
    EXPECT_TRUE(std::equal(list.begin(), list.end(), expected.begin(), expected.end()));

    const TypeParam copy(list);
    // Growing from 3 to 5 entries fills the new places with null.
    list.resize(5);
    EXPECT_EQ(list.at(4), nullptr);
    // Replaces the whole content instead of adding to it, so five entries become two. The copy
    // made earlier still has three.
    list.assign(2, this->Element(7));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(copy.size(), 3u);
    list = copy;
    EXPECT_EQ(list.at(0), this->Element(5));

    list.reserve(32);
    EXPECT_GE(list.capacity(), 32u);
    EXPECT_GE(list.max_size(), list.capacity());
    EXPECT_EQ(TypeParam(3).size(), 3u);
    EXPECT_EQ(TypeParam(3).at(2), nullptr);
    list.clear();
    EXPECT_TRUE(list.empty());

    const std::unique_ptr<TypeParam> heap(new TypeParam(2));
    EXPECT_EQ(heap->size(), 2u);
}

// Follows one iterator through the operators, then checks conversion to a const iterator and the
// positions that insert and erase return.
TYPED_TEST(PointerVectorTest, Iterators)
{
    TypeParam list;
    for (size_t i = 0; i < 3; ++i)
        list.push_back(this->Element(i));

    // The iterator moves to 1, then it++ yields 1 and moves to 2, and it-- yields 2 and moves back
    // to 1. The checks that follow rely on it standing at index 1.
    typename TypeParam::iterator it = list.begin();
    EXPECT_EQ(*it, this->Element(0));
    EXPECT_EQ(*++it, this->Element(1));
    EXPECT_EQ(*it++, this->Element(1));
    EXPECT_EQ(*it--, this->Element(2));
    EXPECT_EQ(*(it + 1), this->Element(2));
    EXPECT_EQ(*(list.end() - 1), this->Element(2));
    EXPECT_EQ(list.end() - list.begin(), 3);
    EXPECT_TRUE(list.begin() < list.end());
    EXPECT_TRUE(list.begin() != list.end());
    // The arrow operator gives the address of the slot in the list, not the pointer stored in it.
    EXPECT_EQ(it.operator->(), &list.at(1));

    const TypeParam& constList = list;
    typename TypeParam::const_iterator constIt = list.begin();  // from iterator
    EXPECT_TRUE(constIt == constList.begin());
    EXPECT_EQ(constList.end() - constIt, 3);
    EXPECT_EQ(*(constIt + 2), this->Element(2));

    // insert/erase by iterator return the position of the affected element.
    auto inserted = list.insert(list.begin() + 1, this->Element(6));  // 0 6 1 2
    EXPECT_EQ(*inserted, this->Element(6));
    // Begin and end are fetched again for each edit, because an insert may move the storage and
    // leave older iterators dangling.
    auto appended = list.insert(list.end(), this->Element(7));  // 0 6 1 2 7
    EXPECT_EQ(*appended, this->Element(7));
    auto next = list.erase(list.begin());  // 6 1 2 7
    EXPECT_EQ(*next, this->Element(6));
    // Erasing the last entry has no following element to return, so the result is the new end.
    const auto afterLast = list.erase(list.end() - 1);  // 6 1 2
    EXPECT_EQ(afterLast, list.end());
    EXPECT_EQ(list.size(), 3u);

    for (auto element : constList)
        EXPECT_NE(element, nullptr);
}

TYPED_TEST(PointerVectorTest, PositionsAreChecked)
{
    TypeParam list(2);
    TypeParam other(2);
    const TypeParam empty;
    ExpectOutOfRange([&] { list.at(2); }, "at");
    ExpectOutOfRange([&] { empty.at(0); }, "const at");
    ExpectOutOfRange([&] { list.erase(size_t{2}); }, "erase index");
    // The end position is refused for erase although insert accepts it, since no element stands
    // there.
    ExpectOutOfRange([&] { list.erase(list.end()); }, "erase end");
    // The other list has the same size and its first position is valid there, so a size check is
    // not enough: the list must notice that the iterator does not belong to it.
    ExpectOutOfRange([&] { list.erase(other.begin()); }, "erase foreign iterator");
    ExpectOutOfRange([&] { list.insert(size_t{3}, nullptr); }, "insert index");
    ExpectOutOfRange([&] { list.insert(list.end() + 1, nullptr); }, "insert past end");
    ExpectOutOfRange([&] { empty.front(); }, "front");
    ExpectOutOfRange([&] { empty.back(); }, "back");
    ExpectOutOfRange([] { TypeParam().pop_back(); }, "pop_back");
}

// ---- int64_autovector_t and double_autovector_t ----

template <class Vector>
class AutoVectorTest : public ::testing::Test
{
};

using AutoVectorTypes = ::testing::Types<int64_autovector_t, double_autovector_t>;
TYPED_TEST_SUITE(AutoVectorTest, AutoVectorTypes);

TYPED_TEST(AutoVectorTest, ValuesCopiesAndBounds)
{
    using Value = std::remove_cvref_t<decltype(std::declval<TypeParam&>()[0])>;
    TypeParam values(std::vector<Value>{1, 2, 3});
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[2], Value(3));
    values.push_back(Value(4));
    values[0] = Value(10);

    // Copied after the first entry became 10 but before the second becomes 20, so the copy must
    // show 10 and still 2.
    const TypeParam copy(values);
    values[1] = Value(20);
    EXPECT_EQ(copy[0], Value(10));
    EXPECT_EQ(copy[1], Value(2));
    EXPECT_EQ(copy.size(), 4u);

    TypeParam assigned;
    EXPECT_EQ(assigned.size(), 0u);
    assigned = copy;
    EXPECT_EQ(assigned[3], Value(4));
    EXPECT_EQ(TypeParam(5).size(), 5u);
    // A list built from a size alone is filled with zeros.
    EXPECT_EQ(TypeParam(5)[4], Value(0));

    // Unlike std::vector, the index operator itself checks the position. Four entries make 4 the
    // first bad index, and the const form must check too.
    ExpectOutOfRange([&] { values[4]; }, "index");
    ExpectOutOfRange([&] { copy[99]; }, "const index");
    ExpectOutOfRange([] { TypeParam()[0]; }, "empty");

    const std::unique_ptr<TypeParam> heap(new TypeParam(copy));
    EXPECT_EQ(heap->size(), 4u);
}

}  // namespace
