#pragma once

// Helpers shared by the library's sources; not installed, not part of the API.

#include "Corvex/Exception.h"
#include "Corvex/GenICam/GCUtilities.h"

#include <cstddef>
#include <new>
#include <source_location>
#include <stdexcept>
#include <string>
#include <utility>

namespace Corvex::internal
{

[[noreturn]] inline void Fail(Error code, const std::string& message,
                              std::source_location where = std::source_location::current())
{
    throw Exception(static_cast<int>(where.line()), where.file_name(), where.function_name(), message.c_str(), code);
}

// Storage behind the class-specific allocation operators. Failure arrives as
// Corvex::Exception, the only failure channel callers of the SDK handle.
inline void* AllocateObject(std::size_t size)
{
    if (void* storage = ::operator new(size, std::nothrow))
        return storage;
    GenICam::ThrowBadAlloc();
}

inline void FreeObject(void* storage) noexcept
{
    ::operator delete(storage);
}

// Runs fn and turns the standard library's allocation and size errors into
// Corvex::Exception, recorded at the caller's location.
template <class Fn>
decltype(auto) TranslateStdErrors(Fn&& fn, std::source_location where = std::source_location::current())
{
    try
    {
        return std::forward<Fn>(fn)();
    }
    catch (const std::bad_alloc&)
    {
        GenICam::ThrowBadAlloc();
    }
    catch (const std::length_error&)
    {
        Fail(GENICAM_ERR_OUT_OF_RANGE, "Requested size exceeds the maximum size", where);
    }
}

inline void CheckIndex(std::size_t index, std::size_t size,
                       std::source_location where = std::source_location::current())
{
    if (index >= size)
        Fail(GENICAM_ERR_OUT_OF_RANGE,
             "Index " + std::to_string(index) + " is out of range for a container of size " + std::to_string(size),
             where);
}

inline void CheckNotEmpty(std::size_t size, std::source_location where = std::source_location::current())
{
    if (size == 0)
        Fail(GENICAM_ERR_OUT_OF_RANGE, "The container is empty", where);
}

}  // namespace Corvex::internal
