// Ports and the register kinds: values kept in a port's bytes, with a cache.

#include "KindSupport.h"

#include "Corvex/GenApi/MemoryPort.h"

#include <bit>
#include <cfloat>
#include <cstring>

namespace Corvex::GenApi::engine
{

namespace
{

// PortKind and RegisterBase refer to each other, so the PortKind methods that call into registers
// are defined after both classes.
class RegisterBase;

// The bytes come from one of two places: an IPort handed to Connect, which the node does not own,
// or a copy of an image chunk, which it owns through m_chunk. m_port points at whichever is
// current and is null when there is none.
class PortKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfIPort; }
    const char* KindName() const override { return "Port"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        if (const XmlElement* element = reader.One("ChunkID"))
        {
            // The text is kept as written, since a non-empty one marks a chunk port and it also
            // appears in the messages.
            m_chunkID = element->text;
            // Hexadecimal digits, with or without the 0x.
            const bool prefixed = m_chunkID.starts_with("0x") || m_chunkID.starts_with("0X");
            // The prefix is added so that bare digits are read as hexadecimal: "10" becomes 0x10,
            // which is 16. Outside strict mode an ID that does not parse leaves m_chunkNumber
            // unset.
            if (const auto id = ParseInteger(prefixed ? m_chunkID : "0x" + m_chunkID))
                m_chunkNumber = static_cast<uint64_t>(*id);
            else if (reader.Strict())
                reader.Error(element, "<ChunkID> holds '" + m_chunkID + "', which is not a hexadecimal chunk ID");
        }
        // The results are dropped, so neither element affects how the port reads or writes.
        reader.One("SwapEndianess");
        reader.One("CacheChunkData");
    }

    // Registers combine this with their own access mode, so losing the port is passed on to the
    // registers on it.
    EAccessMode BaseAccess() override { return m_port != nullptr ? m_port->GetAccessMode() : NA; }
    ECachingMode CachingMode() const override { return NoCache; }
    bool CacheValid() const override { return false; }

    void PortRead(void* buffer, int64_t address, int64_t length) override { Port()->Read(buffer, address, length); }
    void PortWrite(const void* buffer, int64_t address, int64_t length) override
    {
        Port()->Write(buffer, address, length);
    }
    void Connect(IPort* port) override;
    bool AttachChunk(std::span<const ChunkView> chunks) override;

    // The text starts with a space because it is appended to an error message. It stays empty for
    // ordinary ports and while a port is attached.
    std::string WhyNotAvailable() const override
    {
        if (!IsChunkPort() || m_port != nullptr)
            return {};
        if (!m_chunkSeen)
            return " (no image has been delivered yet to read chunk ID " + m_chunkID + " from)";
        return " (the last image delivered carries no chunk with ID " + m_chunkID + ")";
    }

    // True even for an ID that is not a number, so such a port still explains itself as a chunk
    // port.
    bool IsChunkPort() const { return !m_chunkID.empty(); }
    std::vector<RegisterBase*> registers;

private:
    // Reads and writes go through here, so a missing port becomes an access error with its reason
    // instead of a null dereference.
    IPort* Port() const
    {
        if (m_port == nullptr)
            Fail(GENICAM_ERR_ACCESS, "The port is not connected : " + Describe() + WhyNotAvailable());
        return m_port;
    }
    void DropRegisterCaches();

    IPort* m_port = nullptr;
    std::string m_chunkID;
    std::optional<uint64_t> m_chunkNumber;  // unset when the ID is not a number: never attached
    std::unique_ptr<MemoryPort> m_chunk;    // the attached chunk's bytes, when m_port points at them
    bool m_chunkSeen = false;               // an image's chunks have been attached
};

/*
 * Where a register lives (address, length, port) and its cache. The value
 * kinds on top decode its bytes.
 */
