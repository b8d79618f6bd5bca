// The worker pool behind every conversion: each row or task is done exactly
// once, no more threads than asked work on one call, failures come back to the
// caller after every chunk has ended, and calls from several threads at once
// (or from inside a running job) neither mix up nor deadlock, and a child of
// fork() gets helpers of its own.

#include "image/convert/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace Corvex::internal;

namespace
{

// How often each item of [0, count) was visited.
std::vector<int> VisitRows(size_t count, unsigned threads)
{
    std::vector<std::atomic<int>> visits(count);
    ParallelRows(count, threads, [&](size_t begin, size_t end) {
        EXPECT_LE(begin, end);
        EXPECT_LE(end, count);
        for (size_t i = begin; i < end; ++i)
            visits[i].fetch_add(1);
    });
    return {visits.begin(), visits.end()};
}

TEST(WorkerPool, EveryRowAndTaskExactlyOnce)
{
    for (size_t count : {0u, 1u, 15u, 16u, 17u, 33u, 100u, 1200u, 4099u})
        for (unsigned threads : {1u, 2u, 3u, 8u})
        {
            SCOPED_TRACE(::testing::Message() << count << " rows on " << threads << " threads");
            EXPECT_EQ(VisitRows(count, threads), std::vector<int>(count, 1));
            std::vector<std::atomic<int>> tasks(count);
            ParallelTasks(count, threads, [&](size_t task) { tasks[task].fetch_add(1); });
            EXPECT_EQ(std::vector<int>(tasks.begin(), tasks.end()), std::vector<int>(count, 1));
        }
}

TEST(WorkerPool, NoMoreThreadsThanAskedAndOneMeansTheCaller)
{
    for (unsigned threads : {1u, 2u, 3u})
    {
        std::mutex mutex;
        std::set<std::thread::id> seen;
        ParallelTasks(64, threads, [&](size_t) {
            // Long enough for helpers to wake and take part.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const std::scoped_lock lock(mutex);
            seen.insert(std::this_thread::get_id());
        });
        EXPECT_LE(seen.size(), threads);
        if (threads == 1)
            EXPECT_EQ(seen, std::set{std::this_thread::get_id()});
    }
}

TEST(WorkerPool, FailureReachesTheCallerAfterEveryChunkEnded)
{
    for (unsigned threads : {1u, 2u, 4u})
    {
        std::atomic<int> running{0};
        std::atomic<int> ran{0};
        try
        {
            ParallelTasks(200, threads, [&](size_t task) {
                running.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                ran.fetch_add(1);
                running.fetch_sub(1);
                if (task == 3)
                    throw std::runtime_error("task 3 failed");
            });
            ADD_FAILURE() << "no exception on " << threads << " threads";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "task 3 failed");
        }
        EXPECT_EQ(running.load(), 0) << "a chunk still ran after the call returned";
        EXPECT_GE(ran.load(), 4);
        // The pool still works afterwards.
        EXPECT_EQ(VisitRows(500, threads), std::vector<int>(500, 1));
    }
}

TEST(WorkerPool, ConcurrentAndNestedCallsStayApart)
{
    constexpr size_t kRows = 300;
    std::vector<std::jthread> callers;
    std::atomic<int> failures{0};
    for (unsigned caller = 0; caller < 4; ++caller)
        callers.emplace_back([&, caller] {
            for (int round = 0; round < 50; ++round)
            {
                // Each row's value depends on the caller and the row, and rows also run inner jobs.
                std::vector<size_t> out(kRows, 0);
                ParallelRows(kRows, 2 + caller % 2, [&](size_t begin, size_t end) {
                    for (size_t y = begin; y < end; ++y)
                    {
                        std::atomic<size_t> inner{0};
                        ParallelTasks(4, 2, [&](size_t task) { inner.fetch_add(task + 1); });
                        out[y] = y * 10 + caller + inner.load();
                    }
                });
                for (size_t y = 0; y < kRows; ++y)
                    if (out[y] != y * 10 + caller + 10)
                        failures.fetch_add(1);
            }
        });
    callers.clear();
    EXPECT_EQ(failures.load(), 0);
}

TEST(WorkerPool, AForkedChildConvertsAndExits)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer does not follow threads started after a fork";
#elif defined(__SANITIZE_ADDRESS__)
    // Seen: the parent's new helper was still setting itself up inside the
    // sanitizer's allocator when the test forked, and the child's first thread
    // then waited for that allocator lock forever. Plain malloc is safe here.
    GTEST_SKIP() << "the address sanitizer's allocator does not hold its locks across fork";
#else
    ASSERT_EQ(VisitRows(1000, 2), std::vector<int>(1000, 1));  // the parent's pool has a helper now
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        alarm(30);  // a hang ends the child by a signal, which the parent sees
        const bool done = VisitRows(1000, 2) == std::vector<int>(1000, 1);
        std::exit(done ? 0 : 1);  // runs the static destructors, the pool's among them
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(VisitRows(1000, 2), std::vector<int>(1000, 1));
#endif
}

}  // namespace
