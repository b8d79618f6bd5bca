// Boolean and Command: values that switch or trigger.

#include "KindSupport.h"

namespace Corvex::GenApi::engine
{

namespace
{

// Maps true and false to two configurable integers, kept in m_stored or in the node behind pValue.
// The raw integer stays inside: callers see a bool, or 0 and 1 through ReadNumber.
class BooleanKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfIBoolean; }
    const char* KindName() const override { return "Boolean"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        // OnValue and OffValue must be read before Value, because the texts "true" and "false" are
        // stored as these numbers. With OnValue 5, "true" stores 5.
        m_on = reader.Int("OnValue").value_or(1);
        m_off = reader.Int("OffValue").value_or(0);
        m_target = reader.Ref("pValue");
        // A numeric Value is taken as the raw integer, not as a truth value, so it has to equal
        // OnValue or OffValue to be readable later.
        if (const XmlElement* value = reader.One("Value"))
        {
            if (value->text == "true")
                m_stored = m_on;
            else if (value->text == "false")
                m_stored = m_off;
            else
                m_stored = reader.IntOf(*value);
        }
        else if (m_target == nullptr)
            reader.Error(nullptr, "has neither <Value> nor <pValue>");
    }

    EAccessMode BaseAccess() override { return m_target != nullptr ? m_target->AccessMode() : RW; }

    // With OnValue 5 and OffValue 2, a raw 5 reads as true, 2 as false and 3 fails instead of
    // being rounded to either. OnValue is compared first, so it wins if both are equal.
    bool GetBool(bool, bool ignoreCache) override
    {
        RequireReadable();
        EvalGuard guard(*map, name);
        const int64_t value = m_target != nullptr ? ReadRef(m_target, ignoreCache).AsInt() : m_stored;
        if (value == m_on)
            return true;
        if (value == m_off)
            return false;
        Fail(GENICAM_ERR_OUT_OF_RANGE, "Value " + std::to_string(value) + " is neither OnValue " +
                                           std::to_string(m_on) + " nor OffValue " + std::to_string(m_off) + " : " +
                                           Describe());
    }

    // Writes the mapped number: with OffValue 2, false sends 2 to the target. Changed is called
    // only when the value is stored here.
    void SetBool(bool value, bool verify) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        const int64_t raw = value ? m_on : m_off;
        if (m_target != nullptr)
            m_target->WriteNumber(Number::Int(raw), verify);
        else
        {
            m_stored = raw;
            Changed();
        }
    }

    // Formulas and other number readers see 1 or 0 whatever OnValue and OffValue are. WriteNumber
    // is the counterpart: it goes by truth, so a written 7 stores OnValue.
    Number ReadNumber(bool verify, bool ignoreCache) override
    {
        return Number::Int(GetBool(verify, ignoreCache) ? 1 : 0);
    }
    void WriteNumber(const Number& value, bool verify) override { SetBool(value.Truthy(), verify); }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_target != nullptr)
            out.push_back(m_target);
    }
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override { AppendReadingChildren(out); }

private:
    NodeImpl* m_target = nullptr;
    int64_t m_stored = 0;
    int64_t m_on = 1;
    int64_t m_off = 0;
};

// Executing writes the command value to the target, or to m_stored when there is none. Completion
// is judged by reading the target back.
class CommandKind final : public NodeImpl
{
public:
    using NodeImpl::NodeImpl;

    EInterfaceType Interface() const override { return intfICommand; }
    const char* KindName() const override { return "Command"; }

    void Configure(SpecReader& reader) override
    {
        NodeImpl::Configure(reader);
        m_target = reader.Ref("pValue");
        if (m_target == nullptr)
        {
            if (const XmlElement* value = reader.One("Value"))
                m_stored = reader.IntOf(*value);
            else
                reader.Error(nullptr, "has neither <Value> nor <pValue>");
        }
        // Comes either as a constant or from another node. With neither given, the command writes
        // 1.
        m_commandValue = reader.NumberOrRef<int64_t>("CommandValue", "pCommandValue");
        if (!m_commandValue.IsSet())
            m_commandValue.constant = 1;
    }

    // A command can only be written, so a read-only target makes it unavailable (NA) rather than
    // readable. Without a target it is always RW.
    EAccessMode BaseAccess() override
    {
        if (m_target == nullptr)
            return RW;
        const EAccessMode mode = m_target->AccessMode();
        return mode == RO ? NA : mode;
    }

    // The command value is read at each execution, so a pCommandValue node that has changed since
    // the last one takes effect.
    void Execute(bool verify) override
    {
        RequireWritable();
        EvalGuard guard(*map, name);
        const int64_t value = m_commandValue.Read();
        if (m_target != nullptr)
            m_target->WriteNumber(Number::Int(value), verify);
        else
        {
            m_stored = value;
            Changed();
        }
    }

    // Done once the device no longer shows the command value; a command whose
    // register cannot be read is done as soon as it was written.
    bool IsDone(bool) override
    {
        EvalGuard guard(*map, name);
        if (m_target == nullptr)
            return true;
        // Access is tested before the read, because reading a write-only register would fail
        // instead of giving an answer.
        if (!IsReadable(m_target->AccessMode()))
            return true;
        // The cache is bypassed, as it could still hold the value Execute wrote and the command
        // would seem to run on. With command value 1, a register showing 1 means busy and 0 means
        // done.
        return ReadRef(m_target, true).AsInt() != m_commandValue.Read();
    }

    void AppendReadingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_target != nullptr)
            out.push_back(m_target);
        if (m_commandValue.node != nullptr)
            out.push_back(m_commandValue.node);
    }
    // Unlike the reading children, this leaves out the pCommandValue node: Execute reads it but
    // does not write it.
    void AppendWritingChildren(std::vector<NodeImpl*>& out) const override
    {
        if (m_target != nullptr)
            out.push_back(m_target);
    }
    ECachingMode CachingMode() const override { return NoCache; }

private:
    NodeImpl* m_target = nullptr;
    int64_t m_stored = 0;
    Source<int64_t> m_commandValue;
};

}  // namespace

std::shared_ptr<NodeImpl> MakeBoolean(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<BooleanKind>(map, spec.name);
}

std::shared_ptr<NodeImpl> MakeCommand(NodeMap::Impl& map, const NodeSpec& spec)
{
    return std::make_shared<CommandKind>(map, spec.name);
}

}  // namespace Corvex::GenApi::engine
