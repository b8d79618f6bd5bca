#pragma once

/*
 * A register space described by GenICam XML, built in one pass.
 *
 * Every feature added here gets a register (8 bytes, little endian, for
 * numbers; a fixed-length block for strings) and the XML nodes that reach it:
 * a value node named after the feature over a register node "<Name>Reg", plus
 * dynamic limits when asked for. Reads and writes of a register run the
 * feature's getter and setter, so the owner keeps its state in its own
 * variables and decides what a write does. Registers are not cached by the
 * node map (NoCache): a value may change on the device side at any time.
 *
 * The map is built once and never changes afterwards, so lookups need no
 * lock; getters and setters protect the owner's state themselves. A setter
 * refuses a value by throwing Corvex::Exception, which the port passes on.
 */

#include "Corvex/Exception.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Corvex::transport
{

enum class Access
{
    RO,
    RW,
    WO
};

struct FeatureOptions
{
    Access access = Access::RW;
    std::string description;
    std::string visibility = "Beginner";
    std::string unit;
    // Emits <pIsLocked>TLParamsLocked</pIsLocked>; writes are refused while isLocked() holds.
    bool lockable = false;
    // Features this one selects (emitted as <pSelected>).
    std::vector<std::string> selected;
    // Name of a boolean/integer node that tells whether the feature is available.
    std::string isAvailable;
    std::string representation;  // Integer: Linear, HexNumber, ...
    std::string streamable = "Yes";
    // Vendor-specific feature (NameSpace="Custom") rather than a standard one.
    bool vendor = false;
};

struct IntLimits
{
    std::function<int64_t()> min;
    std::function<int64_t()> max;
    int64_t inc = 1;
};

struct FloatLimits
{
    std::function<double()> min;
    std::function<double()> max;
};

struct EnumEntry
{
    std::string name;
    int64_t value;
};

class RegisterMap
{
public:
    using IntGet = std::function<int64_t()>;
    using IntSet = std::function<void(int64_t)>;
    using FloatGet = std::function<double()>;
    using FloatSet = std::function<void(double)>;
    using StrGet = std::function<std::string()>;
    using StrSet = std::function<void(const std::string&)>;

    // portName: the port node every register uses; isLocked: tells lockable features
    // they may not be written now.
    RegisterMap(std::string portName, uint64_t baseAddress, std::function<bool()> isLocked = {});

    void Category(const std::string& name, const std::vector<std::string>& features,
                  const std::string& description = {});
    void Integer(const std::string& name, const FeatureOptions& options, IntGet get, IntSet set = {},
                 IntLimits limits = {});
    void Float(const std::string& name, const FeatureOptions& options, FloatGet get, FloatSet set = {},
               FloatLimits limits = {});
    void Boolean(const std::string& name, const FeatureOptions& options, std::function<bool()> get,
                 std::function<void(bool)> set = {});
    void String(const std::string& name, const FeatureOptions& options, size_t length, StrGet get, StrSet set = {});
    void Command(const std::string& name, const FeatureOptions& options, std::function<void()> execute);
    void Enumeration(const std::string& name, const FeatureOptions& options, const std::vector<EnumEntry>& entries,
                     IntGet get, IntSet set = {});
    // A block register (IRegister) of fixed length.
    void Register(const std::string& name, const FeatureOptions& options, size_t length,
                  std::function<void(std::byte*, size_t)> read,
                  std::function<void(const std::byte*, size_t)> write = {});
    // Free-form XML for nodes that are not registers (SwissKnives, converters).
    void RawXml(const std::string& xml);

    // Register access. A read or write must cover exactly one register (a
    // leading part of a string or block register is allowed).
    void Read(uint64_t address, void* buffer, size_t length) const;
    void Write(uint64_t address, const void* buffer, size_t length) const;

    // Address of the register behind a feature (for tests and direct access).
    uint64_t AddressOf(const std::string& name) const;
    bool Has(const std::string& name) const;

    std::string Xml(const std::string& modelName, const std::string& vendorName, const std::string& toolTip) const;

private:
    enum class Kind
    {
        Int,
        Float,
        String,
        Block
    };

    struct Reg
    {
        std::string name;
        Kind kind;
        size_t length;
        Access access;
        bool lockable;
        IntGet getInt;
        IntSet setInt;
        FloatGet getFloat;
        FloatSet setFloat;
        StrGet getString;
        StrSet setString;
        std::function<void(std::byte*, size_t)> readBlock;
        std::function<void(const std::byte*, size_t)> writeBlock;
    };

    uint64_t Allocate(size_t length);
    // Enters a register at its address and under its name; the caller sets its accessors.
    Reg& Place(uint64_t address, const std::string& name, Kind kind, size_t length, Access access, bool lockable);
    const Reg& Find(uint64_t address, size_t length, uint64_t& offset) const;
    std::string CommonXml(const FeatureOptions& options) const;
    std::string IntRegXml(const std::string& regName, uint64_t address, Access access, size_t length = 8) const;
    void AddInt(const std::string& regName, Access access, bool lockable, IntGet get, IntSet set);

    std::string m_port;
    uint64_t m_next;
    std::function<bool()> m_isLocked;
    std::map<uint64_t, Reg> m_regs;
    std::map<std::string, uint64_t> m_byName;
    std::string m_xml;
};

// Access text for XML.
const char* AccessText(Access access) noexcept;
// Escapes &, <, >, " for XML text and attributes.
std::string XmlEscape(const std::string& text);

}  // namespace Corvex::transport
