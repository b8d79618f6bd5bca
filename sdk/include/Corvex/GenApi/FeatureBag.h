#pragma once

#include "Corvex/GenApi/INodeMap.h"
#include "Corvex/GenApi/IPersistScript.h"
#include "Corvex/GenICam/GCStringVector.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace Corvex::GenApi
{

/*
 * A set of feature values saved from a node map, to be written back into it
 * (or into another map of the same kind of device) later.
 *
 * StoreToBag saves every streamable feature that can be read and written, in
 * an order in which writing them back works: features that others depend on
 * (selectors, features that set another's range) come first, and a selected
 * feature is saved once for every combination of its selectors, each value
 * preceded by the selector values it belongs to.
 *
 * As text (operator<< / operator>>) a bag is a comment line starting with
 * '#', the info as "::Info<TAB>text", then one "Name<TAB>Value" line per
 * entry; backslash, tab and line breaks in values are written as \\, \t, \n
 * and \r.
 */
class CFeatureBag : public IPersistScript
{
public:
    CFeatureBag();
    CFeatureBag(const CFeatureBag& other);
    CFeatureBag& operator=(const CFeatureBag& other);
    ~CFeatureBag() override;

    void SetInfo(GenICam::gcstring& Info) override;
    void PersistFeature(IValue& item) override;

    // Replaces the bag's content by the map's features; returns the number of
    // entries, at most MaxNumPersistSkriptEntries unless that is negative.
    int64_t StoreToBag(INodeMap* pNodeMap, const int MaxNumPersistSkriptEntries = -1);
    // Writes the entries into the map in order. Entries that fail are skipped
    // and described in pErrorList (when given); true when none failed.
    bool LoadFromBag(INodeMap* pNodeMap, bool Verify = true, GenICam::gcstring_vector* pErrorList = nullptr);

    bool operator==(const CFeatureBag& FeatureBag) const;
    // An opaque identity of the bag's content.
    void* GetFeatureBagHandle();

    GenICam::gcstring GetInfo() const;
    size_t GetNumEntries() const;

    friend std::ostream& operator<<(std::ostream& os, const CFeatureBag& FeatureBag);
    friend std::istream& operator>>(std::istream& is, CFeatureBag& FeatureBag);

private:
    std::string m_info;
    std::vector<std::pair<std::string, std::string>> m_entries;  // name, value text
};

std::ostream& operator<<(std::ostream& os, const CFeatureBag& FeatureBag);
std::istream& operator>>(std::istream& is, CFeatureBag& FeatureBag);

// Skips the comment lines ('#') and blank lines at the stream's position.
std::istream& EatComments(std::istream& is);

}  // namespace Corvex::GenApi
