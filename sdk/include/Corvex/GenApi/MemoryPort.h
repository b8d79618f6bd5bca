#pragma once

#include "Corvex/GenApi/IPort.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Corvex::GenApi
{

/*
 * A port over a block of memory: register space for simulated devices, chunk
 * data of an image, and tests. Addresses run from BaseAddress for Size bytes;
 * an access outside them throws GENICAM_ERR_OUT_OF_RANGE, and a write to a
 * read-only port GENICAM_ERR_ACCESS. Safe to use from several threads.
 */
class MemoryPort : public IPort
{
public:
    explicit MemoryPort(size_t Size, int64_t BaseAddress = 0, EAccessMode AccessMode = RW);
    // A port over a copy of existing bytes.
    MemoryPort(const uint8_t* pData, size_t Size, int64_t BaseAddress = 0, EAccessMode AccessMode = RW);
    ~MemoryPort() override;

    EAccessMode GetAccessMode() const override;
    void Read(void* pBuffer, int64_t Address, int64_t Length) override;
    void Write(const void* pBuffer, int64_t Address, int64_t Length) override;

    void SetAccessMode(EAccessMode AccessMode);
    size_t GetSize() const;
    int64_t GetBaseAddress() const;
    // Number of Read and Write calls so far.
    uint64_t GetReadCount() const;
    uint64_t GetWriteCount() const;

private:
    size_t Offset(int64_t Address, int64_t Length) const;

    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_memory;
    int64_t m_baseAddress;
    EAccessMode m_accessMode;
    uint64_t m_reads = 0;
    uint64_t m_writes = 0;
};

}  // namespace Corvex::GenApi
