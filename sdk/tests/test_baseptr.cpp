/*
 * Checks a reference-counted pointer by letting it own objects that count themselves. Such an
 * object raises a counter held by the test when it is built and lowers it when it is destroyed, so
 * a final value of 0 means one delete per object, while a leak leaves it above 0 and a double
 * delete can push it below. The early tests cover null, copying, moving and deleting through a
 * base type in one thread; the last two do the copying and dropping from several threads. The
 * counter must outlive the pointers, so the tests declare it first.
 */
#include "Corvex/BasePtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Corvex::BasePtr;

// Counts live instances in a counter owned by the test.
class Tracked
{
public:
    explicit Tracked(std::atomic<int>& alive) : m_alive(alive) { ++m_alive; }
    // Virtual, so deleting a derived object through a Tracked pointer is well defined.
    virtual ~Tracked() { --m_alive; }
    int Value() const { return 7; }

private:
    // Atomic because the last owner may let go, and so run the destructor, on another thread.
    std::atomic<int>& m_alive;
};

class DerivedTracked : public Tracked
{
public:
    using Tracked::Tracked;
    int Extra() const { return 9; }
};

TEST(BasePtr, EmptyPointers)
{
    // Three ways to get an empty pointer: no argument, a null literal and a typed null raw
    // pointer. They must behave alike, with a use count of 0 rather than 1.
    const BasePtr<Tracked> defaulted;
    const BasePtr<Tracked> fromNull(nullptr);
    const BasePtr<Tracked> fromNullRaw(static_cast<Tracked*>(nullptr));
    for (const auto* empty : {&defaulted, &fromNull, &fromNullRaw})
    {
        EXPECT_FALSE(empty->IsValid());
        EXPECT_FALSE(static_cast<bool>(*empty));
        EXPECT_EQ(empty->get(), nullptr);
        EXPECT_EQ(empty->UseCount(), 0);
        EXPECT_TRUE(*empty == nullptr);
        EXPECT_TRUE(*empty == 0);
        EXPECT_FALSE(*empty != 0);
        EXPECT_TRUE(*empty == defaulted);
    }
}

TEST(BasePtr, NullDereferenceThrows)
{
    const BasePtr<Tracked> empty;
    try
    {
        (void)empty->Value();
        // Reached only if the dereference did not throw.
        FAIL() << "no exception";
    }
    catch (const Corvex::Exception& error)
    {
        EXPECT_EQ(error.GetError(), Corvex::CORVEX_ERR_INVALID_HANDLE);
        EXPECT_STREQ(error.GetErrorMessage(), "Unable to dereference null pointer.");
    }
}

TEST(BasePtr, CopiesShareAndTheLastOneDeletes)
{
    // The inner scope ends the life of all the pointers before the final count is read.
    std::atomic<int> alive = 0;
    {
        BasePtr<Tracked> first(new Tracked(alive));
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(first.UseCount(), 1);
        EXPECT_EQ(first->Value(), 7);
        EXPECT_TRUE(first != nullptr);
        EXPECT_TRUE(first != 0);

        BasePtr<Tracked> second(first);
        EXPECT_EQ(first.UseCount(), 2);
        EXPECT_TRUE(first == second);
        EXPECT_EQ(first.get(), second.get());

        BasePtr<Tracked> third;
        third = second;
        EXPECT_EQ(first.UseCount(), 3);

        // A move hands over the reference instead of adding one: first, second and moved are now
        // the three owners, and third is empty.
        BasePtr<Tracked> moved(std::move(third));
        EXPECT_FALSE(third.IsValid());
        EXPECT_EQ(first.UseCount(), 3);

        // Assigning null and assigning an empty pointer both release a reference, which takes the
        // count from 3 to 1.
        second = nullptr;
        moved = BasePtr<Tracked>();
        EXPECT_EQ(first.UseCount(), 1);

        BasePtr<Tracked> other(new Tracked(alive));
        EXPECT_EQ(alive, 2);
        EXPECT_TRUE(first != other);
        other = first;  // drops the second object
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(first.UseCount(), 2);

        first = first;  // self-assignment keeps the object
        EXPECT_EQ(first.UseCount(), 2);
    }
    EXPECT_EQ(alive, 0);
}

TEST(BasePtr, DeletesThroughTheBaseType)
{
    std::atomic<int> alive = 0;
    {
        const BasePtr<DerivedTracked, Tracked> derived(new DerivedTracked(alive));
        EXPECT_EQ(derived->Extra(), 9);
        const BasePtr<Tracked, Tracked> base(derived);  // converting copy
        EXPECT_EQ(base.get(), derived.get());
        // The converted pointer joins the existing count. With a count of its own, the object
        // would be deleted twice.
        EXPECT_EQ(derived.UseCount(), 2);
    }
    EXPECT_EQ(alive, 0);
}

TEST(BasePtr, ConcurrentCopiesKeepAnExactCount)
{
    std::atomic<int> alive = 0;
    BasePtr<Tracked> shared(new Tracked(alive));
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    {
        // The jthread destructors join at the end of this scope, so the count below is read after
        // all the threads have finished.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back([&shared] {
                for (int i = 0; i < kRounds; ++i)
                {
                    // A round adds two references, since the move adds none, so with 8 threads up
                    // to 17 owners exist at once. A lost update would leave the count off 1 at the
                    // end or delete the object early.
                    BasePtr<Tracked> copy(shared);
                    BasePtr<Tracked> another;
                    another = copy;
                    BasePtr<Tracked> moved(std::move(copy));
                    ASSERT_EQ(moved->Value(), 7);
                }
            });
        }
    }
    EXPECT_EQ(shared.UseCount(), 1);
    EXPECT_EQ(alive, 1);
    shared = nullptr;
    EXPECT_EQ(alive, 0);
}

TEST(BasePtr, ConcurrentLastDropsDeleteOnce)
{
    std::atomic<int> alive = 0;
    // The race depends on timing, so it is repeated with a fresh object per round.
    for (int round = 0; round < 200; ++round)
    {
        BasePtr<Tracked> original(new Tracked(alive));
        std::atomic<bool> go = false;
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t)
        {
            // Each thread owns its own copy, and mutable lets the lambda assign to it. Waiting for
            // the flag makes the drops happen close together.
            threads.emplace_back([copy = original, &go]() mutable {
                while (!go)
                    std::this_thread::yield();
                copy = nullptr;
            });
        }
        // Dropped before the flag is set, so the last owner is one of the four threads and not
        // this one.
        original = nullptr;
        go = true;
        threads.clear();  // joins
        ASSERT_EQ(alive, 0) << "round " << round;
    }
}

}  // namespace
