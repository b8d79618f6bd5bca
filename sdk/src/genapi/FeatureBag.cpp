/*
 * Saves a node map's settings as an ordered list of name and value texts, converts that list to
 * and from a text stream, and replays it into a node map. The order carries meaning: a feature
 * follows those it depends on unless they form a circle, and selector entries precede the values
 * read under them, so loading simply sets the entries from first to last. Names may therefore
 * repeat. Storing and loading hold the node map's lock throughout, while the stream operators
 * touch only the bag.
 */
#include "Corvex/GenApi/FeatureBag.h"

#include "Corvex/GenApi/Pointer.h"
#include "Corvex/GenApi/SelectorSet.h"

#include "Engine.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

namespace Corvex::GenApi
{

namespace
{

// Starts with '#', so both operator>> and EatComments skip it as a comment.
constexpr const char* kHeader = "# Corvex feature bag";
// Not a comment, so that skipping the comments (EatComments) keeps it.
constexpr const char* kInfoPrefix = "::Info\t";

// Keeps an entry on one line with a single raw tab, the one between name and value. The backslash
// is escaped too, or a literal backslash followed by n would come back as a line break.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Reverses Escape. A backslash at the very end is kept as it is, and an unknown escape yields its
// second character, which is also how a doubled backslash becomes one.
std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\\' || i + 1 == text.size())
        {
            out += text[i];
            continue;
        }
        switch (text[++i])
        {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: out += text[i];
        }
    }
    return out;
}

// A value as text that reads back exactly (floats keep every digit).
std::string ValueText(IValue& value)
{
    if (const CFloatPtr number(&value); number.IsValid())
        return engine::FormatFloatExact(number->GetValue());
    return value.ToString().str();
}

// Judges the access mode at the moment of the call, so a feature that is locked or unavailable
// under the current settings is left out.
bool IsPersistable(INode* node)
{
    if (!node->IsStreamable())
        return false;
    const EAccessMode mode = node->GetAccessMode();
    if (!IsReadable(mode) || !IsWritable(mode))
        return false;
    const EInterfaceType kind = node->GetPrincipalInterfaceType();
    return kind != intfICommand && kind != intfICategory && kind != intfIPort && kind != intfIBase &&
           dynamic_cast<IValue*>(node) != nullptr;
}

// Candidates in an order where every feature comes after those it depends on;
// description order where nothing says otherwise.
std::vector<INode*> DependencyOrder(const std::vector<INode*>& candidates)
{
    std::unordered_map<INode*, size_t> index;
    for (size_t i = 0; i < candidates.size(); ++i)
        index.emplace(candidates[i], i);
    // after[i] lists the candidates that must wait for i; pending[i] counts those i still waits
    // for.
    std::vector<std::vector<size_t>> after(candidates.size());
    std::vector<size_t> pending(candidates.size(), 0);
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        NodeList_t dependents;
        candidates[i]->GetChildren(dependents, ctDependingNodes);
        for (INode* dependent : dependents)
            if (const auto found = index.find(dependent); found != index.end() && found->second != i)
            {
                after[i].push_back(found->second);
                ++pending[found->second];
            }
    }
    std::vector<INode*> order;
    std::vector<bool> placed(candidates.size(), false);
    while (order.size() < candidates.size())
    {
        // Taking the lowest ready index each time keeps description order among independent
        // features. With A, B, C where A depends on C, pending starts as 1, 0, 0: B goes first,
        // then C, which frees A, giving B, C, A.
        size_t next = candidates.size();
        for (size_t i = 0; i < candidates.size(); ++i)
            if (!placed[i] && pending[i] == 0)
            {
                next = i;
                break;
            }
        if (next == candidates.size())  // a circle: keep description order for the rest
            for (size_t i = 0; i < candidates.size() && next == candidates.size(); ++i)
                if (!placed[i])
                    next = i;
        placed[next] = true;
        order.push_back(candidates[next]);
        for (size_t dependent : after[next])
            if (pending[dependent] > 0)
                --pending[dependent];
    }
    return order;
}

}  // namespace

CFeatureBag::CFeatureBag() = default;
CFeatureBag::CFeatureBag(const CFeatureBag& other) = default;
CFeatureBag& CFeatureBag::operator=(const CFeatureBag& other) = default;
CFeatureBag::~CFeatureBag() = default;

void CFeatureBag::SetInfo(GenICam::gcstring& Info)
{
    m_info = Info.str();
}

// Appends without looking for an earlier entry of the same name; a selector needs one entry for
// each position it is moved to.
void CFeatureBag::PersistFeature(IValue& item)
{
    m_entries.emplace_back(item.GetNode()->GetName().str(), ValueText(item));
}

