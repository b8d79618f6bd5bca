#pragma once

// What the SDK's lists of counted pointers (cameras, interfaces, images)
// share: checked access by position, lookup and removal by a property, and
// adding without duplicates. A list's failures carry the list member's own
// name (`function`, the caller's __func__) and the caller's file and line, as
// if the member had thrown itself.

#include "Corvex/Exception.h"

#include <algorithm>
#include <cstddef>
#include <source_location>
#include <vector>

namespace Corvex::internal
{

template <class Ptr>
class PointerList
{
public:
    using Items = std::vector<Ptr>;

    // Throws CORVEX_ERR_INVALID_INDEX with `outOfRange` unless index < items.size().
    static void CheckIndex(const Items& items, unsigned int index, const char* outOfRange, const char* function,
                           std::source_location where = std::source_location::current())
    {
        if (index >= items.size())
            throw Exception(static_cast<int>(where.line()), where.file_name(), function, outOfRange,
                            CORVEX_ERR_INVALID_INDEX);
    }

    static const Ptr& At(const Items& items, unsigned int index, const char* outOfRange, const char* function,
                         std::source_location where = std::source_location::current())
    {
        CheckIndex(items, index, outOfRange, function, where);
        return items[index];
    }

    static void RemoveAt(Items& items, unsigned int index, const char* outOfRange, const char* function,
                         std::source_location where = std::source_location::current())
    {
        CheckIndex(items, index, outOfRange, function, where);
        items.erase(items.begin() + index);
    }

    // The first element that satisfies matches, or an empty pointer.
    template <class Predicate>
    static Ptr Find(const Items& items, Predicate matches)
    {
        const auto found = std::ranges::find_if(items, matches);
        return found == items.end() ? Ptr() : *found;
    }

    // Removes every element that satisfies matches; returns how many.
    template <class Predicate>
    static std::size_t RemoveIf(Items& items, Predicate matches)
    {
        return std::erase_if(items, matches);
    }

    // Adds item unless the list holds it already.
    static void AddUnique(Items& items, const Ptr& item)
    {
        if (std::ranges::find(items, item) == items.end())
            items.push_back(item);
    }

    static void AppendUnique(Items& items, const Items& others)
    {
        for (const auto& item : others)
            AddUnique(items, item);
    }
};

}  // namespace Corvex::internal
