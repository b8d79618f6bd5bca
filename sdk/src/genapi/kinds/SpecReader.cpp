// The reader through which every kind takes the elements of its description,
// and the elements every node has.

#include "KindSupport.h"

namespace Corvex::GenApi::engine
{

// Linear search in stored order, so the first of two equal keys wins. Null means the attribute is
// absent, which keeps it apart from an attribute with an empty value. The pointer leads into the
// element itself and is valid only as long as its attribute list is unchanged.
const std::string* XmlElement::Attribute(std::string_view attribute) const
{
    for (const auto& [key, value] : attributes)
        if (key == attribute)
            return &value;
    return nullptr;
}

// The two flag vectors run parallel to the own and inherited elements: flag i belongs to element
// i. All start as false and are set by One and All.
SpecReader::SpecReader(const NodeSpec& spec, Resolver resolver, bool strict)
    : m_spec(spec), m_resolver(std::move(resolver)), m_strict(strict), m_usedOwn(spec.own.size(), false),
      m_usedInherited(spec.inherited.size(), false)
{
}

// With own elements Value=1, ToolTip, Value=2 a request for Value returns the third and marks the
// first and third. The loops count down with i-- > 0 because an unsigned index cannot go below
// zero. Returns null when neither list has the name.
const XmlElement* SpecReader::One(std::string_view name)
{
    // The node's own element wins over its StructReg's; the last occurrence counts.
    for (size_t i = m_spec.own.size(); i-- > 0;)
        if (m_spec.own[i].name == name)
        {
            // Overridden duplicates count as read too. Otherwise CheckAllUsed would reject an
            // element the kind knows, just because it is repeated.
            for (size_t j = 0; j < m_spec.own.size(); ++j)
                if (m_spec.own[j].name == name)
                    m_usedOwn[j] = true;
            return &m_spec.own[i];
        }
    for (size_t i = m_spec.inherited.size(); i-- > 0;)
        if (m_spec.inherited[i].name == name)
        {
            m_usedInherited[i] = true;
            return &m_spec.inherited[i];
        }
    return nullptr;
}

// Keeps the order of the description. The two lists are not merged: one own pInvalidator hides
// three inherited ones, and the result has a single entry.
std::vector<const XmlElement*> SpecReader::All(std::string_view name)
{
    std::vector<const XmlElement*> found;
    for (size_t i = 0; i < m_spec.own.size(); ++i)
        if (m_spec.own[i].name == name)
        {
            m_usedOwn[i] = true;
            found.push_back(&m_spec.own[i]);
        }
    if (!found.empty())
        return found;
    for (size_t i = 0; i < m_spec.inherited.size(); ++i)
        if (m_spec.inherited[i].name == name)
        {
            m_usedInherited[i] = true;
            found.push_back(&m_spec.inherited[i]);
        }
    return found;
}

// An element that is present but empty yields an empty string, not nullopt, so callers can tell it
// from a missing one.
std::optional<std::string> SpecReader::Text(std::string_view name)
{
    if (const XmlElement* element = One(name))
        return element->text;
    return std::nullopt;
}

// Only a missing element gives nullopt. Malformed text fails in IntOf, so a caller's value_or
// default cannot hide a bad number.
std::optional<int64_t> SpecReader::Int(std::string_view name)
{
    if (const XmlElement* element = One(name))
        return IntOf(*element);
    return std::nullopt;
}

std::optional<double> SpecReader::Float(std::string_view name)
{
    if (const XmlElement* element = One(name))
        return FloatOf(*element);
    return std::nullopt;
}

// Null means the element is absent. A name that resolves to no node fails in Resolve, so kinds can
// test for null to learn whether a reference was given.
NodeImpl* SpecReader::Ref(std::string_view name)
{
    if (const XmlElement* element = One(name))
        return Resolve(*element, element->text);
    return nullptr;
}

// The result holds no null entries, since Resolve fails on an unknown name. A node named twice
// appears twice.
std::vector<NodeImpl*> SpecReader::Refs(std::string_view name)
{
    std::vector<NodeImpl*> nodes;
    for (const XmlElement* element : All(name))
        nodes.push_back(Resolve(*element, element->text));
    return nodes;
}

// Nothing is returned after Error because Error ends in Fail, which must not return. The other
// conversions here rely on the same.
NodeImpl* SpecReader::Resolve(const XmlElement& at, const std::string& nodeName)
{
    if (NodeImpl* node = m_resolver(nodeName))
        return node;
    Error(&at, "<" + at.name + "> refers to '" + nodeName + "', which is not a node of the description");
}

// Plain integers are tried first. Outside strict mode "2.0" is then accepted as 2, while "2.5"
// fails the trunc test. The limit 9.2e18 lies just below the largest int64_t, about 9.223e18,
// because casting a larger double would be undefined.
int64_t SpecReader::IntOf(const XmlElement& element)
{
    if (const auto value = ParseInteger(element.text))
        return *value;
    // Tolerated: an integral number written as a float ("1.0").
    if (const auto value = ParseFloat(element.text);
        value && !m_strict && std::trunc(*value) == *value && std::fabs(*value) < 9.2e18)
        return static_cast<int64_t>(*value);
    Error(&element, "<" + element.name + "> holds '" + element.text + "', which is not an integer");
}

double SpecReader::FloatOf(const XmlElement& element)
{
    if (const auto value = ParseFloat(element.text))
        return *value;
    Error(&element, "<" + element.name + "> holds '" + element.text + "', which is not a number");
}

// The comparison is exact and case-sensitive: "yes" or an empty text is an error, not false.
bool SpecReader::YesNoOf(const XmlElement& element)
{
    if (element.text == "Yes" || element.text == "true" || element.text == "1")
        return true;
    if (element.text == "No" || element.text == "false" || element.text == "0")
        return false;
    Error(&element, "<" + element.name + "> holds '" + element.text + "', expected Yes or No");
}

// Falls back to the node's own line when there is no element to blame, as for a missing one, or
// when the element carries no line number.
void SpecReader::Error(const XmlElement* at, const std::string& why) const
{
    const int line = at != nullptr && at->line > 0 ? at->line : m_spec.line;
    Fail(GENICAM_ERR_PROPERTY,
         m_spec.source + ":" + std::to_string(line) + ": " + m_spec.kind + " '" + m_spec.xmlName + "': " + why);
}

// Call this after Configure, since only the reads made there set the flags. It stops at the first
// unread own element; inherited elements are not checked.
void SpecReader::CheckAllUsed() const
{
    if (!m_strict)
        return;
    for (size_t i = 0; i < m_spec.own.size(); ++i)
        if (!m_usedOwn[i])
            Error(&m_spec.own[i], "element <" + m_spec.own[i].name + "> is not part of a " + m_spec.kind);
}

}  // namespace Corvex::GenApi::engine