class RegisterBase : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    bool IsRegisterKind() const override { return true; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        // Several <Address> elements add up: 0x100 and 0x20 give 0x120.
        for (const XmlElement* element : reader.All("Address"))
            m_address += reader.IntOf(*element);
        m_addressNodes = reader.Refs("pAddress");
        for (const XmlElement* element : reader.All("pIndex"))
        {
            Index index;
            index.node = reader.Resolve(*element, element->text);
            // Offset takes precedence over pOffset. With neither, the offset stays unset and
            // Address() uses the register's length.
            if (const std::string* offset = element->Attribute("Offset"))
                index.offset.constant = reader.IntOf(XmlElement{element->name, *offset, {}, element->line});
            else if (const std::string* pOffset = element->Attribute("pOffset"))
                index.offset.node = reader.Resolve(*element, *pOffset);
            m_indexes.push_back(index);
        }
        m_length = reader.NumberOrRef<int64_t>("Length", "pLength");
        if (!m_length.IsSet())
            reader.Error(nullptr, "has no <Length>");
        if (const XmlElement* port = reader.One("pPort"))
            m_port = reader.Resolve(*port, port->text);
        else
        {
            // Tolerated: no <pPort> means the device's port.
            XmlElement fallback{"pPort", "Device", {}, reader.Spec().line};
            if (reader.Strict())
                reader.Error(nullptr, "has no <pPort>");
            m_port = reader.Resolve(fallback, "Device");
        }
        if (const XmlElement* access = reader.One("AccessMode"))
            m_access = AccessOf(reader, *access);
        if (const XmlElement* caching = reader.One("Cachable"))
            m_caching = EnumOf<ECachingMode, ECachingModeClass>(reader, *caching);
        if (const XmlElement* endianess = reader.One("Endianess"))
            m_endianess = EnumOf<EEndianess, EEndianessClass>(reader, *endianess);
    }

    // Has to run after Configure, which resolves m_port. The entry in the port's list lets the
    // port drop this cache and lets writes of other registers find it.
    void Link() override
    {
        if (auto* port = dynamic_cast<PortKind*>(m_port))
            port->registers.push_back(this);
    }

    EAccessMode BaseAccess() override { return Combine(m_access, m_port->AccessMode()); }
    std::string WhyNotAvailable() const override { return m_port->WhyNotAvailable(); }
    ECachingMode CachingMode() const override { return m_caching; }
    bool CacheValid() const override { return m_caching != NoCache && m_cacheValid; }
    // Clears the flag and keeps the bytes and their buffer; the next Bytes call reads again.
    void DropCache() override { m_cacheValid = false; }

    // These are the nodes that Address() and Length() evaluate, plus the port the bytes come from.
    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        out.insert(out.end(), m_addressNodes.begin(), m_addressNodes.end());
        for (const Index& index : m_indexes)
        {
            out.push_back(index.node);
            if (index.offset.node != nullptr)
                out.push_back(index.offset.node);
        }
        if (m_length.node != nullptr)
            out.push_back(m_length.node);
        out.push_back(m_port);
    }

    // Computed afresh on each call because the nodes in it can change. With base 0x1000, index 3
    // and offset 0x10 the result is 0x1030.
    int64_t Address()
    {
        int64_t address = m_address;
        for (NodeImpl* node : m_addressNodes)
            address += ReadRef(node).AsInt();
        for (const Index& index : m_indexes)
        {
            // Without an offset the index counts whole registers: index 3 with a length of 4 adds
            // 12.
            const int64_t offset = index.offset.IsSet() ? index.offset.Read() : Length();
            address += ReadRef(index.node).AsInt() * offset;
        }
        return address;
    }

    int64_t Length() { return m_length.Read(); }

    // The register's bytes, from the cache when it holds them.
    const std::vector<uint8_t>& Bytes(bool ignoreCache)
    {
        // Worked out before the cache is considered, since a changed index or length node may have
        // moved the register. Bytes cached at 0x100 are no answer once the address has become
        // 0x104.
        const int64_t address = Address();
        const int64_t length = Length();
        // Checked before the resize: a negative length would turn into a huge size_t, and 1 << 30
        // caps a register at 1 GiB.
        if (length < 0 || length > (int64_t(1) << 30))
            Fail(GENICAM_ERR_OUT_OF_RANGE, "Invalid register length " + std::to_string(length) + " : " + Describe());
        if (m_caching != NoCache && m_cacheValid && !ignoreCache && m_cacheAddress == address &&
            static_cast<int64_t>(m_cache.size()) == length)
            return m_cache;
        // m_cache is also the buffer for the read. Clearing the flag first means that a PortRead
        // that throws cannot leave half-filled bytes marked as valid.
        m_cacheValid = false;
        m_cache.resize(static_cast<size_t>(length));
        m_port->PortRead(m_cache.data(), address, length);
        m_cacheAddress = address;
        m_cacheValid = m_caching != NoCache;
        // With NoCache the buffer is still used, just not marked valid. The reference holds the
        // current bytes only until the next Bytes or WriteBytes call on this register.
        return m_cache;
    }

    // Callers have to check access and length beforehand. The port is written first, so the cache
    // takes over only bytes whose write has returned.
    void WriteBytes(const uint8_t* data, int64_t length)
    {
        const int64_t address = Address();
        m_port->PortWrite(data, address, length);
        // A shorter write must not fill the cache, as the remaining bytes are unknown. Writing 2
        // bytes of an 8-byte register drops the cache, and the next read fetches all 8.
        if (m_caching == WriteThrough && length == Length())
        {
            m_cache.assign(data, data + length);
            m_cacheAddress = address;
            m_cacheValid = true;
        }
        else
            m_cacheValid = false;
        // Done for every caching mode, since other registers may hold cached copies of the same
        // bytes even if this one caches nothing.
        InvalidateOverlapping(address, length);
        Changed();
    }

    bool IsBigEndian() const { return m_endianess == BigEndian; }

    // ---- IRegister ----
    void RegGet(uint8_t* buffer, int64_t length, bool, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const std::vector<uint8_t>& bytes = Bytes(ignoreCache);
        // Compared with the bytes actually read, which Bytes has sized to the current length.
        CheckBufferLength(length, static_cast<int64_t>(bytes.size()));
        // With length 0 the buffer may be null, and memcpy must not be given a null pointer even
        // for zero bytes.
        if (length > 0)
            std::memcpy(buffer, bytes.data(), static_cast<size_t>(length));
    }
    // A buffer shorter than the register is accepted and written from the register's first byte
    // on.
    void RegSet(const uint8_t* buffer, int64_t length, bool) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        CheckBufferLength(length, Length());
        WriteBytes(buffer, length);
    }
    int64_t RegLength() override
    {
        EvalGuard guard(*map, name);
        return Length();
    }
    int64_t RegAddress() override
    {
        EvalGuard guard(*map, name);
        return Address();
    }

