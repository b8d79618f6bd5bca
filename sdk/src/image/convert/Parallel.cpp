#include "image/convert/Parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Corvex::internal
{
namespace
{

inline void CpuRelax() noexcept
{
#if defined(__x86_64__)
    _mm_pause();
#endif
}

// One call of RunChunked. It lives on the caller's stack; the pool only holds
// its address while the caller waits for the helpers that joined it.
struct Job
{
    Job(size_t count_, size_t chunk_, void (*body_)(const void*, size_t, size_t), const void* context_)
        : count(count_), chunk(chunk_), chunks((count_ + chunk_ - 1) / chunk_), body(body_), context(context_)
    {
    }

    size_t count;
    size_t chunk;
    size_t chunks;
    void (*body)(const void*, size_t, size_t);
    const void* context;
    std::atomic<size_t> next{0};
    unsigned seatsLeft{0};     // helpers that may still join; guarded by the pool's mutex
    unsigned working{0};       // helpers inside Work; guarded by the pool's mutex
    std::exception_ptr error;  // the first failure; guarded by errorMutex
    std::mutex errorMutex;

    void Work() noexcept
    {
        for (size_t c = next.fetch_add(1, std::memory_order_relaxed); c < chunks;
             c = next.fetch_add(1, std::memory_order_relaxed))
        {
            const size_t begin = c * chunk;
            try
            {
                body(context, begin, std::min(count, begin + chunk));
            }
            catch (...)
            {
                const std::scoped_lock lock(errorMutex);
                if (!error)
                    error = std::current_exception();
                next.store(chunks, std::memory_order_relaxed);
            }
        }
    }
};

// The helper threads and what they share: the jobs with seats left and the
// locks to hand them out.
class Crew
{
public:
    Crew() = default;
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    ~Crew()
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_workers.clear();  // joins
    }

    void Run(Job& job, unsigned helpers)
    {
        {
            const std::scoped_lock lock(m_mutex);
            while (m_workers.size() < helpers)
                m_workers.emplace_back([this] { Serve(); });
            job.seatsLeft = helpers;
            m_queue.push_back(&job);
            m_queued.store(m_queue.size(), std::memory_order_release);
        }
        if (helpers == 1)
            m_wake.notify_one();
        else
            m_wake.notify_all();
        job.Work();
        std::unique_lock lock(m_mutex);
        // Every chunk is taken: seats nobody took are withdrawn, and the job
        // may end once the helpers inside it have left.
        if (const auto it = std::find(m_queue.begin(), m_queue.end(), &job); it != m_queue.end())
            m_queue.erase(it);
        m_queued.store(m_queue.size(), std::memory_order_relaxed);
        m_left.wait(lock, [&] { return job.working == 0; });
    }

private:
    // A sleeping helper on a virtual machine takes tens to hundreds of
    // microseconds to run again after it is woken, a large part of a
    // conversion of one frame. So after a job a helper first watches for the
    // next one for a short while: back-to-back conversions (a stream, a batch)
    // find it awake, and an idle process sleeps after kSpin.
    static constexpr std::chrono::microseconds kSpin{200};

    void WatchForWork() const noexcept
    {
        const auto until = std::chrono::steady_clock::now() + kSpin;
        while (m_queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
            CpuRelax();
    }

    void Serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            if (m_queue.empty() && !m_stopping)
            {
                lock.unlock();
                WatchForWork();
                lock.lock();
            }
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            Job& job = *m_queue.front();
            ++job.working;
            if (--job.seatsLeft == 0)
                m_queue.pop_front();
            m_queued.store(m_queue.size(), std::memory_order_relaxed);
            lock.unlock();
            job.Work();
            lock.lock();
            if (--job.working == 0)
                m_left.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;   // a job was queued, or the crew stops
    std::condition_variable m_left;   // a helper left its job
    std::deque<Job*> m_queue;         // jobs with seats left
    std::atomic<size_t> m_queued{0};  // m_queue's size, for helpers watching without the lock
    bool m_stopping = false;
    std::vector<std::jthread> m_workers;  // last member: joined before the rest is destroyed
};

// The process's one crew, started lazily.
class WorkerPool
{
public:
    static WorkerPool& Instance()
    {
        static WorkerPool pool;
        return pool;
    }

    void Run(Job& job, unsigned helpers) { m_crew->Run(job, helpers); }

private:
    WorkerPool() { pthread_atfork(nullptr, nullptr, &AfterForkInChild); }

    // A child of fork() has only the thread that forked: the parent's helpers
    // do not exist there, and the locks they used may be held by nobody
    // forever. The child lets the parent's crew go without destroying it
    // (joining threads that do not exist would never return) and gets its own.
    static void AfterForkInChild() noexcept
    {
        WorkerPool& pool = Instance();
        static_cast<void>(pool.m_crew.release());  // left behind on purpose, see above
        pool.m_crew = std::make_unique<Crew>();
    }

    std::unique_ptr<Crew> m_crew = std::make_unique<Crew>();
};

}  // namespace

void RunChunked(size_t count, size_t chunk, unsigned helpers, void (*body)(const void*, size_t, size_t),
                const void* context)
{
    Job job(count, chunk, body, context);
    helpers = job.chunks > 1 ? static_cast<unsigned>(std::min<size_t>(helpers, job.chunks - 1)) : 0;
    if (helpers == 0)
        job.Work();
    else
        WorkerPool::Instance().Run(job, helpers);
    if (job.error)
        std::rethrow_exception(job.error);
}

}  // namespace Corvex::internal
