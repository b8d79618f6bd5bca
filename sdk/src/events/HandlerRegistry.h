#pragma once

// The handlers registered for one kind of event on one object (the system,
// an interface, a camera or a stream).

#include "Corvex/EventHandler.h"

#include <cxxabi.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Corvex::internal
{

/*
 * Calls run without the registry's lock, so a handler may register or
 * unregister handlers (itself included) from its callback. Removing a handler
 * waits until calls of it on other threads have returned; removal from the
 * handler's own callback returns at once. Handlers hold weak links to the
 * registries they are in, so their destructor can detach them.
 */
class HandlerRegistry : public std::enable_shared_from_this<HandlerRegistry>
{
public:
    struct Registration
    {
        EventHandler* handler;
        uint64_t key;      // stream index, or 0
        std::string name;  // device event name, or empty for all
    };

    static std::shared_ptr<HandlerRegistry> Create();

    // Refuses (CORVEX_ERR_INVALID_PARAMETER) a handler already registered here.
    void Add(EventHandler& handler, uint64_t key = 0, std::string name = {});
    // False when the handler is not registered here.
    bool Remove(EventHandler& handler) noexcept;
    void RemoveAll() noexcept;
    bool Contains(const EventHandler& handler) const;
    size_t Size() const;

    // Calls fn(registration) for every handler registered when the call
    // reaches it. Exceptions from fn are caught and reported through onError.
    template <class Fn>
    void ForEach(Fn&& fn);

    void SetErrorReporter(std::function<void(const std::string&)> reporter);
    // Hands a failure nobody can be told about to the error reporter, if any.
    void Report(const std::string& text);

private:
    struct Entry
    {
        uint64_t id;
        Registration registration;
        int active = 0;
        std::vector<std::thread::id> callers;
        bool removed = false;
    };

    HandlerRegistry() = default;
    Entry* Find(uint64_t id);
    bool Begin(uint64_t id, Registration& out);
    void End(uint64_t id);
    std::vector<uint64_t> Snapshot() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::list<Entry> m_entries;
    uint64_t m_nextId = 1;
    std::function<void(const std::string&)> m_reporter;
};

template <class Fn>
void HandlerRegistry::ForEach(Fn&& fn)
{
    for (uint64_t id : Snapshot())
    {
        Registration registration{};
        if (!Begin(id, registration))
            continue;
        try
        {
            fn(registration);
        }
        catch (abi::__forced_unwind&)
        {
            // The thread is being ended (a host interpreter exiting under a
            // handler): the unwind must go on, and whoever waits for this call
            // to finish must not wait for ever.
            End(id);
            throw;
        }
        catch (const std::exception& e)
        {
            Report(std::string("An event handler failed: ") + e.what());
        }
        catch (...)
        {
            Report("An event handler failed with an unknown exception.");
        }
        End(id);
    }
}

}  // namespace Corvex::internal