// Replaces the entries but leaves the info text alone. The result counts entries, selector
// settings included, not distinct features.
int64_t CFeatureBag::StoreToBag(INodeMap* pNodeMap, const int MaxNumPersistSkriptEntries)
{
    if (pNodeMap == nullptr)
        engine::Fail(GENICAM_ERR_INVALID_ARGUMENT, "StoreToBag needs a node map");
    // Held for the whole walk because the selectors are really moved on the map; another thread
    // moving one midway would pair values with the wrong combination.
    const AutoLock lock(pNodeMap->GetLock());
    m_entries.clear();
    // A negative maximum means no limit; zero stores nothing.
    const size_t limit = MaxNumPersistSkriptEntries < 0 ? SIZE_MAX : static_cast<size_t>(MaxNumPersistSkriptEntries);
    auto full = [&] { return m_entries.size() >= limit; };

    NodeList_t nodes;
    pNodeMap->GetNodes(nodes);
    std::vector<INode*> candidates;
    for (INode* node : nodes)
        if (IsPersistable(node))
            candidates.push_back(node);

    for (INode* node : DependencyOrder(candidates))
    {
        if (full())
            break;
        IValue& value = dynamic_cast<IValue&>(*node);
        CSelectorSet selectors(node);
        if (selectors.IsEmpty())
        {
            PersistFeature(value);
            continue;
        }
        // One value per combination of the selectors, after the selector values.
        bool more = selectors.SetFirst();
        bool first = true;
        while (more && !full())
        {
            FeatureList_t changed;
            // The first combination records the full selector list, later ones only the selectors
            // the step changed, since on loading the others still stand where earlier entries put
            // them.
            selectors.GetSelectorList(changed, !first);
            for (IValue* selector : changed)
                if (!full())
                    PersistFeature(*selector);
            // Access is checked again because it can differ from one selector combination to the
            // next.
            if (!full() && IsReadable(node) && IsWritable(node))
                PersistFeature(value);
            first = false;
            more = selectors.SetNext();
        }
        // Loading must leave the selectors as they were when stored.
        FeatureList_t all;
        selectors.GetSelectorList(all);
        // The positions where the walk ended are noted before Restore, as loading will end there
        // too. If a selector stood at A and the walk ended at C, an entry setting A is added; if
        // it already stood at C, none is needed.
        std::vector<std::string> walked;
        for (IValue* selector : all)
            walked.push_back(selector->ToString().str());
        selectors.Restore();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]->ToString().str() != walked[i] && !full())
                PersistFeature(*all[i]);
    }
    return static_cast<int64_t>(m_entries.size());
}

// Applies the entries in stored order and carries on after a failed one. Returns true only if
// every entry was set, so an empty bag succeeds; messages are appended to pErrorList, which is not
// cleared first.
bool CFeatureBag::LoadFromBag(INodeMap* pNodeMap, bool Verify, GenICam::gcstring_vector* pErrorList)
{
    if (pNodeMap == nullptr)
        engine::Fail(GENICAM_ERR_INVALID_ARGUMENT, "LoadFromBag needs a node map");
    const AutoLock lock(pNodeMap->GetLock());
    bool allLoaded = true;
    auto failed = [&](const std::string& why) {
        allLoaded = false;
        if (pErrorList != nullptr)
            pErrorList->push_back(GenICam::gcstring(why));
    };
    for (const auto& [name, text] : m_entries)
    {
        // The cast gives null both for an unknown name and for a node without a value, so both are
        // reported alike.
        auto* value = dynamic_cast<IValue*>(pNodeMap->GetNode(GenICam::gcstring(name)));
        if (value == nullptr)
        {
            failed(name + ": no such feature");
            continue;
        }
        try
        {
            value->FromString(GenICam::gcstring(text), Verify);
        }
        catch (const Exception& error)
        {
            failed(name + ": " + error.GetErrorMessage());
        }
    }
    return allLoaded;
}

// Order counts: the same entries in a different sequence make unequal bags.
bool CFeatureBag::operator==(const CFeatureBag& FeatureBag) const
{
    return m_info == FeatureBag.m_info && m_entries == FeatureBag.m_entries;
}

// The handle points at the bag's own entry list, so it must not be used after the bag is gone.
void* CFeatureBag::GetFeatureBagHandle()
{
    return &m_entries;
}

GenICam::gcstring CFeatureBag::GetInfo() const
{
    return GenICam::gcstring(m_info);
}

size_t CFeatureBag::GetNumEntries() const
{
    return m_entries.size();
}

std::ostream& operator<<(std::ostream& os, const CFeatureBag& FeatureBag)
{
    os << kHeader << '\n';
    if (!FeatureBag.m_info.empty())
        os << kInfoPrefix << Escape(FeatureBag.m_info) << '\n';
    for (const auto& [name, value] : FeatureBag.m_entries)
        os << name << '\t' << Escape(value) << '\n';
    return os;
}

// Consumes the stream to its end. Parsing goes into a local bag, so a malformed line leaves
// FeatureBag unchanged, while success replaces both its info and its entries.
std::istream& operator>>(std::istream& is, CFeatureBag& FeatureBag)
{
    CFeatureBag bag;
    std::string line;
    while (std::getline(is, line))
    {
        // Accepts files with CRLF line ends. No value loses data here, since Escape writes a real
        // carriage return as backslash and r.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with(kInfoPrefix))
        {
            bag.m_info = Unescape(line.substr(std::string(kInfoPrefix).size()));
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        // The first tab ends the name, which must not be empty; an empty value after it is
        // allowed.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
        {
            is.setstate(std::ios::failbit);
            return is;
        }
        bag.m_entries.emplace_back(line.substr(0, tab), Unescape(line.substr(tab + 1)));
    }
    // Reading to the end is the normal way out; only a malformed line fails.
    if (is.eof())
        is.clear(std::ios::eofbit);
    FeatureBag = std::move(bag);
    return is;
}

// Skips comment and blank lines and only peeks at the next character, so the first other line
// stays in the stream whole.
std::istream& EatComments(std::istream& is)
{
    while (is.good())
    {
        const int next = is.peek();
        if (next == '#' || next == '\n' || next == '\r')
        {
            std::string skipped;
            std::getline(is, skipped);
        }
        else
            break;
    }
    return is;
}

}  // namespace Corvex::GenApi
