#pragma once

#include "Corvex/GenApi/IEnumEntry.h"
#include "Corvex/GenICam/GCStringVector.h"

#include <cstdint>

namespace Corvex::GenApi
{

// A feature whose value is one of a list of named entries.
struct IEnumeration : virtual IValue
{
    // The names of the entries that are available now.
    virtual void GetSymbolics(StringList_t& Symbolics) = 0;
    // Every implemented entry node, in description order.
    virtual void GetEntries(NodeList_t& Entries) = 0;
    // Selects the entry of that name.
    virtual IEnumeration& operator=(const GenICam::gcstring& ValueStr) = 0;
    virtual void SetIntValue(int64_t Value, bool Verify = true) = 0;
    // The name of the current entry.
    virtual GenICam::gcstring operator*() = 0;
    virtual int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) = 0;
    // Null when no entry has that name.
    virtual IEnumEntry* GetEntryByName(const GenICam::gcstring& Symbolic) = 0;
    // Null when no entry has that value.
    virtual IEnumEntry* GetEntry(const int64_t IntValue) = 0;
    // Null when the current value matches no entry.
    virtual IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) = 0;
};

}  // namespace Corvex::GenApi
