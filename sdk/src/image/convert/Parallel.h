#pragma once

// Splits a row range (or a set of tasks) into contiguous bands, one per
// thread; the calling thread works the first band. Used by every conversion
// pass and by decompression.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace Corvex::internal
{

// Below this many rows per band a thread costs more than it saves.
inline constexpr size_t kMinRowsPerBand = 16;

// Runs fn(begin, end) over bands contiguous parts of [0, count), one per
// thread, the calling thread taking the first; rethrows the first failure
// once all have ended.
template <class Fn>
void ParallelBands(size_t count, size_t bands, Fn&& fn)
{
    if (bands <= 1)
    {
        fn(size_t{0}, count);
        return;
    }
    std::vector<std::exception_ptr> errors(bands);
    {
        std::vector<std::jthread> workers;
        workers.reserve(bands - 1);
        auto bandStart = [&](size_t b) { return count * b / bands; };
        for (size_t b = 1; b < bands; ++b)
            workers.emplace_back([&, b] {
                try
                {
                    fn(bandStart(b), bandStart(b + 1));
                }
                catch (...)
                {
                    errors[b] = std::current_exception();
                }
            });
        try
        {
            fn(bandStart(0), bandStart(1));
        }
        catch (...)
        {
            errors[0] = std::current_exception();
        }
    }
    for (auto& error : errors)
        if (error)
            std::rethrow_exception(error);
}

template <class Fn>
void ParallelRows(size_t rows, unsigned threads, Fn&& fn)
{
    ParallelBands(rows, std::max<size_t>(1, std::min<size_t>(threads, rows / kMinRowsPerBand)), fn);
}

// fn(task) for every task in [0, tasks), spread over up to threads threads.
template <class Fn>
void ParallelTasks(size_t tasks, unsigned threads, Fn&& fn)
{
    ParallelBands(tasks, std::max<size_t>(1, std::min<size_t>(threads, tasks)), [&](size_t begin, size_t end) {
        for (size_t task = begin; task < end; ++task)
            fn(task);
    });
}

}  // namespace Corvex::internal