protected:
    // Accepts 0 up to and including the available length; a smaller request covers the leading
    // bytes.
    void CheckBufferLength(int64_t requested, int64_t available) const
    {
        if (requested < 0 || requested > available)
            Fail(GENICAM_ERR_INVALID_ARGUMENT, "Buffer length " + std::to_string(requested) +
                                                   " does not fit the register length " + std::to_string(available) +
                                                   " : " + Describe());
    }

private:
    struct Index
    {
        NodeImpl* node = nullptr;
        // Left unset when the element gives no offset; Address() then steps by the register
        // length.
        Source<int64_t> offset;
    };

    // Registers of the same port whose cached bytes a write just overwrote.
    void InvalidateOverlapping(int64_t address, int64_t length)
    {
        auto* port = dynamic_cast<PortKind*>(m_port);
        if (port == nullptr)
            return;
        for (RegisterBase* other : port->registers)
        {
            // This register is skipped because WriteBytes has already settled its cache.
            if (other == this || !other->m_cacheValid)
                continue;
            // The address the bytes were read from is used, not the other register's Address():
            // that is what the cache holds, and no nodes need evaluating for it.
            const int64_t otherEnd = other->m_cacheAddress + static_cast<int64_t>(other->m_cache.size());
            // Both ranges exclude their end. A write of 4 bytes at 0x100 hits a 4-byte cache at
            // 0x102 but not one at 0x104.
            if (other->m_cacheAddress < address + length && address < otherEnd)
            {
                other->m_cacheValid = false;
                other->Changed();
            }
        }
    }

    int64_t m_address = 0;
    std::vector<NodeImpl*> m_addressNodes;
    std::vector<Index> m_indexes;
    Source<int64_t> m_length;
    NodeImpl* m_port = nullptr;
    // A register whose description has no <AccessMode> is read-only, and one without <Cachable> is
    // cached as write-through.
    EAccessMode m_access = RO;
    ECachingMode m_caching = WriteThrough;
    EEndianess m_endianess = LittleEndian;

    std::vector<uint8_t> m_cache;
    // Where the bytes in m_cache came from; a cache hit requires it to equal the current address.
    int64_t m_cacheAddress = 0;
    bool m_cacheValid = false;
};

