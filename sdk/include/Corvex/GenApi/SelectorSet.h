#pragma once

#include "Corvex/GenApi/ISelectorDigit.h"
#include "Corvex/GenApi/Nodes.h"

#include <string>
#include <vector>

namespace Corvex::GenApi
{

/*
 * The selectors of one feature, walked through every combination of their
 * values (ISelectorDigit). The set is also a view of the feature itself (it
 * shares the feature's node handle). The selectors are the feature's
 * selecting features and, before them, theirs; each runs through its
 * available values: the available entries of an enumeration, Min to Max by
 * Inc of an integer, false and true of a boolean.
 */
class CSelectorSet : public Node, public ISelectorDigit
{
public:
    // pBase must be a node of the library; GENICAM_ERR_INVALID_ARGUMENT otherwise.
    explicit CSelectorSet(const IBase* pBase);
    ~CSelectorSet() override;

    // True when the feature has no selector.
    bool IsEmpty();

    bool SetFirst() override;
    bool SetNext(bool Tick = true) override;
    void Restore() override;
    GenICam::gcstring ToString() override;
    void GetSelectorList(FeatureList_t& SelectorList, bool Incremental = false) override;

private:
    struct Digit
    {
        IValue* selector = nullptr;
        std::vector<std::string> values;
        size_t position = 0;
        std::string original;
        bool changed = false;
    };

    void Apply(Digit& digit);
    static std::vector<std::string> ValuesOf(IValue* selector);

    std::vector<Digit> m_digits;  // outermost first
    bool m_saved = false;
};

}  // namespace Corvex::GenApi
