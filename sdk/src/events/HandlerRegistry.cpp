/*
 * Keeps a locked list of handler entries and decides when one may be erased although its callback
 * can still be running. A pass takes the ids from Snapshot, then brackets each call with Begin and
 * End, which count the running calls and note their threads. Remove marks the entry first, so that
 * Begin turns further calls away, and then waits on m_idle until End has brought the count to
 * zero.
 */
#include "events/HandlerRegistry.h"

#include "Internal.h"

#include <algorithm>

namespace Corvex::internal
{

std::shared_ptr<HandlerRegistry> HandlerRegistry::Create()
{
    return std::shared_ptr<HandlerRegistry>(new HandlerRegistry());
}

void HandlerRegistry::Add(EventHandler& handler, uint64_t key, std::string name)
{
    {
        std::lock_guard lock(m_mutex);
        // An entry that is marked removed but still running does not count, so a handler may
        // remove itself and be added again within one callback; the new entry gets a fresh id.
        for (const auto& e : m_entries)
            if (!e.removed && e.registration.handler == &handler)
                CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "The event handler is already registered.");
        Entry entry;
        entry.id = m_nextId++;
        entry.registration = Registration{&handler, key, std::move(name)};
        m_entries.push_back(std::move(entry));
    }
    std::lock_guard link(handler.m_linkMutex);
    handler.m_registries.push_back(weak_from_this());
}

bool HandlerRegistry::Remove(EventHandler& handler) noexcept
{
    {
        std::unique_lock lock(m_mutex);
        auto it = std::ranges::find_if(
            m_entries, [&](const Entry& e) { return !e.removed && e.registration.handler == &handler; });
        if (it == m_entries.end())
            return false;
        it->removed = true;
        // Waiting for a call on this same thread would never end, so in that case the entry stays
        // marked and End erases it.
        const bool fromOwnCallback = std::ranges::find(it->callers, std::this_thread::get_id()) != it->callers.end();
        if (!fromOwnCallback)
        {
            // The wait gives up the lock and End may erase the entry meanwhile, so it is looked up
            // again by id, not through the iterator; a missing entry means its calls are over.
            const uint64_t id = it->id;
            m_idle.wait(lock, [&] {
                const Entry* e = Find(id);
                return e == nullptr || e->active == 0;
            });
            m_entries.remove_if([&](const Entry& e) { return e.id == id; });
        }
    }
    std::lock_guard link(handler.m_linkMutex);
    std::erase_if(handler.m_registries, [&](const std::weak_ptr<HandlerRegistry>& w) {
        auto p = w.lock();
        // Links to registries that no longer exist are cleared out along the way.
        return !p || p.get() == this;
    });
    return true;
}

void HandlerRegistry::RemoveAll() noexcept
{
    // Remove takes m_mutex itself, so the handlers are collected first and removed once the lock
    // is free.
    std::vector<EventHandler*> handlers;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& e : m_entries)
            if (!e.removed)
                handlers.push_back(e.registration.handler);
    }
    for (auto* handler : handlers)
        Remove(*handler);
}

bool HandlerRegistry::Contains(const EventHandler& handler) const
{
    std::lock_guard lock(m_mutex);
    return std::ranges::any_of(m_entries,
                               [&](const Entry& e) { return !e.removed && e.registration.handler == &handler; });
}

size_t HandlerRegistry::Size() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::ranges::count_if(m_entries, [](const Entry& e) { return !e.removed; }));
}

void HandlerRegistry::SetErrorReporter(std::function<void(const std::string&)> reporter)
{
    std::lock_guard lock(m_mutex);
    m_reporter = std::move(reporter);
}

HandlerRegistry::Entry* HandlerRegistry::Find(uint64_t id)
{
    for (auto& e : m_entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

std::vector<uint64_t> HandlerRegistry::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    std::vector<uint64_t> ids;
    for (const auto& e : m_entries)
        if (!e.removed)
            ids.push_back(e.id);
    return ids;
}

bool HandlerRegistry::Begin(uint64_t id, Registration& out)
{
    std::lock_guard lock(m_mutex);
    Entry* e = Find(id);
    if (e == nullptr || e->removed)
        return false;
    ++e->active;
    e->callers.push_back(std::this_thread::get_id());
    out = e->registration;
    return true;
}

void HandlerRegistry::End(uint64_t id)
{
    std::lock_guard lock(m_mutex);
    Entry* e = Find(id);
    if (e == nullptr)
        return;
    --e->active;
    auto caller = std::ranges::find(e->callers, std::this_thread::get_id());
    // Only one occurrence goes, so nested calls on the same thread stay on record for Remove's
    // own-callback test.
    if (caller != e->callers.end())
        e->callers.erase(caller);
    if (e->removed && e->active == 0)
        m_entries.remove_if([&](const Entry& x) { return x.id == id; });
    m_idle.notify_all();
}

void HandlerRegistry::Report(const std::string& text)
{
    std::function<void(const std::string&)> reporter;
    {
        std::lock_guard lock(m_mutex);
        // Copied out so that the reporter runs without the lock and may itself use the registry.
        reporter = m_reporter;
    }
    if (reporter)
        reporter(text);
}

}  // namespace Corvex::internal