// Registers are not told through Changed() here; Connect reports the change on the port node.
void PortKind::DropRegisterCaches()
{
    for (RegisterBase* reg : registers)
        reg->DropCache();
}

// A null port disconnects the node, and its access mode becomes NA.
void PortKind::Connect(IPort* port)
{
    m_port = port;
    // Released after m_port has been redirected, because m_port may have pointed into this copy
    // until now. The caches go too, as their bytes came from the previous port.
    m_chunk.reset();
    DropRegisterCaches();
    Changed();
}

// Returns true when a chunk was attached or an earlier port was given up, and false when nothing
// changed. A chunk missing from the new image detaches the old copy, so a register cannot go on
// showing the previous image's value.
bool PortKind::AttachChunk(std::span<const ChunkView> chunks)
{
    if (!IsChunkPort())
        return false;
    const auto found = m_chunkNumber ? std::ranges::find(chunks, *m_chunkNumber, &ChunkView::id) : chunks.end();
    // Set before the early return, so that WhyNotAvailable stops blaming a missing image and names
    // the missing chunk.
    m_chunkSeen = true;
    if (found == chunks.end() && m_port == nullptr)
        return false;
    // Copied: the image's buffer goes back to the stream while the value may still be read.
    auto copy =
        found == chunks.end() ? nullptr : std::make_unique<MemoryPort>(found->bytes.data(), found->bytes.size(), 0, RO);
    // The raw pointer is taken before the move, which leaves the MemoryPort where it is. The old
    // copy is freed by the assignment to m_chunk, when m_port no longer refers to it.
    m_port = copy.get();
    m_chunk = std::move(copy);
    DropRegisterCaches();
    return true;
}

// The bytes 12 34 give 0x1234 in big-endian order and 0x3412 in little-endian order. No bytes give
// 0, and beyond eight the most significant ones are shifted out.
uint64_t LoadUnsigned(const std::vector<uint8_t>& bytes, bool bigEndian)
{
    uint64_t raw = 0;
    const size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i)
    {
        // The loop runs from the most significant byte down, so a little-endian register is walked
        // from its end.
        const uint8_t byte = bigEndian ? bytes[i] : bytes[n - 1 - i];
        raw = (raw << 8) | byte;
    }
    return raw;
}

// The inverse of LoadUnsigned: 0x1234 in two bytes becomes 34 12 in little-endian order and 12 34
// in big-endian order. n must not exceed 8, as a 64-bit value cannot be shifted by 64 or more.
std::vector<uint8_t> StoreUnsigned(uint64_t raw, size_t n, bool bigEndian)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
    {
        const uint8_t byte = static_cast<uint8_t>(raw >> (8 * i));
        bytes[bigEndian ? n - 1 - i : i] = byte;
    }
    return bytes;
}

