#pragma once

#include "Corvex/GenApi/IEnumeration.h"

#include <cstdint>

namespace Corvex::GenApi
{

/*
 * An enumeration feature whose entries are known at compile time: EnumT is a
 * C++ enumeration whose members stand for the entries (the mapping is given
 * through IEnumReference). Values that map to no entry are refused with
 * GENICAM_ERR_INVALID_ARGUMENT.
 */
template <typename EnumT>
struct IEnumerationT : virtual IEnumeration, virtual IEnumReference
{
    virtual void SetValue(EnumT Value, bool Verify = true) = 0;
    virtual IEnumeration& operator=(EnumT Value) = 0;
    virtual EnumT GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual EnumT operator()() = 0;
    virtual IEnumEntry* GetEntry(const EnumT Value) = 0;
    // Selects an entry by name (as IEnumeration::operator=).
    virtual IEnumeration& operator=(const GenICam::gcstring& ValueStr) = 0;
    // Whether EnumT's Value maps to an entry that is available now.
    virtual bool IsValueAvailable(EnumT Value) = 0;
    virtual IEnumEntry* GetEntry(const int64_t IntValue) = 0;
    virtual IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) = 0;
};

}  // namespace Corvex::GenApi
