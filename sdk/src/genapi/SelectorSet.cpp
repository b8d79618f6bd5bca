/*
 * Steps a feature's selectors through combinations of their values, like the wheels of an
 * odometer, and can put them back afterwards. The constructor collects the selectors into
 * m_digits, outermost first; SetFirst saves their current settings, builds the value lists and
 * writes the first combination, and SetNext moves on from there until it returns false. Each step
 * writes to the selector nodes themselves, so the new setting stays in force until the next step
 * or Restore. Before SetFirst the value lists are empty, so SetNext returns false and Restore does
 * nothing.
 */
#include "Corvex/GenApi/SelectorSet.h"

#include "Corvex/GenApi/Pointer.h"

#include "Engine.h"

#include <algorithm>

namespace Corvex::GenApi
{

namespace
{

// Integer selectors with more values than this are not walked value by value.
constexpr int64_t kMaxIntegerSelectorValues = 65536;

std::shared_ptr<Node::NodeImpl> HandleOf(const IBase* pBase)
{
    const auto* node = dynamic_cast<const Node*>(pBase);
    if (node == nullptr)
        engine::Fail(GENICAM_ERR_INVALID_ARGUMENT, "A selector set needs a node of the library");
    return node->GetNodeHandle();
}

// The selectors of a feature, outermost first, each once.
void CollectSelectors(INode* feature, std::vector<IValue*>& out, int depth)
{
    // The feature itself is depth 0, so a chain of up to 32 selectors passes; a circle would
    // otherwise recurse without end.
    if (depth > 32)
        engine::Fail(GENICAM_ERR_LOGICAL, "Selectors select each other in a circle");
    FeatureList_t selecting;
    feature->GetSelectingFeatures(selecting);
    for (IValue* selector : selecting)
    {
        // Recursing before the push puts outer selectors first: if A selects B and B selects the
        // feature, out becomes A, B. A selector reached by two paths keeps its first place.
        CollectSelectors(selector->GetNode(), out, depth + 1);
        if (std::find(out.begin(), out.end(), selector) == out.end())
            out.push_back(selector);
    }
}

}  // namespace

// The base is built first, so HandleOf has already rejected a null or foreign pBase when the body
// casts it again.
CSelectorSet::CSelectorSet(const IBase* pBase) : Node(HandleOf(pBase))
{
    std::vector<IValue*> selectors;
    CollectSelectors(const_cast<INode*>(dynamic_cast<const INode*>(pBase)), selectors, 0);
    for (IValue* selector : selectors)
    {
        Digit digit;
        digit.selector = selector;
        m_digits.push_back(std::move(digit));
    }
}

CSelectorSet::~CSelectorSet() = default;

bool CSelectorSet::IsEmpty()
{
    return m_digits.empty();
}

std::vector<std::string> CSelectorSet::ValuesOf(IValue* selector)
{
    std::vector<std::string> values;
    if (const CEnumerationPtr enumeration(selector); enumeration.IsValid())
    {
        GenICam::gcstring_vector symbolics;
        enumeration->GetSymbolics(symbolics);
        for (const GenICam::gcstring& symbolic : symbolics)
            values.push_back(symbolic.str());
    }
    else if (const CIntegerPtr integer(selector); integer.IsValid())
    {
        const int64_t min = integer->GetMin();
        const int64_t max = integer->GetMax();
        // An increment below 1 would divide by zero in the check below or keep the loop from
        // advancing.
        const int64_t inc = std::max<int64_t>(integer->GetInc(), 1);
        if (max >= min && (max - min) / inc >= kMaxIntegerSelectorValues)
            engine::Fail(GENICAM_ERR_OUT_OF_RANGE, "Selector '" + std::string(selector->GetNode()->GetName().c_str()) +
                                                       "' has too many values to walk");
        for (int64_t value = min; value <= max; value += inc)
        {
            values.push_back(std::to_string(value));
            // Leaves before value += inc could pass max and overflow. With 0 to 10 in steps of 4
            // the values are 0, 4, 8, and at 8 only 2 remain.
            if (max - value < inc)
                break;
        }
    }
    else if (const CBooleanPtr boolean(selector); boolean.IsValid())
        values = {"false", "true"};
    else
        engine::Fail(GENICAM_ERR_LOGICAL,
                     "Selector '" + std::string(selector->GetNode()->GetName().c_str()) + "' cannot be walked");
    return values;
}

void CSelectorSet::Apply(Digit& digit)
{
    digit.selector->FromString(digit.values[digit.position].c_str());
    digit.changed = true;
}

bool CSelectorSet::SetFirst()
{
    if (m_digits.empty())
        return false;
    // Saved only once, so a second SetFirst does not replace the user's settings with values left
    // by the walk.
    if (!m_saved)
    {
        for (Digit& digit : m_digits)
            digit.original = digit.selector->ToString().str();
        m_saved = true;
    }
    for (Digit& digit : m_digits)
    {
        digit.values = ValuesOf(digit.selector);
        digit.position = 0;
        digit.changed = false;
        // No selector has been written yet at this point, so a selector without values ends the
        // walk with the settings untouched.
        if (digit.values.empty())
            return false;
    }
    for (Digit& digit : m_digits)
        Apply(digit);
    return true;
}

bool CSelectorSet::SetNext(bool Tick)
{
    if (m_digits.empty())
        return false;
    for (Digit& digit : m_digits)
    {
        digit.changed = false;
        if (digit.values.empty())
            return false;
    }
    // Without Tick the current combination is written again and no position moves.
    if (!Tick)
    {
        for (Digit& digit : m_digits)
            Apply(digit);
        return true;
    }
    // The innermost selector turns fastest.
    size_t index = m_digits.size();
    while (index-- > 0)
    {
        Digit& digit = m_digits[index];
        if (digit.position + 1 < digit.values.size())
        {
            ++digit.position;
            Apply(digit);
            // With A in {x, y} and B in {1, 2}, the step after x,2 moves A to y and sets B back to
            // 1. B is written after A.
            for (size_t inner = index + 1; inner < m_digits.size(); ++inner)
            {
                m_digits[inner].position = 0;
                Apply(m_digits[inner]);
            }
            return true;
        }
    }
    return false;
}

void CSelectorSet::Restore()
{
    if (!m_saved)
        return;
    // Outermost first, so each inner value is written under the outer setting it was saved with.
    for (Digit& digit : m_digits)
        digit.selector->FromString(digit.original.c_str());
}

GenICam::gcstring CSelectorSet::ToString()
{
    std::string text;
    for (Digit& digit : m_digits)
    {
        if (!text.empty())
            text += ' ';
        text += digit.selector->GetNode()->GetName().str() + "=" + digit.selector->ToString().str();
    }
    return GenICam::gcstring(text);
}

void CSelectorSet::GetSelectorList(FeatureList_t& SelectorList, bool Incremental)
{
    // Appends to the list without clearing it. With Incremental, only selectors written by the
    // latest step are added.
    for (const Digit& digit : m_digits)
        if (!Incremental || digit.changed)
            SelectorList.push_back(digit.selector);
}

}  // namespace Corvex::GenApi