// An integer in a register, or in some of its bits (MaskedIntReg, StructEntry).
class IntRegKind final : public NumberKind<int64_t, RegisterBase>
{
public:
    // The element name is kept because one class serves several elements; besides KindName, it
    // decides whether a bit field is mandatory.
    IntRegKind(NodeMap::Impl& owner, std::string nodeName, std::string kind)
        : NumberKind(owner, std::move(nodeName)), m_kind(std::move(kind))
    {
    }

    const char* KindName() const override { return m_kind.c_str(); }

    void Configure(SpecReader& reader) override
    {
        NumberKind::Configure(reader);
        if (const XmlElement* sign = reader.One("Sign"))
            m_signed = EnumOf<ESign, ESignClass>(reader, *sign) == Signed;
        const auto bit = reader.Int("Bit");
        const auto lsb = reader.Int("LSB");
        const auto msb = reader.Int("MSB");
        // <Bit> takes precedence over <LSB> and <MSB> and makes a field one bit wide.
        if (bit)
            m_lsb = m_msb = *bit;
        else if (lsb || msb)
        {
            // If just one end is given, the other takes the same number, which again selects a
            // single bit.
            m_lsb = lsb.value_or(msb.value_or(0));
            m_msb = msb.value_or(*m_lsb);
        }
        else if (m_kind != "IntReg")
            reader.Error(nullptr, "has no <Bit>, <LSB> or <MSB>");
        // Tested only for a fixed <Length> and without a bit field, where the whole register
        // becomes the value and has to fit in 64 bits.
        if (const XmlElement* length = reader.One("Length"); length != nullptr && !m_lsb)
        {
            const int64_t bytes = reader.IntOf(*length);
            if (bytes < 1 || bytes > 8)
                reader.Error(length, "an integer register must be 1 to 8 bytes long");
        }
    }

    // The byte order is resolved first, then the field is cut out. From a little-endian raw value
    // of 0xF0A5, bits 4 to 7 give 0xA, which is 10 unsigned or -6 signed.
    int64_t Read(bool ignoreCache) override
    {
        const std::vector<uint8_t>& bytes = Bytes(ignoreCache);
        const Field field = FieldOf(bytes.size());
        const uint64_t raw = LoadUnsigned(bytes, IsBigEndian());
        uint64_t value = (raw >> field.shift) & field.mask;
        // If the field's top bit is set, the bits above the field are filled with ones. A field of
        // 64 bits already has its sign in place.
        if (m_signed && field.width < 64 && (value >> (field.width - 1)) & 1)
            value |= ~field.mask;
        return static_cast<int64_t>(value);
    }

    void Write(int64_t value, bool) override
    {
        const size_t length = static_cast<size_t>(Length());
        const Field field = FieldOf(length);
        uint64_t raw = 0;
        // The port is written in whole registers, so a narrower field needs its neighbours' bits
        // first. If the register cannot be read, raw stays 0 and those bits are written as zero.
        if (field.width < 8 * length)
        {
            // Other bits of the register keep their value.
            if (IsReadable(RegisterBase::BaseAccess()))
                raw = LoadUnsigned(Bytes(false), IsBigEndian());
            // Clears the old field so that the OR below cannot mix old and new bits. Writing 3 to
            // bits 4 to 7 of 0xABCD goes through 0xAB0D to 0xAB3D.
            raw &= ~(field.mask << field.shift);
        }
        // The mask cuts a negative value to the field's width, so the ones above it do not spill
        // into other bits: -6 in four bits is stored as 0xA.
        raw |= (static_cast<uint64_t>(value) & field.mask) << field.shift;
        const std::vector<uint8_t> bytes = StoreUnsigned(raw, length, IsBigEndian());
        WriteBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
    }

