#pragma once

// Spreads the rows (or tasks) of a conversion over the calling thread and the
// threads of a process-wide worker pool. The pool's threads are started the
// first time a job asks for them and sleep between jobs, so a conversion pays
// a wake-up, not a thread start. Work is handed out in chunks taken in turn,
// so a helper that starts late (another process holds the core) takes fewer
// chunks instead of holding everyone up. Used by every conversion pass and by
// decompression.

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace Corvex::internal
{

// Below this many rows per chunk a hand-over costs more than it saves.
inline constexpr size_t kMinRowsPerBand = 16;

// Chunks handed out per participating thread: enough to even out a late start.
inline constexpr size_t kChunksPerThread = 8;

// fn(begin, end) over chunks of at most chunk items covering [0, count), run by
// the calling thread and at most helpers pool threads; returns when every chunk
// has ended and rethrows the first failure (the chunks not yet started are then
// skipped). The body is passed as a plain function pointer and context, so the
// pool itself is not a template.
void RunChunked(size_t count, size_t chunk, unsigned helpers, void (*body)(const void*, size_t, size_t),
                const void* context);

// Runs fn(begin, end) over contiguous parts of [0, count) on up to bands
// threads, the calling thread among them; with one band, in one call.
template <class Fn>
void ParallelBands(size_t count, size_t bands, size_t minChunk, Fn&& fn)
{
    if (bands <= 1 || count <= minChunk)
    {
        fn(size_t{0}, count);
        return;
    }
    const size_t chunk = std::max(minChunk, (count + bands * kChunksPerThread - 1) / (bands * kChunksPerThread));
    using Body = std::remove_reference_t<Fn>;
    RunChunked(
        count, chunk, static_cast<unsigned>(bands - 1),
        [](const void* context, size_t begin, size_t end) {
            (*static_cast<Body*>(const_cast<void*>(context)))(begin, end);
        },
        &fn);
}

// fn(y0, y1) over bands of rows on up to threads threads (fewer when the image
// is too short to give each thread kMinRowsPerBand rows).
template <class Fn>
void ParallelRows(size_t rows, unsigned threads, Fn&& fn)
{
    ParallelBands(rows, std::max<size_t>(1, std::min<size_t>(threads, rows / kMinRowsPerBand)), kMinRowsPerBand, fn);
}

// fn(task) for every task in [0, tasks), spread over up to threads threads.
template <class Fn>
void ParallelTasks(size_t tasks, unsigned threads, Fn&& fn)
{
    ParallelBands(tasks, std::max<size_t>(1, std::min<size_t>(threads, tasks)), 1, [&](size_t begin, size_t end) {
        for (size_t task = begin; task < end; ++task)
            fn(task);
    });
}

}  // namespace Corvex::internal
