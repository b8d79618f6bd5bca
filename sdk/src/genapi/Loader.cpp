/*
 * Turns GenICam device descriptions into a linked set of nodes, and merges, cuts down or
 * transforms them as XML text. Text comes from a plain file or the first .xml entry of a zip
 * archive, is parsed by libxml2 and, if a second description is given, merged with it as a tree.
 * For a node set, the tree is flattened into a list of NodeSpec, from which BuildNodes creates,
 * configures and links the nodes in separate passes, since references may point forward.
 * CheckForCycles then works on a finished set. The text operations share the same parse and merge
 * steps and end in serialized XML.
 */
#include "Loader.h"

#include "Kinds.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <unordered_map>
#include <set>
#include <sstream>
#include <unordered_set>

namespace Corvex::GenApi::engine
{

using NodeImpl = Node::NodeImpl;

namespace
{

// ---- libxml2 ownership ----

struct DocDeleter
{
    void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, DocDeleter>;

struct ParserContextDeleter
{
    void operator()(xmlParserCtxt* context) const noexcept { xmlFreeParserCtxt(context); }
};

// xmlFree is a function pointer variable in libxml2, not a plain function, so a small functor
// wraps it. Strings that libxml2 allocates have to go back through it and not through delete.
struct XmlCharDeleter
{
    void operator()(xmlChar* text) const noexcept { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlCharDeleter>;

// Copies the text, so the result outlives the libxml2 buffer. Null becomes an empty string, which
// lets callers pass on what libxml2 returns for a missing or empty value.
std::string AsString(const xmlChar* text)
{
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

std::string LocalName(const xmlNode* node)
{
    return AsString(node->name);
}

// Keeps a missing attribute (nullopt) apart from one that is present but empty (an empty string).
// NameOf has to reject both, while other callers put a default only in place of the missing one.
std::optional<std::string> AttributeOf(const xmlNode* node, const char* name)
{
    XmlText value(xmlGetProp(node, X(name)));
    if (!value)
        return std::nullopt;
    return AsString(value.get());
}

// Joins the text of the node and everything below it, then trims it, so a reference written with
// line breaks around the name still gives the bare name.
std::string ContentOf(const xmlNode* node)
{
    XmlText content(xmlNodeGetContent(node));
    return Trim(AsString(content.get()));
}

bool IsElement(const xmlNode* node)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE;
}

// The returned document does not depend on the parser context, which is freed on return. The
// context is needed only for parsing and for reading the error details.
XmlDoc Parse(const DescriptionText& text)
{
    std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context(xmlNewParserCtxt());
    if (!context)
        GenICam::ThrowBadAlloc();
    // xmlCtxtReadMemory takes its length as an int, so a larger size has to be refused before the
    // cast below could change its value.
    if (text.data.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        Fail(GENICAM_ERR_RUN_TIME, text.source + ": the description is too large");
    // The parser may not fetch anything over the network, prints no messages itself, and turns
    // CDATA sections into ordinary text. The last error still stays in the context, from where the
    // code below takes its message.
    XmlDoc doc(xmlCtxtReadMemory(context.get(), text.data.data(), static_cast<int>(text.data.size()),
                                 text.source.c_str(), nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    if (!doc || !context->wellFormed)
    {
        std::string why = "not well-formed XML";
        int line = 0;
        if (const xmlError* error = xmlCtxtGetLastError(context.get()); error != nullptr && error->message != nullptr)
        {
            why = Trim(error->message);
            line = error->line;
        }
        Fail(GENICAM_ERR_RUN_TIME, text.source + ":" + std::to_string(line) + ": " + why);
    }
    return doc;
}

// The returned node belongs to the document and is valid only as long as the document lives. The
// name is compared without its prefix, so the name space is not checked here; only strict
// collection does that.
const xmlNode* RootOf(const xmlDoc* doc, const std::string& source)
{
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr || LocalName(root) != "RegisterDescription")
        Fail(GENICAM_ERR_PROPERTY, source + ": not a GenICam device description (the root element is <" +
                                       (root ? LocalName(root) : std::string()) + ">, not <RegisterDescription>)");
    return root;
}

// A root without any name space gives false, the same as one with an unknown name space. The
// comparison is exact.
bool IsGenApiNameSpace(const xmlNode* root)
{
    if (root->ns == nullptr || root->ns->href == nullptr)
        return false;
    const std::string href = AsString(root->ns->href);
    return href == "http://www.genicam.org/GenApi/Version_1_0" || href == "http://www.genicam.org/GenApi/Version_1_1";
}

// Node elements of a description, in order, looking into Groups.
void ForEachNodeElement(xmlNode* parent, const std::function<void(xmlNode*)>& visit)
{
    // The next pointer is read after the visit, so a visitor must leave the visited element in its
    // place in this tree. Groups are entered at any depth and are themselves never passed to the
    // visitor.
    for (xmlNode* child = parent->children; child != nullptr; child = child->next)
    {
        if (!IsElement(child))
            continue;
        if (LocalName(child) == "Group")
            ForEachNodeElement(child, visit);
        else
            visit(child);
    }
}

// ---- descriptions to node specs ----

XmlElement ElementOf(const xmlNode* node)
{
    XmlElement element;
    element.name = LocalName(node);
    element.text = ContentOf(node);
    element.line = static_cast<int>(xmlGetLineNo(node));
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
    {
        // An attribute value is a list of text and entity nodes; the last argument asks for
        // entities to be replaced. An empty value has no such list and comes back as null, which
        // AsString turns into an empty string.
        XmlText value(xmlNodeListGetString(node->doc, attribute->children, 1));
        element.attributes.emplace_back(AsString(attribute->name), AsString(value.get()));
    }
    return element;
}

// Both conditions count: an element with the name of a node kind but without a Name attribute
// stays a plain element of its parent, as nothing could refer to it as a node.
bool IsEmbeddedNode(const xmlNode* node)
{
    return IsNodeKind(LocalName(node)) && xmlHasProp(node, X("Name")) != nullptr;
}

// Walks the tree once and writes one NodeSpec for each node to be built, however deeply it was
// nested. Node handles the general case and calls itself for embedded nodes, while Entry and
// StructReg handle the two kinds whose children become nodes under special rules. Specs hold
// copies of the text, not pointers into the tree.
class SpecCollector
{
public:
    SpecCollector(std::string source, bool strict) : m_source(std::move(source)), m_strict(strict) {}

    void Collect(const xmlNode* root)
    {
        if (m_strict && !IsGenApiNameSpace(root))
            Fail(GENICAM_ERR_PROPERTY, m_source + ":" + std::to_string(xmlGetLineNo(root)) +
                                           ": the description is not in a GenApi name space");
        ForEachNodeElement(const_cast<xmlNode*>(root), [this](xmlNode* element) { Node(element); });
    }

    // BuildNodes relies on the positions: specs[i] describes the node at index i of the finished
    // set. An ordinary node stands before its entries and embedded nodes, but nodes embedded in a
    // StructReg stand before its entries.
    std::vector<NodeSpec> specs;

private:
    [[noreturn]] void Error(const xmlNode* at, const std::string& why) const
    {
        Fail(GENICAM_ERR_PROPERTY, m_source + ":" + std::to_string(xmlGetLineNo(at)) + ": " + why);
    }

    // Fills what all specs have in common. Name and xmlName start out equal; only Entry changes
    // the name afterwards. A node without a NameSpace attribute counts as "Custom".
    NodeSpec Start(const xmlNode* element, const std::string& name)
    {
        NodeSpec spec;
        spec.kind = LocalName(element);
        spec.xmlName = name;
        spec.name = name;
        spec.nameSpace = AttributeOf(element, "NameSpace").value_or("Custom");
        spec.source = m_source;
        spec.line = static_cast<int>(xmlGetLineNo(element));
        return spec;
    }

    std::string NameOf(const xmlNode* element) const
    {
        auto name = AttributeOf(element, "Name");
        if (!name || name->empty())
            Error(element, "<" + LocalName(element) + "> without a Name attribute");
        return *name;
    }

    void Node(const xmlNode* element)
    {
        const std::string kind = LocalName(element);
        if (!IsNodeKind(kind))
        {
            // Outside strict mode an unknown element is dropped only if it has no Name. A named
            // one goes on and becomes a spec, and BuildNodes then reports it if CreateNode returns
            // null for its kind.
            if (m_strict || xmlHasProp(element, X("Name")) == nullptr)
            {
                if (m_strict)
                    Error(element, "<" + kind + "> is not a kind of node");
                return;  // tolerated: an element that is no node
            }
        }
        if (kind == "StructReg")
        {
            StructReg(element);
            return;
        }
        // The node comes before the nodes declared inside it.
        const size_t position = specs.size();
        // Reserves the place, as the calls below append further specs. With three specs present,
        // an enumeration with two entries takes index 3 and its entries 4 and 5. The spec is built
        // in a local variable and stored by index at the end, because growing the vector would
        // invalidate a reference into it.
        specs.emplace_back();
        NodeSpec spec = Start(element, NameOf(element));
        for (const xmlNode* child = element->children; child != nullptr; child = child->next)
        {
            if (!IsElement(child))
                continue;
            const std::string childKind = LocalName(child);
            if (kind == "Enumeration" && childKind == "EnumEntry")
            {
                spec.entries.push_back(Entry(child, spec.name));
                continue;
            }
            if (IsEmbeddedNode(child))
            {
                // The embedded node becomes a spec of its own and is left out of the parent's
                // elements. For a parent that is no register, no link is added here; it has to
                // refer to the node by name itself.
                Node(child);
                // A node embedded in a register adds to its address.
                if (IsRegisterKindName(kind))
                    spec.own.push_back(
                        XmlElement{"pAddress", NameOf(child), {}, static_cast<int>(xmlGetLineNo(child))});
                continue;
            }
            spec.own.push_back(ElementOf(child));
        }
        specs[position] = std::move(spec);
    }

    // Entries are named after their enumeration, as several enumerations
    // often have entries of the same name ("Off", "Continuous").
    std::string Entry(const xmlNode* element, const std::string& enumeration)
    {
        const std::string xmlName = NameOf(element);
        NodeSpec spec = Start(element, xmlName);
        spec.owner = enumeration;
        // The entry "Off" of "TriggerMode" becomes "EnumEntry_TriggerMode_Off", while a name that
        // already starts with "EnumEntry_" is kept as it is. The xmlName keeps the short form,
        // which BuildNodes stores as the Name property.
        spec.name = xmlName.starts_with("EnumEntry_") ? xmlName : "EnumEntry_" + enumeration + "_" + xmlName;
        for (const xmlNode* child = element->children; child != nullptr; child = child->next)
            if (IsElement(child))
                spec.own.push_back(ElementOf(child));
        // The name is copied first because the spec is moved from on the next line. The caller
        // adds it to the enumeration's entries, so it must be the same name the node is registered
        // under.
        const std::string name = spec.name;
        specs.push_back(std::move(spec));
        return name;
    }

    // A StructReg is no node itself: each StructEntry is an integer node that
    // takes the StructReg's elements unless it has its own.
    void StructReg(const xmlNode* element)
    {
        // Shared elements are gathered completely before any entry is built, so an element written
        // after a StructEntry applies to that entry too.
        std::vector<XmlElement> shared;
        std::vector<const xmlNode*> entries;
        for (const xmlNode* child = element->children; child != nullptr; child = child->next)
        {
            if (!IsElement(child))
                continue;
            if (LocalName(child) == "StructEntry")
                entries.push_back(child);
            else if (IsEmbeddedNode(child))
            {
                // The embedded node is emitted once, and each entry inherits a pAddress that
                // refers to it, so its value adds to the address of all entries.
                Node(child);
                shared.push_back(XmlElement{"pAddress", NameOf(child), {}, static_cast<int>(xmlGetLineNo(child))});
            }
            else
                shared.push_back(ElementOf(child));
        }
        for (const xmlNode* entry : entries)
        {
            NodeSpec spec = Start(entry, NameOf(entry));
            // Inherited and own elements are kept in separate lists and not merged here, so the
            // reader can tell which of the two an element came from.
            spec.inherited = shared;
            for (const xmlNode* child = entry->children; child != nullptr; child = child->next)
                if (IsElement(child))
                    spec.own.push_back(ElementOf(child));
            specs.push_back(std::move(spec));
        }
    }

    std::string m_source;
    bool m_strict;
};

// A missing attribute, text that is no integer and a value outside 0 to 65535 all give 0. The
// range check comes before the cast, so 70000 becomes 0 and not 4464.
uint16_t VersionPart(const xmlNode* root, const char* attribute)
{
    const auto text = AttributeOf(root, attribute);
    const auto value = text ? ParseInteger(*text) : std::nullopt;
    return value && *value >= 0 && *value <= 0xFFFF ? static_cast<uint16_t>(*value) : 0;
}

DeviceInfoRecord InfoOf(const xmlNode* root)
{
    DeviceInfoRecord info;
    info.modelName = AttributeOf(root, "ModelName").value_or("");
    info.vendorName = AttributeOf(root, "VendorName").value_or("");
    info.toolTip = AttributeOf(root, "ToolTip").value_or("");
    info.standardNameSpace = AttributeOf(root, "StandardNameSpace").value_or("");
    info.productGuid = AttributeOf(root, "ProductGuid").value_or("");
    info.versionGuid = AttributeOf(root, "VersionGuid").value_or("");
    info.schemaVersion = {VersionPart(root, "SchemaMajorVersion"), VersionPart(root, "SchemaMinorVersion"),
                          VersionPart(root, "SchemaSubMinorVersion")};
    info.deviceVersion = {VersionPart(root, "MajorVersion"), VersionPart(root, "MinorVersion"),
                          VersionPart(root, "SubMinorVersion")};
    return info;
}

// ---- merging ----

std::optional<std::string> NodeNameOf(const xmlNode* element)
{
    return AttributeOf(element, "Name");
}

// Changes the target tree in place and leaves the injected one untouched, since only copies move
// over. A named element replaces the target's element of that name, two categories are joined, and
// anything else is appended below the target's root, even if it stood in a Group.
void MergeInto(xmlDoc* target, const xmlDoc* inject, const std::string& injectSource)
{
    xmlNode* targetRoot = const_cast<xmlNode*>(RootOf(target, "target"));
    const xmlNode* injectRoot = RootOf(inject, injectSource);

    // Maps names to elements inside the target tree. It is kept up to date during the merge, so if
    // the injected description has the same name twice, the second meets the first one and not a
    // stale entry.
    std::unordered_map<std::string, xmlNode*> existing;
    ForEachNodeElement(targetRoot, [&](xmlNode* element) {
        if (const auto name = NodeNameOf(element))
            existing.emplace(*name, element);
    });

    ForEachNodeElement(const_cast<xmlNode*>(injectRoot), [&](xmlNode* element) {
        const auto name = NodeNameOf(element);
        // A node belongs to one document, so the element is copied with all its children into the
        // target's. Each path below either puts this copy into the tree or frees it.
        xmlNode* copy = xmlDocCopyNode(element, target, 1);
        if (copy == nullptr)
            GenICam::ThrowBadAlloc();
        const auto found = name ? existing.find(*name) : existing.end();
        if (found == existing.end())
        {
            xmlAddChild(targetRoot, copy);
            if (name)
                existing.emplace(*name, copy);
            return;
        }
        xmlNode* old = found->second;
        if (LocalName(old) == "Category" && LocalName(element) == "Category")
        {
            // Categories gather the features of both descriptions.
            std::set<std::string> features;
            for (const xmlNode* child = old->children; child != nullptr; child = child->next)
                if (IsElement(child) && LocalName(child) == "pFeature")
                    features.insert(ContentOf(child));
            // Only features the old category lacks are moved. With Gain and Width in the old one
            // and Width and Height in the injected one, just Height is added at the end. Other
            // elements of the injected category are not taken over.
            for (xmlNode* child = copy->children; child != nullptr;)
            {
                // Unlinking clears the child's next pointer, so the successor has to be read
                // first.
                xmlNode* next = child->next;
                if (IsElement(child) && LocalName(child) == "pFeature" && features.insert(ContentOf(child)).second)
                {
                    xmlUnlinkNode(child);
                    xmlAddChild(old, child);
                }
                child = next;
            }
            // Frees what is left of the copy. The features moved above are already linked into the
            // old category and are not touched.
            xmlFreeNode(copy);
            return;
        }
        // The new element takes the old one's place, also inside a Group. Replacing only unlinks
        // the old element, so it must be freed here, and the map entry must then point to the new
        // one.
        xmlReplaceNode(old, copy);
        xmlFreeNode(old);
        found->second = copy;
    });
}

std::string Serialize(xmlDoc* doc)
{
    xmlChar* buffer = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &buffer, &size, "UTF-8", 1);
    if (buffer == nullptr)
        GenICam::ThrowBadAlloc();
    // libxml2 allocated the buffer, so ownership is taken before the string is built; the buffer
    // is then released even if that allocation throws.
    XmlText owned(buffer);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
}

XmlDoc ParseMerged(const DescriptionText& target, const DescriptionText* inject)
{
    XmlDoc doc = Parse(target);
    // Called only for its check: a target with the wrong root element fails here under its own
    // source name, before any merging.
    RootOf(doc.get(), target.source);
    if (inject != nullptr)
    {
        const XmlDoc injected = Parse(*inject);
        MergeInto(doc.get(), injected.get(), inject->source);
    }
    return doc;
}

// ---- zip ----

struct ZipDeleter
{
    // Closes the archive without writing anything back, which fits the read-only use here.
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
struct ZipFileDeleter
{
    void operator()(zip_file_t* file) const noexcept { zip_fclose(file); }
};

// Takes ownership of the archive and closes it on every way out, so callers must not use it
// afterwards. Entries are tried in archive order and the first name ending in .xml, in any case,
// is used; later ones are ignored.
DescriptionText FirstXmlOf(zip_t* archive, const std::string& source)
{
    std::unique_ptr<zip_t, ZipDeleter> owned(archive);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index)
    {
        const char* entryName = zip_get_name(archive, static_cast<zip_uint64_t>(index), 0);
        if (entryName == nullptr)
            continue;
        std::string lower = entryName;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!lower.ends_with(".xml"))
            continue;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            Fail(GENICAM_ERR_RUN_TIME, source + ": cannot read the size of " + entryName);
        // Declared after the archive's owner and therefore destroyed before it, so the entry is
        // closed while its archive is still open.
        std::unique_ptr<zip_file_t, ZipFileDeleter> file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
        if (!file)
            Fail(GENICAM_ERR_RUN_TIME, source + ": cannot open " + entryName + ": " + zip_strerror(archive));
        DescriptionText text;
        text.source = source + ":" + entryName;
        // The size an entry declares is outside input: it bounds the reading
        // but never decides an allocation, so memory follows the bytes that
        // really decompress.
        std::array<char, 64 * 1024> piece;
        for (;;)
        {
            const zip_int64_t read = zip_fread(file.get(), piece.data(), piece.size());
            if (read < 0)
                Fail(GENICAM_ERR_RUN_TIME,
                     source + ": cannot read " + entryName + ": " + zip_file_strerror(file.get()));
            if (read == 0)
                break;
            // Tested before appending, so the text never grows past the declared size. For a
            // declared 100000 bytes, full reads bring 65536 and then 34464 bytes, and the next
            // read returns 0 and ends the loop.
            if (text.data.size() + static_cast<size_t>(read) > stat.size)
                Fail(GENICAM_ERR_RUN_TIME, source + ": " + entryName + " holds more than the size its entry declares");
            text.data.append(piece.data(), static_cast<size_t>(read));
        }
        // The loop can also end too early. Together with the check inside it, this makes the text
        // exactly as long as declared.
        if (text.data.size() != stat.size)
            Fail(GENICAM_ERR_RUN_TIME,
                 source + ": cannot read " + entryName + ": it ends before the size its entry declares");
        return text;
    }
    Fail(GENICAM_ERR_RUN_TIME, source + ": the archive holds no .xml file");
}

[[noreturn]] void ZipFailure(const std::string& source, int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message belongs to the error object, so it is copied before the object is released.
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    Fail(GENICAM_ERR_RUN_TIME, source + ": not a readable zip archive: " + why);
}

}  // namespace

// ---- public entry points ----

DescriptionText ReadDescriptionFile(const std::string& path)
{
    // Binary mode hands the bytes to the parser unchanged, without translating line ends. An empty
    // file is no error here; it gives an empty text.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        Fail(GENICAM_ERR_RUN_TIME, path + ": cannot open the file: " + std::strerror(errno));
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad())
        Fail(GENICAM_ERR_RUN_TIME, path + ": cannot read the file");
    return DescriptionText{content.str(), path};
}

DescriptionText ReadZipFile(const std::string& path)
{
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr)
        ZipFailure(path, code);
    return FirstXmlOf(archive, path);
}

// The archive reads straight from the caller's buffer, which is neither copied nor freed here. The
// buffer has to stay valid only during this call, since the entry is unpacked and the archive
// closed before it returns.
DescriptionText ReadZipData(const void* data, size_t size)
{
    const std::string source = "<zip data>";
    if (data == nullptr || size == 0)
        Fail(GENICAM_ERR_INVALID_ARGUMENT, source + ": no data");
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* zipSource = zip_source_buffer_create(data, size, 0, &error);
    if (zipSource == nullptr)
    {
        zip_error_fini(&error);
        GenICam::ThrowBadAlloc();
    }
    zip_t* archive = zip_open_from_source(zipSource, ZIP_RDONLY, &error);
    if (archive == nullptr)
    {
        // Only a successful open passes the source to the archive. After a failure it is still
        // ours to free, and the code has to be read before the error object is released.
        zip_source_free(zipSource);
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        ZipFailure(source, code);
    }
    zip_error_fini(&error);
    return FirstXmlOf(archive, source);
}

// The first pass creates all nodes and registers their names, the second configures them, the
// third links them. Each needs the one before to be complete: a node may refer to one that stands
// later in the description, and links are read from configured nodes. Any failure abandons the
// whole set.
NodeSet BuildNodes(NodeMap::Impl& map, const DescriptionText& target, const DescriptionText* inject, bool strict)
{
    const XmlDoc doc = ParseMerged(target, inject);
    const xmlNode* root = RootOf(doc.get(), target.source);

    SpecCollector collector(target.source, strict);
    collector.Collect(root);

    NodeSet set;
    set.info = InfoOf(root);
    set.nodes.reserve(collector.specs.size());
    for (const NodeSpec& spec : collector.specs)
    {
        std::shared_ptr<NodeImpl> node = CreateNode(map, spec, strict);
        if (!node)
            Fail(GENICAM_ERR_PROPERTY,
                 spec.source + ":" + std::to_string(spec.line) + ": <" + spec.kind + "> is not a kind of node");
        // Names must be unique across the whole description, after the prefix of enumeration
        // entries has been added. Two enumerations can thus both have an "Off", but two nodes of
        // the same name cannot coexist.
        if (!set.byName.emplace(spec.name, node.get()).second)
            Fail(GENICAM_ERR_PROPERTY,
                 spec.source + ":" + std::to_string(spec.line) + ": a second node named '" + spec.name + "'");
        set.nodes.push_back(std::move(node));
    }

    // The name space prefix is cut off, so "Std::Width" and "Width" find the same node. Names
    // without a match give null. The function refers to the local set and must not be used after
    // this function returns.
    const SpecReader::Resolver resolve = [&set](const std::string& name) -> NodeImpl* {
        std::string_view key = name;
        if (key.starts_with("Std::"))
            key.remove_prefix(5);
        else if (key.starts_with("Cust::"))
            key.remove_prefix(6);
        const auto found = set.byName.find(std::string(key));
        return found == set.byName.end() ? nullptr : found->second;
    };

    // Nodes were added one for each spec and in the same order, so one index serves both lists.
    for (size_t i = 0; i < set.nodes.size(); ++i)
    {
        const NodeSpec& spec = collector.specs[i];
        NodeImpl& node = *set.nodes[i];
        SpecReader reader(spec, resolve, strict);
        node.Configure(reader);
        // Has to follow Configure, as elements are marked as used only when the node asks for
        // them.
        reader.CheckAllUsed();

        node.properties.push_back(Property{"Name", spec.xmlName, {}});
        node.properties.push_back(Property{"NameSpace", spec.nameSpace, {}});
        auto addProperties = [&node](const std::vector<XmlElement>& elements) {
            for (const XmlElement& element : elements)
            {
                std::string attributes;
                for (const auto& [key, value] : element.attributes)
                    attributes += (attributes.empty() ? "" : "\t") + key + "=" + value;
                const auto same = std::find_if(node.properties.begin(), node.properties.end(),
                                               [&](const Property& p) { return p.name == element.name; });
                if (same == node.properties.end())
                    node.properties.push_back(Property{element.name, element.text, attributes});
                else
                {
                    // Repeated elements share one property: two pFeature elements with Width and
                    // Height give the value "Width", a tab and "Height". Attributes are joined in
                    // the same way as key=value pairs.
                    same->value += "\t" + element.text;
                    if (!attributes.empty())
                        same->attributes += (same->attributes.empty() ? "" : "\t") + attributes;
                }
            }
        };
        addProperties(spec.inherited);
        addProperties(spec.own);
    }

    // Links between nodes.
    auto addUnique = [](std::vector<NodeImpl*>& list, NodeImpl* node) {
        if (std::find(list.begin(), list.end(), node) == list.end())
            list.push_back(node);
    };
    // Turns the references each node holds into the opposite links on the nodes it refers to.
    // Children it reads or takes its access from get it as parent and, except for categories, as
    // dependent. Children it only writes to get it as parent alone, and invalidators get it as
    // dependent alone.
    for (const auto& owned : set.nodes)
    {
        NodeImpl* node = owned.get();
        node->Link();
        std::vector<NodeImpl*> reading;
        node->AppendReadingChildren(reading);
        node->AppendAccessChildren(reading);
        std::vector<NodeImpl*> writing;
        node->AppendWritingChildren(writing);
        for (NodeImpl* child : reading)
        {
            addUnique(child->parents, node);
            // A category shows features; it does not change with them.
            if (node->Interface() != intfICategory)
                addUnique(child->directDependents, node);
        }
        for (NodeImpl* child : writing)
            addUnique(child->parents, node);
        for (NodeImpl* invalidator : node->invalidators)
            addUnique(invalidator->directDependents, node);
        for (NodeImpl* selectedNode : node->selected)
        {
            addUnique(selectedNode->selecting, node);
            // The direction is reversed here: the selected node depends on its selector, as a new
            // selector value can change what the selected node shows.
            addUnique(node->directDependents, selectedNode);
        }
    }

    // Features are the nodes of the category tree.
    if (const auto rootCategory = set.byName.find("Root"); rootCategory != set.byName.end())
    {
        std::vector<NodeImpl*> stack{rootCategory->second};
        // A category may be reached over several paths, or even contain itself through others.
        // CheckForCycles does not follow categories, so this set is what makes the walk end.
        std::unordered_set<NodeImpl*> seen;
        while (!stack.empty())
        {
            NodeImpl* node = stack.back();
            stack.pop_back();
            if (!seen.insert(node).second)
                continue;
            node->isFeature = true;
            if (node->Interface() == intfICategory)
            {
                std::vector<NodeImpl*> features;
                node->Features(features);
                stack.insert(stack.end(), features.begin(), features.end());
            }
        }
    }

    set.facades.reserve(set.nodes.size());
    for (const auto& node : set.nodes)
    {
        // The set owns the facades and each node gets only a plain pointer, which is valid as long
        // as the set keeps them.
        set.facades.push_back(MakeFacade(node));
        node->facade = set.facades.back().get();
    }
    return set;
}

// Depth-first search over the reading children. Needs a set whose nodes are configured, so it is
// called after BuildNodes. Children of categories are not followed, since showing a feature is not
// reading it.
void CheckForCycles(const NodeSet& nodes)
{
    enum class Mark : uint8_t
    {
        None,
        Active,
        Done
    };
    std::unordered_map<const NodeImpl*, Mark> marks;
    std::vector<const NodeImpl*> path;
    std::function<void(const NodeImpl*)> visit = [&](const NodeImpl* node) {
        Mark& mark = marks[node];
        if (mark == Mark::Done)
            return;
        // Meeting an active node again means the current path leads back to it. If A reads B, B
        // reads C and C reads B, the path is A, B, C and the message shows "B -> C -> B"; A leads
        // to the circle but is not part of it.
        if (mark == Mark::Active)
        {
            std::string circle;
            const auto start = std::find(path.begin(), path.end(), node);
            for (auto it = start; it != path.end(); ++it)
                circle += (*it)->name + " -> ";
            Fail(GENICAM_ERR_PROPERTY, "The description has a circle of references: " + circle + node->name);
        }
        mark = Mark::Active;
        path.push_back(node);
        std::vector<NodeImpl*> children;
        node->AppendReadingChildren(children);
        if (node->Interface() != intfICategory)
            for (const NodeImpl* child : children)
                visit(child);
        path.pop_back();
        // Done means everything below has been checked, so nodes shared by many others are walked
        // only once.
        marks[node] = Mark::Done;
    };
    for (const auto& node : nodes.nodes)
        visit(node.get());
}

std::string MergeDescriptions(const DescriptionText& target, const DescriptionText& inject)
{
    const XmlDoc doc = ParseMerged(target, &inject);
    return Serialize(doc.get());
}

// Starts at the named element and follows its references until nothing new turns up, then copies
// the elements found into a new document. Whole top-level elements are the unit: asking for one
// enumeration entry brings the complete enumeration.
std::string ExtractSubtree(const DescriptionText& target, const DescriptionText* inject, const std::string& rootName)
{
    const XmlDoc doc = ParseMerged(target, inject);
    xmlNode* root = const_cast<xmlNode*>(RootOf(doc.get(), target.source));

    // Every element that defines a node, with the names of entries leading to
    // their enumeration and of struct entries to their StructReg.
    std::vector<xmlNode*> order;
    std::unordered_map<std::string, xmlNode*> byName;
    ForEachNodeElement(root, [&](xmlNode* element) {
        order.push_back(element);
        if (const auto name = NodeNameOf(element))
            byName.emplace(*name, element);
        for (xmlNode* child = element->children; child != nullptr; child = child->next)
            if (IsElement(child) && IsEmbeddedNode(child))
                byName.emplace(*NodeNameOf(child), element);
    });
    const auto start = byName.find(rootName);
    if (start == byName.end())
        Fail(GENICAM_ERR_INVALID_ARGUMENT, "The description has no node named '" + rootName + "'");

    std::unordered_set<xmlNode*> chosen;
    std::vector<xmlNode*> work{start->second};
    // Names that match no node are ignored. The scan below can therefore offer any word that might
    // be a reference.
    auto want = [&](const std::string& name) {
        if (const auto found = byName.find(name); found != byName.end())
            work.push_back(found->second);
    };
    while (!work.empty())
    {
        xmlNode* element = work.back();
        work.pop_back();
        // Each element is scanned once, which also ends the search when elements refer to each
        // other in a circle.
        if (!chosen.insert(element).second)
            continue;
        bool hasPort = false;
        std::function<void(xmlNode*)> scan = [&](xmlNode* node) {
            for (xmlNode* child = node->children; child != nullptr; child = child->next)
            {
                if (!IsElement(child))
                    continue;
                const std::string name = LocalName(child);
                // Treats any element named with a small p and a capital letter, such as pValue or
                // pFeature, as a reference whose content is a node name.
                if (name.size() > 1 && name[0] == 'p' && std::isupper(static_cast<unsigned char>(name[1])))
                {
                    want(ContentOf(child));
                    hasPort = hasPort || name == "pPort";
                }
                if (const auto offset = AttributeOf(child, "pOffset"))
                    want(*offset);
                if (name == "Formula" || name == "FormulaTo" || name == "FormulaFrom" || name == "Expression")
                {
                    const std::string text = ContentOf(child);
                    // Looks up every word of the formula without parsing it: "(Gain+2)*K1" offers
                    // Gain and K1. Variables and function names are offered too, and so is "x1F"
                    // from "0x1F", but they add nothing unless a node has that name.
                    for (size_t i = 0; i < text.size();)
                    {
                        if (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_')
                        {
                            size_t j = i;
                            while (j < text.size() &&
                                   (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_'))
                                ++j;
                            want(text.substr(i, j - i));
                            i = j;
                        }
                        else
                            ++i;
                    }
                }
                scan(child);
            }
        };
        scan(element);
        // A register that names no port needs the node "Device", which no element refers to, so it
        // has to be added here.
        if (!hasPort && IsRegisterKindName(LocalName(element)))
            want("Device");
    }

    XmlDoc out(xmlNewDoc(X("1.0")));
    if (!out)
        GenICam::ThrowBadAlloc();
    // Mode 2 copies the root with its attributes and name spaces but without children, so the
    // extract keeps the model and version details.
    xmlNode* outRoot = xmlDocCopyNode(root, out.get(), 2);
    if (outRoot == nullptr)
        GenICam::ThrowBadAlloc();
    xmlDocSetRootElement(out.get(), outRoot);
    // Goes through the original order, as the set of chosen elements has none. Groups are not
    // rebuilt; their elements end up directly below the root.
    for (xmlNode* element : order)
        if (chosen.count(element) != 0)
            xmlAddChild(outRoot, xmlDocCopyNode(element, out.get(), 1));
    return Serialize(out.get());
}

std::string TransformDescription(const DescriptionText& description, const std::string& styleSheetPath)
{
    struct StyleDeleter
    {
        void operator()(xsltStylesheet* style) const noexcept { xsltFreeStylesheet(style); }
    };
    const DescriptionText styleText = ReadDescriptionFile(styleSheetPath);
    XmlDoc styleDoc = Parse(styleText);
    // If this fails, the document still belongs to styleDoc and is freed there. After success the
    // style sheet frees it too, so styleDoc has to give it up before either is destroyed.
    std::unique_ptr<xsltStylesheet, StyleDeleter> style(xsltParseStylesheetDoc(styleDoc.get()));
    if (!style)
        Fail(GENICAM_ERR_RUN_TIME, styleSheetPath + ": not a usable XSLT style sheet");
    styleDoc.release();  // the style sheet owns its document now

    const XmlDoc doc = Parse(description);
    const XmlDoc result(xsltApplyStylesheet(style.get(), doc.get(), nullptr));
    if (!result)
        Fail(GENICAM_ERR_RUN_TIME, styleSheetPath + ": the style sheet failed on " + description.source);
    xmlChar* buffer = nullptr;
    int size = 0;
    // Used instead of Serialize because the style sheet itself decides the output method and
    // encoding. An empty result leaves the buffer null, which is returned as an empty string.
    if (xsltSaveResultToString(&buffer, &size, result.get(), style.get()) != 0)
        Fail(GENICAM_ERR_RUN_TIME, styleSheetPath + ": cannot write the transformed description");
    XmlText owned(buffer);
    return buffer != nullptr ? std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size))
                             : std::string();
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        Fail(GENICAM_ERR_RUN_TIME, path + ": cannot create the file: " + std::strerror(errno));
    file << text;
    // Closing writes out what is still buffered, so an error such as a full disk may show only
    // now. The stream is therefore closed explicitly and checked afterwards, as the destructor
    // would hide the failure.
    file.close();
    if (!file)
        Fail(GENICAM_ERR_RUN_TIME, path + ": cannot write the file");
}

}  // namespace Corvex::GenApi::engine