    // The range the field's width allows, within the imposed bounds.
    int64_t Min() override
    {
        const unsigned width = FieldOf(static_cast<size_t>(Length())).width;
        // A signed field of 8 bits starts at -128. Width 64 is handled apart because negating 1 <<
        // 63 would overflow.
        const int64_t min = m_signed ? (width >= 64 ? Lowest<int64_t>() : -(int64_t(1) << (width - 1))) : 0;
        return std::max(min, style.imposedMin);
    }
    int64_t Max() override
    {
        const unsigned width = FieldOf(static_cast<size_t>(Length())).width;
        int64_t max = 0;
        // Eight bits end at 127 signed or 255 unsigned. An unsigned field of 63 or 64 bits is
        // capped at the highest int64_t, the most the integer interface can carry.
        if (m_signed)
            max = width >= 64 ? Highest<int64_t>() : (int64_t(1) << (width - 1)) - 1;
        else
            max = width >= 63 ? Highest<int64_t>() : (int64_t(1) << width) - 1;
        return std::min(max, style.imposedMax);
    }

private:
    // Describes the field within the number from LoadUnsigned, so shift counts from the least
    // significant bit in either byte order. The mask is not shifted: it applies after shifting
    // right or before shifting left.
    struct Field
    {
        unsigned shift;
        unsigned width;
        uint64_t mask;
    };

    // Bit numbers count from the least significant bit in little-endian
    // registers and from the most significant bit in big-endian ones.
    Field FieldOf(size_t length) const
    {
        const unsigned total = static_cast<unsigned>(8 * length);
        // No bit numbers were given, so the field is the whole register. Width 64 is handled apart
        // because shifting a 64-bit 1 by 64 is undefined.
        if (!m_lsb)
            return Field{0, total, total >= 64 ? ~uint64_t(0) : (uint64_t(1) << total) - 1};
        int64_t low = *m_lsb;
        int64_t high = *m_msb;
        // Mirrors the numbering: in a 4-byte big-endian register, LSB 31 and MSB 24 become bits 0
        // to 7, the last byte.
        if (IsBigEndian())
        {
            low = total - 1 - *m_lsb;
            high = total - 1 - *m_msb;
        }
        // Accepts the two ends in either order. After the swap, testing low against 0 and high
        // against the size covers both ends.
        if (low > high)
            std::swap(low, high);
        if (low < 0 || high >= static_cast<int64_t>(total))
            Fail(GENICAM_ERR_OUT_OF_RANGE, "Bit field lies outside the register : " + Describe());
        const unsigned width = static_cast<unsigned>(high - low + 1);
        return Field{static_cast<unsigned>(low), width, width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1};
    }

    std::string m_kind;
    bool m_signed = false;
    // Set together with m_msb or not at all; FieldOf tests just this one before it dereferences
    // both.
    std::optional<int64_t> m_lsb;
    std::optional<int64_t> m_msb;
};

// An IEEE float of 4 or 8 bytes in a register.
class FloatRegKind final : public NumberKind<double, RegisterBase>
{
public:
    using NumberKind::NumberKind;

    const char* KindName() const override { return "FloatReg"; }

    void Configure(SpecReader& reader) override
    {
        NumberKind::Configure(reader);
        if (reader.Strict() && reader.One("Sign") != nullptr)
            reader.Error(reader.One("Sign"), "element <Sign> is not part of a FloatReg");
        // Outside strict mode <Sign> is accepted and its content ignored.
        reader.One("Sign");
        if (const XmlElement* length = reader.One("Length"))
        {
            const int64_t bytes = reader.IntOf(*length);
            // Applies to a fixed <Length>. One taken from <pLength> is not known at load, and Read
            // and Write choose the format from the current length.
            if (bytes != 4 && bytes != 8)
                reader.Error(length, "a float register must be 4 or 8 bytes long");
        }
    }