namespace Corvex::GenApi
{

// Kinds call this before they read their own elements. An absent text becomes empty, while an
// absent visibility, access mode, flag or polling time leaves the field at the value it had. The
// ignored elements at the end are fetched only to mark them as used, so that strict mode accepts
// them.
void Node::NodeImpl::Configure(engine::SpecReader& reader)
{
    using namespace engine;
    // Any other text, including an empty one, counts as Custom.
    nameSpace = reader.Spec().nameSpace == "Standard" ? Standard : Custom;
    toolTip = reader.Text("ToolTip").value_or("");
    description = reader.Text("Description").value_or("");
    displayName = reader.Text("DisplayName").value_or("");
    docuURL = reader.Text("DocuURL").value_or("");
    eventID = reader.Text("EventID").value_or("");
    if (const XmlElement* element = reader.One("Visibility"))
        visibility = EnumOf<EVisibility, EVisibilityClass>(reader, *element);
    if (const XmlElement* element = reader.One("ImposedAccessMode"))
        describedImposedAccess = AccessOf(reader, *element);
    if (const XmlElement* element = reader.One("IsDeprecated"))
        deprecated = reader.YesNoOf(*element);
    if (const XmlElement* element = reader.One("Streamable"))
        streamable = reader.YesNoOf(*element);
    if (const auto polling = reader.Int("PollingTime"))
        pollingTime = *polling;
    // These references stay null when the element is absent, so code that uses them has to test
    // for null first.
    isImplemented = reader.Ref("pIsImplemented");
    isAvailable = reader.Ref("pIsAvailable");
    isLocked = reader.Ref("pIsLocked");
    alias = reader.Ref("pAlias");
    castAlias = reader.Ref("pCastAlias");
    invalidators = reader.Refs("pInvalidator");
    selected = reader.Refs("pSelected");
    // Known elements without an effect here.
    for (const char* ignored : {"Extension", "pError", "pBlockPolling", "Comment", "pIsValueCacheValid"})
        reader.All(ignored);
}

}  // namespace Corvex::GenApi
