// The declared surface: class relations, and the typed enumeration view.

#include "Corvex/GenApi/GenApi.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{

using namespace Corvex::GenApi;

// True when every listed type is a direct or indirect base of Derived; with no bases listed the
// fold gives true. The checks below run while compiling, so a changed hierarchy stops the build.
// std::is_base_of also accepts ambiguous bases, which is why a test further down performs the
// conversions for real.
template <class Derived, class... Bases>
constexpr bool DerivesFromAll = (std::is_base_of_v<Bases, Derived> && ...);

static_assert(DerivesFromAll<ISelector, IBase>);
static_assert(DerivesFromAll<INode, IBase, ISelector, IReference>);
static_assert(DerivesFromAll<IValue, INode>);
static_assert(DerivesFromAll<IInteger, IValue>);
static_assert(DerivesFromAll<IFloat, IValue>);
static_assert(DerivesFromAll<IString, IValue>);
static_assert(DerivesFromAll<IBoolean, IValue>);
static_assert(DerivesFromAll<ICommand, IValue>);
static_assert(DerivesFromAll<IEnumeration, IValue>);
static_assert(DerivesFromAll<IEnumEntry, IValue>);
static_assert(DerivesFromAll<IRegister, IValue>);
static_assert(DerivesFromAll<ICategory, IValue>);
static_assert(DerivesFromAll<IPort, IBase>);
static_assert(DerivesFromAll<INodeMapDyn, INodeMap>);
// Asking for the bases of a template class needs the complete type, so this line also makes the
// compiler instantiate the class for int.
static_assert(DerivesFromAll<IEnumerationT<int>, IEnumeration, IEnumReference>);
static_assert(DerivesFromAll<Node, INode, ISelector, IReference, IBase>);
static_assert(DerivesFromAll<ValueNode, Node, IValue>);
static_assert(DerivesFromAll<IntegerNode, ValueNode, IInteger>);
static_assert(DerivesFromAll<FloatNode, ValueNode, IFloat>);
static_assert(DerivesFromAll<BooleanNode, ValueNode, IBoolean>);
static_assert(DerivesFromAll<StringNode, ValueNode, IString>);
static_assert(DerivesFromAll<CommandNode, ValueNode, ICommand>);
static_assert(DerivesFromAll<EnumNode, ValueNode, IEnumeration>);
static_assert(DerivesFromAll<EnumEntryNode, ValueNode, IEnumEntry>);
static_assert(DerivesFromAll<CategoryNode, ValueNode, ICategory>);
static_assert(DerivesFromAll<RegisterNode, ValueNode, IRegister>);
// The register kinds inherit along two paths that both lead to ValueNode, which makes them the
// types where an upcast could become ambiguous.
static_assert(DerivesFromAll<IntRegNode, IntegerNode, RegisterNode>);
static_assert(DerivesFromAll<FloatRegNode, FloatNode, RegisterNode>);
static_assert(DerivesFromAll<StringRegNode, StringNode, RegisterNode>);
static_assert(DerivesFromAll<CSelectorSet, Node, ISelectorDigit>);
static_assert(DerivesFromAll<NodeMap, IDeviceInfo, INodeMap, INodeMapDyn>);
static_assert(DerivesFromAll<CFeatureBag, IPersistScript>);
static_assert(DerivesFromAll<CFloatPtr, CPointer<IFloat, IBase>>);
// These two names must be plain aliases of the pointer template, whereas CFloatPtr above is a
// class derived from it.
static_assert(std::is_same_v<CNodeMapPtr, CPointer<INodeMap, INodeMap>>);
static_assert(std::is_same_v<CDeviceInfoPtr, CPointer<IDeviceInfo, INodeMap>>);
static_assert(std::has_virtual_destructor_v<CIntegerPtr>);
// Adding a data member to the pointer class would change its size and fail here. On a 64-bit
// platform the expected size is 16 bytes.
static_assert(sizeof(CIntegerPtr) == 2 * sizeof(void*), "a vtable pointer and the pointee");