    double Read(bool ignoreCache) override
    {
        const std::vector<uint8_t>& bytes = Bytes(ignoreCache);
        const uint64_t raw = LoadUnsigned(bytes, IsBigEndian());
        // A 4-byte register holds a float whose bits are reinterpreted and then widened. The
        // little-endian bytes 00 00 80 3F load as 0x3F800000, which is 1.0.
        return bytes.size() == 4 ? static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(raw)))
                                 : std::bit_cast<double>(raw);
    }

    void Write(double value, bool) override
    {
        const size_t length = static_cast<size_t>(Length());
        // Narrowing to four bytes rounds: 0.1 reads back as 0.10000000149011612.
        const uint64_t raw =
            length == 4 ? std::bit_cast<uint32_t>(static_cast<float>(value)) : std::bit_cast<uint64_t>(value);
        const std::vector<uint8_t> bytes = StoreUnsigned(raw, length, IsBigEndian());
        WriteBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
    }

    // With 4 bytes the bounds are those of float, so a verified write rejects 1e39 before Write
    // narrows it.
    double Min() override { return std::max(Length() == 4 ? -double(FLT_MAX) : Lowest<double>(), style.imposedMin); }
    double Max() override { return std::min(Length() == 4 ? double(FLT_MAX) : Highest<double>(), style.imposedMax); }
};

// Text ends at the first zero byte or, when there is none, at the end of the register.
class StringRegKind final : public RegisterBase
{
public:
    using RegisterBase::RegisterBase;

    EInterfaceType Interface() const override { return intfIString; }
    const char* KindName() const override { return "StringReg"; }

    std::string GetString(bool, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const std::vector<uint8_t>& bytes = Bytes(ignoreCache);
        const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
        return std::string(bytes.begin(), end);
    }

    void SetString(const std::string& value, bool) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        const int64_t length = Length();
        // A text exactly as long as the register is accepted and stored without a closing zero.
        if (static_cast<int64_t>(value.size()) > length)
            Fail(GENICAM_ERR_OUT_OF_RANGE, "A text of " + std::to_string(value.size()) + " bytes does not fit in " +
                                               std::to_string(length) + " : " + Describe());
        // The rest is filled with zeros so that nothing of a longer old text remains: "AB" in four
        // bytes is written as 41 42 00 00. Writing the full length also lets a write-through cache
        // take the new bytes.
        std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
        std::copy(value.begin(), value.end(), bytes.begin());
        WriteBytes(bytes.data(), length);
    }

    // The whole length counts, as no byte is reserved for a terminator.
    int64_t MaxLength() override
    {
        EvalGuard guard(*map, name);
        return Length();
    }
};

// Adds just its identity; reading and writing the plain bytes is inherited as RegGet and RegSet.
class RawRegisterKind final : public RegisterBase
{
public:
    using RegisterBase::RegisterBase;

    EInterfaceType Interface() const override { return intfIRegister; }
    const char* KindName() const override { return "Register"; }
};

}  // namespace

std::shared_ptr<NodeImpl> MakePort(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<PortKind>(map, spec.name);
}

std::shared_ptr<NodeImpl> MakeIntReg(NodeMap::Impl& map, const NodeSpec& spec)
{
    // spec.kind is passed on because the class cannot otherwise tell an IntReg from the elements
    // that must name their bits.
    return std::make_shared<IntRegKind>(map, spec.name, spec.kind);
}

std::shared_ptr<NodeImpl> MakeFloatReg(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<FloatRegKind>(map, spec.name);
}

std::shared_ptr<NodeImpl> MakeStringReg(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<StringRegKind>(map, spec.name);
}

std::shared_ptr<NodeImpl> MakeRegister(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<RawRegisterKind>(map, spec.name);
}

}  // namespace Corvex::GenApi::engine
