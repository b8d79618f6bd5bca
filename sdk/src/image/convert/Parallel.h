#pragma once

// Splits a row range into contiguous bands, one per thread; the calling
// thread works the first band. Used by every conversion pass.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace Corvex::internal
{

// Below this many rows per band a thread costs more than it saves.
inline constexpr size_t kMinRowsPerBand = 16;

template <class Fn>
void ParallelRows(size_t rows, unsigned threads, Fn&& fn)
{
    const size_t bands = std::max<size_t>(1, std::min<size_t>(threads, rows / kMinRowsPerBand));
    if (bands <= 1)
    {
        fn(size_t{0}, rows);
        return;
    }
    std::vector<std::exception_ptr> errors(bands);
    {
        std::vector<std::jthread> workers;
        workers.reserve(bands - 1);
        auto bandStart = [&](size_t b) { return rows * b / bands; };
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

}  // namespace Corvex::internal
