/*
 * Serves port reads and writes from a block of bytes held in memory, whose first byte stands at
 * the base address. An access takes the mutex, checks the access mode, turns the address into an
 * offset, copies the bytes and then raises its counter. The checks come before the copy, so a
 * refused access changes neither the bytes nor the counts.
 */
#include "Corvex/GenApi/MemoryPort.h"

#include "../Internal.h"

#include <cstring>
#include <string>

namespace Corvex::GenApi
{

MemoryPort::MemoryPort(size_t Size, int64_t BaseAddress, EAccessMode AccessMode)
    : m_memory(Size, 0), m_baseAddress(BaseAddress), m_accessMode(AccessMode)
{
}

MemoryPort::MemoryPort(const uint8_t* pData, size_t Size, int64_t BaseAddress, EAccessMode AccessMode)
    : m_memory(pData, pData + Size), m_baseAddress(BaseAddress), m_accessMode(AccessMode)
{
}

MemoryPort::~MemoryPort() = default;

EAccessMode MemoryPort::GetAccessMode() const
{
    const std::lock_guard lock(m_mutex);
    return m_accessMode;
}

size_t MemoryPort::Offset(int64_t Address, int64_t Length) const
{
    const int64_t offset = Address - m_baseAddress;
    // The length is compared with the room left, not added to the offset, so a huge length cannot
    // wrap. With 16 bytes at base 0x100, address 0x10C gives offset 12: length 4 passes, length 5
    // fails. Offset 16 passes with length 0.
    if (Length < 0 || offset < 0 || static_cast<uint64_t>(offset) > m_memory.size() ||
        static_cast<uint64_t>(Length) > m_memory.size() - static_cast<uint64_t>(offset))
        internal::Fail(
            GENICAM_ERR_OUT_OF_RANGE, "Port access of " + std::to_string(Length) + " bytes at address 0x" + [&] {
                char text[32];
                std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(Address));
                return std::string(text);
            }() + " lies outside the port's memory");
    return static_cast<size_t>(offset);
}

void MemoryPort::Read(void* pBuffer, int64_t Address, int64_t Length)
{
    const std::lock_guard lock(m_mutex);
    if (m_accessMode != RO && m_accessMode != RW)
        internal::Fail(GENICAM_ERR_ACCESS, "The port cannot be read");
    const size_t offset = Offset(Address, Length);
    // An empty access skips memcpy, so its buffer may be null; it is still counted.
    if (Length > 0)
        std::memcpy(pBuffer, m_memory.data() + offset, static_cast<size_t>(Length));
    ++m_reads;
}

void MemoryPort::Write(const void* pBuffer, int64_t Address, int64_t Length)
{
    const std::lock_guard lock(m_mutex);
    if (m_accessMode != WO && m_accessMode != RW)
        internal::Fail(GENICAM_ERR_ACCESS, "The port cannot be written");
    const size_t offset = Offset(Address, Length);
    if (Length > 0)
        std::memcpy(m_memory.data() + offset, pBuffer, static_cast<size_t>(Length));
    ++m_writes;
}

void MemoryPort::SetAccessMode(EAccessMode AccessMode)
{
    const std::lock_guard lock(m_mutex);
    m_accessMode = AccessMode;
}

size_t MemoryPort::GetSize() const
{
    // Read and Write change bytes but not the size, so no lock is taken.
    return m_memory.size();
}

int64_t MemoryPort::GetBaseAddress() const
{
    return m_baseAddress;
}

uint64_t MemoryPort::GetReadCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_reads;
}

uint64_t MemoryPort::GetWriteCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_writes;
}

}  // namespace Corvex::GenApi
