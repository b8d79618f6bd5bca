/*
 * Builds a register space in memory together with the GenICam XML that describes it. Each feature
 * method appends its nodes to m_xml and places a register, with its get and set functions, at the
 * next free address. A node map loads the result of Xml and then calls Read and Write with the
 * addresses found there; Find turns an address back into a register, and the register's functions
 * supply or take the value. Values are therefore not stored here but fetched from the functions on
 * each access. Features must be added before Xml is called, since its result holds only what has
 * been added so far.
 */
#include "transport/RegisterMap.h"

#include "Internal.h"

#include <algorithm>
#include <cstring>

namespace Corvex::transport
{

const char* AccessText(Access access) noexcept
{
    switch (access)
    {
    case Access::RO: return "RO";
    case Access::WO: return "WO";
    case Access::RW: break;
    }
    // RW leaves the switch by break and ends here, so the function returns a text for any value.
    return "RW";
}

// The apostrophe is left as it is, which is enough because the attributes in this XML are written
// in double quotes.
std::string XmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace
{

std::string Hex(uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// The value goes in unchanged, so free text such as a description must pass through XmlEscape
// first.
std::string Elem(const char* tag, const std::string& value)
{
    return std::string("    <") + tag + ">" + value + "</" + tag + ">\n";
}

const char* NameSpace(const FeatureOptions& options)
{
    return options.vendor ? "Custom" : "Standard";
}

std::string FloatText(double value)
{
    char text[64];
    // 17 significant digits are enough to get the same double back when the text is parsed.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

// baseAddress becomes the address of the first register. isLocked may be empty; then lockable
// registers are never refused by Write.
RegisterMap::RegisterMap(std::string portName, uint64_t baseAddress, std::function<bool()> isLocked)
    : m_port(std::move(portName)), m_next(baseAddress), m_isLocked(std::move(isLocked))
{
}

// Rounds the length up to a multiple of 8: a 20-byte string at 0x100 moves m_next to 0x118, not
// 0x114. The addresses stay aligned only if baseAddress is itself a multiple of 8.
uint64_t RegisterMap::Allocate(size_t length)
{
    const uint64_t address = m_next;
    // Keep every register 8-byte aligned.
    m_next += (length + 7) & ~size_t{7};
    return address;
}

// The XML elements shared by the feature nodes. Empty options are left out rather than written as
// empty elements.
std::string RegisterMap::CommonXml(const FeatureOptions& options) const
{
    std::string xml;
    if (!options.description.empty())
    {
        xml += Elem("ToolTip", XmlEscape(options.description));
        xml += Elem("Description", XmlEscape(options.description));
    }
    xml += Elem("Visibility", options.visibility);
    if (!options.isAvailable.empty())
        xml += Elem("pIsAvailable", options.isAvailable);
    if (options.lockable)
        xml += Elem("pIsLocked", "TLParamsLocked");
    return xml;
}

std::string RegisterMap::IntRegXml(const std::string& regName, uint64_t address, Access access, size_t length) const
{
    return "  <IntReg Name=\"" + regName + "\">\n" + Elem("Visibility", "Invisible") + Elem("Address", Hex(address)) +
           Elem("Length", std::to_string(length)) + Elem("AccessMode", AccessText(access)) + Elem("pPort", m_port) +
           Elem("Cachable", "NoCache") + Elem("Sign", "Signed") + Elem("Endianess", "LittleEndian") + "  </IntReg>\n";
}

// Places the hidden 8-byte register behind a feature. The address in the XML and the key in m_regs
// must be the same, or the node map would reach another register or none.
void RegisterMap::AddInt(const std::string& regName, Access access, bool lockable, IntGet get, IntSet set)
{
    const uint64_t address = Allocate(8);
    Reg& reg = Place(address, regName, Kind::Int, 8, access, lockable);
    reg.getInt = std::move(get);
    reg.setInt = std::move(set);
    m_xml += IntRegXml(regName, address, access);
}

// Features are listed by name only and are not checked here, so a category may be written before
// the features it lists.
void RegisterMap::Category(const std::string& name, const std::vector<std::string>& features,
                           const std::string& description)
{
    std::string xml = "  <Category Name=\"" + name + "\" NameSpace=\"Standard\">\n";
    if (!description.empty())
        xml += Elem("ToolTip", XmlEscape(description));
    for (const auto& feature : features)
        xml += Elem("pFeature", feature);
    m_xml += xml + "  </Category>\n";
}

// Writes a visible node that points by name to hidden registers. A feature "Width" with both
// limits gets WidthReg, WidthLimitMinReg and WidthLimitMaxReg. The limits are registers too, so a
// limit that changes at run time is read anew. Write does not compare a value with the limits; set
// receives what was written.
void RegisterMap::Integer(const std::string& name, const FeatureOptions& options, IntGet get, IntSet set,
                          IntLimits limits)
{
    const std::string regName = name + "Reg";
    std::string xml =
        "  <Integer Name=\"" + name + "\" NameSpace=\"" + NameSpace(options) + "\">\n" + CommonXml(options);
    xml += Elem("Streamable", options.streamable);
    for (const auto& selected : options.selected)
        xml += Elem("pSelected", selected);
    xml += Elem("pValue", regName);
    if (limits.min)
        xml += Elem("pMin", name + "LimitMinReg");
    if (limits.max)
        xml += Elem("pMax", name + "LimitMaxReg");
    // An increment of 1 is the GenApi default and needs no element.
    if (limits.inc != 1)
        xml += Elem("Inc", std::to_string(limits.inc));
    if (!options.representation.empty())
        xml += Elem("Representation", options.representation);
    if (!options.unit.empty())
        xml += Elem("Unit", options.unit);
    m_xml += xml + "  </Integer>\n";
    AddInt(regName, options.access, options.lockable, std::move(get), std::move(set));
    // The same conditions as above decide which limit registers are placed, so that each pMin or
    // pMax has its target. The functions may be moved only now, after the XML has tested them.
    if (limits.min)
        AddInt(name + "LimitMinReg", Access::RO, false, std::move(limits.min), {});
    if (limits.max)
        AddInt(name + "LimitMaxReg", Access::RO, false, std::move(limits.max), {});
}

void RegisterMap::Float(const std::string& name, const FeatureOptions& options, FloatGet get, FloatSet set,
                        FloatLimits limits)
{
    // The counterpart of AddInt for 8-byte floating-point registers, used for the value and for
    // its limits.
    auto addFloatReg = [this](const std::string& regName, Access access, bool lockable, FloatGet g, FloatSet s) {
        const uint64_t address = Allocate(8);
        Reg& reg = Place(address, regName, Kind::Float, 8, access, lockable);
        reg.getFloat = std::move(g);
        reg.setFloat = std::move(s);
        m_xml += "  <FloatReg Name=\"" + regName + "\">\n" + Elem("Visibility", "Invisible") +
                 Elem("Address", Hex(address)) + Elem("Length", "8") + Elem("AccessMode", AccessText(access)) +
                 Elem("pPort", m_port) + Elem("Cachable", "NoCache") + Elem("Endianess", "LittleEndian") +
                 "  </FloatReg>\n";
    };
    const std::string regName = name + "Reg";
    std::string xml = "  <Float Name=\"" + name + "\" NameSpace=\"" + NameSpace(options) + "\">\n" + CommonXml(options);
    xml += Elem("Streamable", options.streamable);
    for (const auto& selected : options.selected)
        xml += Elem("pSelected", selected);
    xml += Elem("pValue", regName);
    // A missing limit becomes a fixed bound of -1e300 or 1e300, wide enough to act as no limit in
    // practice.
    xml += limits.min ? Elem("pMin", name + "LimitMinReg") : Elem("Min", FloatText(-1.0e300));
    xml += limits.max ? Elem("pMax", name + "LimitMaxReg") : Elem("Max", FloatText(1.0e300));
    if (!options.unit.empty())
        xml += Elem("Unit", options.unit);
    m_xml += xml + "  </Float>\n";
    addFloatReg(regName, options.access, options.lockable, std::move(get), std::move(set));
    if (limits.min)
        addFloatReg(name + "LimitMinReg", Access::RO, false, std::move(limits.min), {});
    if (limits.max)
        addFloatReg(name + "LimitMaxReg", Access::RO, false, std::move(limits.max), {});
}

void RegisterMap::Boolean(const std::string& name, const FeatureOptions& options, std::function<bool()> get,
                          std::function<void(bool)> set)
{
    const std::string regName = name + "Reg";
    std::string xml =
        "  <Boolean Name=\"" + name + "\" NameSpace=\"" + NameSpace(options) + "\">\n" + CommonXml(options);
    xml += Elem("Streamable", options.streamable);
    for (const auto& selected : options.selected)
        xml += Elem("pSelected", selected);
    xml += Elem("pValue", regName) + Elem("OnValue", "1") + Elem("OffValue", "0");
    m_xml += xml + "  </Boolean>\n";
    // Stays empty when there is no set function, so that Write can still see that there is nothing
    // to call.
    IntSet intSet;
    if (set)
        intSet = [set = std::move(set)](int64_t value) {
            if (value != 0 && value != 1)
                internal::Fail(GENICAM_ERR_OUT_OF_RANGE, "A boolean register takes 0 or 1.");
            set(value != 0);
        };
    AddInt(
        regName, options.access, options.lockable, [get = std::move(get)] { return get() ? 1 : 0; }, std::move(intSet));
}

// Here the feature node is itself the register, so AddressOf finds it under the plain name,
// without the "Reg" ending that integer, float, boolean, command and enumeration features use.
void RegisterMap::String(const std::string& name, const FeatureOptions& options, size_t length, StrGet get, StrSet set)
{
    const uint64_t address = Allocate(length);
    std::string xml =
        "  <StringReg Name=\"" + name + "\" NameSpace=\"" + NameSpace(options) + "\">\n" + CommonXml(options);
    xml += Elem("Streamable", options.streamable);
    xml += Elem("Address", Hex(address)) + Elem("Length", std::to_string(length)) +
           Elem("AccessMode", AccessText(options.access)) + Elem("pPort", m_port) + Elem("Cachable", "NoCache");
    m_xml += xml + "  </StringReg>\n";
    Reg& reg = Place(address, name, Kind::String, length, options.access, options.lockable);
    reg.getString = std::move(get);
    reg.setString = std::move(set);
}

// The register is always RW, whatever options.access says, because the node map must write it to
// run the command and read it to see that it is done.
void RegisterMap::Command(const std::string& name, const FeatureOptions& options, std::function<void()> execute)
{
    const std::string regName = name + "Reg";
    std::string xml =
        "  <Command Name=\"" + name + "\" NameSpace=\"" + NameSpace(options) + "\">\n" + CommonXml(options);
    xml += Elem("pValue", regName) + Elem("CommandValue", "1");
    m_xml += xml + "  </Command>\n";
    // Reads 0: the command is done as soon as the write returns.
    AddInt(
        regName, Access::RW, options.lockable, [] { return int64_t{0}; },
        [execute = std::move(execute)](int64_t value) {
            // Other values are ignored without an error. As the register reads 0, a 4-byte write
            // of 1 at its start also gives 1 and runs the command.
            if (value == 1)
                execute();
        });
}

void RegisterMap::Enumeration(const std::string& name, const FeatureOptions& options,
                              const std::vector<EnumEntry>& entries, IntGet get, IntSet set)
{
    const std::string regName = name + "Reg";
    std::string xml =
        "  <Enumeration Name=\"" + name + "\" NameSpace=\"" + NameSpace(options) + "\">\n" + CommonXml(options);
    xml += Elem("Streamable", options.streamable);
    // The feature name is part of each entry's node name, so two enumerations can both have an
    // entry "Off" without a clash.
    for (const auto& entry : entries)
        xml += "    <EnumEntry Name=\"EnumEntry_" + name + "_" + entry.name + "\" NameSpace=\"Standard\">\n  " +
               Elem("Value", std::to_string(entry.value)) + "      <Symbolic>" + entry.name +
               "</Symbolic>\n    </EnumEntry>\n";
    xml += Elem("pValue", regName);
    for (const auto& selected : options.selected)
        xml += Elem("pSelected", selected);
    m_xml += xml + "  </Enumeration>\n";
    IntSet checkedSet;
    // The function outlives this call, so it keeps its own copies of the entries and the name. Any
    // number missing from the entries is refused before set sees it.
    if (set)
        checkedSet = [set = std::move(set), entries, name](int64_t value) {
            if (std::ranges::none_of(entries, [&](const EnumEntry& e) { return e.value == value; }))
                internal::Fail(GENICAM_ERR_OUT_OF_RANGE, std::to_string(value) + " is not a value of " + name + ".");
            set(value);
        };
    AddInt(regName, options.access, options.lockable, std::move(get), std::move(checkedSet));
}

// A block of raw bytes. Both functions are called with the full length, even when the access
// covers only a part of it.
void RegisterMap::Register(const std::string& name, const FeatureOptions& options, size_t length,
                           std::function<void(std::byte*, size_t)> read,
                           std::function<void(const std::byte*, size_t)> write)
{
    const uint64_t address = Allocate(length);
    std::string xml =
        "  <Register Name=\"" + name + "\" NameSpace=\"" + NameSpace(options) + "\">\n" + CommonXml(options);
    xml += Elem("Address", Hex(address)) + Elem("Length", std::to_string(length)) +
           Elem("AccessMode", AccessText(options.access)) + Elem("pPort", m_port) + Elem("Cachable", "NoCache");
    m_xml += xml + "  </Register>\n";
    Reg& reg = Place(address, name, Kind::Block, length, options.access, options.lockable);
    reg.readBlock = std::move(read);
    reg.writeBlock = std::move(write);
}

// Appended unchecked and without placing a register, so it must be well-formed and must fit
// between the other nodes.
void RegisterMap::RawXml(const std::string& xml)
{
    m_xml += xml;
}

RegisterMap::Reg& RegisterMap::Place(uint64_t address, const std::string& name, Kind kind, size_t length, Access access,
                                     bool lockable)
{
    // emplace keeps the first entry, so if a name is used twice, AddressOf goes on returning the
    // first address.
    m_byName.emplace(name, address);
    Reg& reg = m_regs[address];
    reg.name = name;
    reg.kind = kind;
    reg.length = length;
    reg.access = access;
    reg.lockable = lockable;
    return reg;
}

const RegisterMap::Reg& RegisterMap::Find(uint64_t address, size_t length, uint64_t& offset) const
{
    // upper_bound finds the first register that starts after the address, so the one before it is
    // the only candidate. With 8 bytes at 0x100 and 20 bytes at 0x108, address 0x10c with length 4
    // gives the second register and offset 4.
    auto it = m_regs.upper_bound(address);
    if (it != m_regs.begin())
    {
        --it;
        offset = address - it->first;
        const Reg& reg = it->second;
        // Any part of a register may be accessed, as with a device's 32-bit
        // register space read through a port one word at a time.
        if (length > 0 && offset + length <= reg.length)
            return reg;
    }
    // No return follows, so this relies on Fail not coming back.
    internal::Fail(CORVEX_ERR_INVALID_ADDRESS,
                   "No register at address " + Hex(address) + " with length " + std::to_string(length) + ".");
}

// Fetches the whole value, then copies the requested part. Reading 8 bytes as two words calls the
// get function twice, so the halves can come from different values. A readable integer or float
// register must have a get function; strings and blocks without one read as zeros.
void RegisterMap::Read(uint64_t address, void* buffer, size_t length) const
{
    uint64_t offset = 0;
    const Reg& reg = Find(address, length, offset);
    if (reg.access == Access::WO)
        internal::Fail(CORVEX_ERR_ACCESS_DENIED, "Register " + reg.name + " is write-only.");
    auto* out = static_cast<std::byte*>(buffer);
    switch (reg.kind)
    {
    case Kind::Int: {
        const int64_t value = reg.getInt();
        std::memcpy(out, reinterpret_cast<const std::byte*>(&value) + offset, length);  // little-endian host
        break;
    }
    case Kind::Float: {
        const double value = reg.getFloat();
        std::memcpy(out, reinterpret_cast<const std::byte*>(&value) + offset, length);
        break;
    }
    case Kind::String: {
        std::string value = reg.getString ? reg.getString() : std::string();
        // Pads a short text with zeros and cuts a long one. A text that fills the register exactly
        // has no terminating zero.
        value.resize(reg.length, '\0');
        std::memcpy(out, value.data() + offset, length);
        break;
    }
    case Kind::Block: {
        std::vector<std::byte> whole(reg.length);
        if (reg.readBlock)
            reg.readBlock(whole.data(), whole.size());
        std::memcpy(out, whole.data() + offset, length);
        break;
    }
    }
}

// Const because the map itself does not change; the effect lies in the set functions. The checks
// come first, so a refused write calls neither the get nor the set function of the register.
void RegisterMap::Write(uint64_t address, const void* buffer, size_t length) const
{
    uint64_t offset = 0;
    const Reg& reg = Find(address, length, offset);
    if (reg.access == Access::RO)
        internal::Fail(CORVEX_ERR_ACCESS_DENIED, "Register " + reg.name + " is read-only.");
    if (reg.lockable && m_isLocked && m_isLocked())
        internal::Fail(CORVEX_ERR_ACCESS_DENIED, "Register " + reg.name + " is locked while the device streams.");
    const auto* in = static_cast<const std::byte*>(buffer);
    switch (reg.kind)
    {
    case Kind::Int: {
        // A partial write changes only its bytes of the current value.
        int64_t value = length < 8 && reg.getInt ? reg.getInt() : 0;
        // With 0x1111111122222222 as the current value, writing the four bytes of 0x33333333 at
        // offset 0 gives 0x1111111133333333.
        std::memcpy(reinterpret_cast<std::byte*>(&value) + offset, in, length);
        if (reg.setInt)
            reg.setInt(value);
        break;
    }
    case Kind::Float: {
        // Merged as for integers, so a double written in two halves calls setFloat twice, first
        // with a mix of old and new bytes.
        double value = length < 8 && reg.getFloat ? reg.getFloat() : 0.0;
        std::memcpy(reinterpret_cast<std::byte*>(&value) + offset, in, length);
        if (reg.setFloat)
            reg.setFloat(value);
        break;
    }
    case Kind::String: {
        std::string value = reg.getString ? reg.getString() : std::string();
        value.resize(reg.length, '\0');
        std::memcpy(value.data() + offset, in, length);
        // Cuts at the first zero byte. If the text is "camera", writing "ab" with its zero gives
        // "ab", but writing only the two letters gives "abmera".
        value.resize(std::strlen(value.c_str()));
        if (reg.setString)
            reg.setString(value);
        break;
    }
    case Kind::Block: {
        std::vector<std::byte> whole(reg.length);
        // Bytes outside the written part keep their current values, or are zero if the block has
        // no read function.
        if (reg.readBlock)
            reg.readBlock(whole.data(), whole.size());
        std::memcpy(whole.data() + offset, in, length);
        if (reg.writeBlock)
            reg.writeBlock(whole.data(), whole.size());
        break;
    }
    }
}

// Takes register names, such as "WidthReg" for an integer feature "Width". An unknown name is an
// error; Has asks the same question without failing.
uint64_t RegisterMap::AddressOf(const std::string& name) const
{
    const auto it = m_byName.find(name);
    if (it == m_byName.end())
        internal::Fail(CORVEX_ERR_INVALID_PARAMETER, "No register named " + name + ".");
    return it->second;
}

bool RegisterMap::Has(const std::string& name) const
{
    return m_byName.contains(name);
}

std::string RegisterMap::Xml(const std::string& modelName, const std::string& vendorName,
                             const std::string& toolTip) const
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<RegisterDescription ModelName=\"" +
        XmlEscape(modelName) + "\" VendorName=\"" + XmlEscape(vendorName) + "\" ToolTip=\"" + XmlEscape(toolTip) +
        "\" StandardNameSpace=\"None\" SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" "
        "SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" MinorVersion=\"0\" SubMinorVersion=\"0\" "
        "ProductGuid=\"8c1d3f2e-5a4b-4c6d-9e7f-0a1b2c3d4e5f\" VersionGuid=\"1f2e3d4c-5b6a-4978-8a9b-0c1d2e3f4a5b\" "
        "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.genicam.org/GenApi/Version_1_1 GenApiSchema_Version_1_1.xsd\">\n";
    xml += m_xml;
    // The registers name this port in their pPort elements, so both must use m_port for the node
    // map to send their accesses through it.
    xml += "  <Port Name=\"" + m_port + "\" NameSpace=\"Standard\"/>\n";
    xml += "</RegisterDescription>\n";
    return xml;
}

}  // namespace Corvex::transport