// The numeric values 0, 1 and 2 serve as the indexes passed to SetEnumReference below, so
// reordering the members would bind them to the wrong entries.
enum class Mode
{
    Continuous,
    SingleFrame,
    Missing
};

TEST(Headers, UpcastsOfTheRegisterKindsAreUnambiguous)
{
    NodeMap map;
    map.LoadXMLFromString(R"(<RegisterDescription>
        <IntReg Name="R"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>P</pPort></IntReg>
        <Port Name="P"/></RegisterDescription>)");
    auto* reg = dynamic_cast<IntRegNode*>(map.GetNode("R"));
    // Fatal on purpose, because the lines below use the pointer.
    ASSERT_NE(reg, nullptr);
    // These implicit conversions compile only if the class holds a single, unambiguous base of
    // each type.
    IValue* value = reg;
    IInteger* integer = reg;
    IRegister* raw = reg;
    EXPECT_EQ(value->GetNode(), map.GetNode("R"));
    // Casting back to INode from the integer side and from the register side must give one
    // address, which shows that both sides share a single node object.
    EXPECT_EQ(dynamic_cast<INode*>(integer), dynamic_cast<INode*>(raw));
    EXPECT_EQ(reg->GetPrincipalInterfaceType(), intfIInteger);
    EXPECT_EQ(GetInterfaceName(reg), "IInteger");
}

TEST(Headers, TypedEnumerationView)
{
    NodeMap map;
    map.LoadXMLFromString(R"(<RegisterDescription>
        <Enumeration Name="AcquisitionMode">
          <EnumEntry Name="Continuous"><Value>1</Value></EnumEntry>
          <EnumEntry Name="SingleFrame"><Value>2</Value></EnumEntry>
          <Value>1</Value>
        </Enumeration></RegisterDescription>)");
    CEnumerationTRef<Mode> mode;
    // Before a node is attached the view reports "not implemented" and does not throw.
    EXPECT_EQ(mode.GetAccessMode(), NI);
    mode.SetReference(map.GetNode("AcquisitionMode"));
    // Three slots cover the members 0 to 2 of Mode.
    mode.SetNumEnums(3);
    mode.SetEnumReference(0, "Continuous");
    mode.SetEnumReference(1, "SingleFrame");
    // The description has no such entry. Binding the name is accepted, and Mode::Missing simply
    // stays unmapped, which the checks further down rely on.
    mode.SetEnumReference(2, "NotThere");
    EXPECT_EQ(mode.GetValue(), Mode::Continuous);
    mode.SetValue(Mode::SingleFrame);
    // SingleFrame is 1 in Mode but its entry holds 2, so reading 2 from the node shows that the
    // view translates by entry name and does not pass the C++ number through.
    EXPECT_EQ(CEnumerationPtr(map.GetNode("AcquisitionMode"))->GetIntValue(), 2);
    EXPECT_EQ(mode(), Mode::SingleFrame);
    EXPECT_EQ(mode.GetEntry(Mode::Continuous)->GetSymbolic(), "Continuous");
    // Queries about an unmapped member answer with null or false; only writing it throws, as
    // tested below.
    EXPECT_EQ(mode.GetEntry(Mode::Missing), nullptr);
    EXPECT_FALSE(mode.IsValueAvailable(Mode::Missing));
    EXPECT_EQ(mode.GetName(), "AcquisitionMode");
    EXPECT_EQ(mode.ToString(), "SingleFrame");
    try
    {
        mode.SetValue(Mode::Missing);
        ADD_FAILURE() << "unmapped member accepted";
    }
    catch (const Corvex::Exception& error)
    {
        EXPECT_EQ(error.GetError(), Corvex::GENICAM_ERR_INVALID_ARGUMENT);
    }
    // Through the base interface the same object takes an entry name as text, and the typed view
    // then sees the change.
    IEnumeration& asEnumeration = mode;
    asEnumeration = "Continuous";
    EXPECT_EQ(mode.GetValue(), Mode::Continuous);
}

}  // namespace
