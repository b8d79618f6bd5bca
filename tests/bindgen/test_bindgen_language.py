"""Type texts, descriptor names and the statements that expand to many
declarations (feature tables), read without building anything."""

import os
import re

import pytest
from bindgen import model, parse
from bindgen.features import parse_feature_table
from bindgen.generate import generate
from bindgen.model import mangle_name, mangle_type, split_type

FEATURES = os.path.join(os.path.dirname(__file__), "fixtures", "features.txt")


@pytest.mark.parametrize(
    "text, split",
    [
        ("int", ("int", False, 0, False)),
        ("Corvex::X const &", ("Corvex::X", True, 0, True)),
        ("const Corvex::X &", ("Corvex::X", True, 0, True)),
        ("const char *", ("char", True, 1, False)),
        ("void *const", ("void", False, 1, False)),
        ("void **", ("void", False, 2, False)),
        ("Corvex::INode * const *", ("Corvex::INode", False, 2, False)),
        ("Corvex::INode *&", ("Corvex::INode", False, 1, True)),
        ("enum Corvex::E", ("Corvex::E", False, 0, False)),
        ("struct S *", ("S", False, 1, False)),
        ("unsigned long long const", ("unsigned long long", True, 0, False)),
        ("std::vector< Corvex::X * > &", ("std::vector< Corvex::X * >", False, 0, True)),
    ],
)
def test_type_texts_split_into_base_const_levels_and_reference(text, split):
    assert split_type(text) == split


@pytest.mark.parametrize(
    "text, mangled",
    [
        ("Corvex::GenApi::INode *", "p_Corvex__GenApi__INode"),
        ("Corvex::X const *", "p_Corvex__X"),  # pointers travel without the pointee's const
        ("unsigned long long", "unsigned_long_long"),
        ("Corvex::GenApi::INode *&", "p_p_Corvex__GenApi__INode"),
        ("Corvex::BasePtr< Corvex::ISystem >", "Corvex__BasePtrT_Corvex__ISystem_t"),
        (
            "Corvex::GenApi::CPointer< Corvex::GenApi::IInteger,Corvex::GenApi::IBase >",
            "Corvex__GenApi__CPointerT_Corvex__GenApi__IInteger_Corvex__GenApi__IBase_t",
        ),
        ("std::vector< Corvex::X * >", "std__vectorT_p_Corvex__X_t"),
        ("enum Corvex::E", "Corvex__E"),
    ],
)
def test_descriptor_names(text, mangled):
    assert mangle_type(text) == mangled


def test_a_const_template_argument_is_marked():
    assert mangle_name("Box< int const >") == "BoxT_q_const__int_t"


def test_feature_table_reading():
    with open(FEATURES, encoding="utf-8") as f:
        table = parse_feature_table(f.read().splitlines(), FEATURES)
    assert table.enums == ["ModeEnums", "ColourEnums"]
    device = [(f.kind, f.name, f.type_name) for f in table.features_of("Device", "here")]
    assert device == [
        ("Integer", "Width", None),
        ("Float", "Gain", None),
        ("Boolean", "Reverse", None),
        ("Command", "Start", None),
        ("String", "Name", None),
        ("Register", "Lut", None),
        ("Enumeration", "Mode", "ModeEnums"),
        ("Enumeration", "Colour", "ColourEnums"),  # an unknown flag changes nothing
    ]  # Hidden is 'nowrap'
    assert [f.name for f in table.features_of("Stream", "here")] == ["BufferCount"]


def declare(tmp_path, source):
    path = tmp_path / "case.decl"
    path.write_text(source)
    module = model.Module("_Case")
    parse.parse_file(str(path), module)
    return module


def test_features_become_data_members_read_through_the_node(tmp_path):
    table = os.path.relpath(FEATURES, tmp_path)  # resolved next to the declaring file
    module = declare(
        tmp_path,
        'feature_table "%s" {\n'
        '    Integer "N::IInteger &"; Float "N::IFloat &"; Boolean "N::IBoolean &";\n'
        '    Command "N::ICommand &"; String "N::IString &"; Register "N::IRegister &";\n'
        '    Enumeration "N::IEnumerationT< Dev::$type > &";\n'
        '    get "Node($self->$name)";\n'
        "}\n"
        "class Device {\n"
        "    Device();\n"
        "    features;\n"
        "    int Other() const;\n"
        "};\n"
        "template <class E> class IEnumerationT {\n"
        "};\n"
        "instantiate IEnumerationT<Dev::$type> as IEnumerationT_$type for each feature enum;\n"
        % table,
    )
    members = module.classes["Device"].members
    assert [getattr(m, "kind", None) for m in (members[0], members[-1])] == ["ctor", "method"]
    data = [(m.name, m.type_text, m.attrs["get"][0]) for m in members[1:-1]]
    assert data[0] == ("Width", "N::IInteger &", "Node($self->Width)")
    assert data[6] == ("Mode", "N::IEnumerationT< Dev::ModeEnums > &", "Node($self->Mode)")
    assert [d[0] for d in data] == [
        "Width", "Gain", "Reverse", "Start", "Name", "Lut", "Mode", "Colour"
    ]  # fmt: skip
    assert all(m.where.startswith(FEATURES + ":") for m in members[1:-1])
    instances = [(i.argument, i.python_name) for i in module.instantiations]
    assert instances == [  # in name order
        ("Dev::ColourEnums", "IEnumerationT_ColourEnums"),
        ("Dev::ModeEnums", "IEnumerationT_ModeEnums"),
    ]


@pytest.mark.parametrize(
    "declaration, python_name, native, call",
    [
        ("bool operator==(A const & other) const;", "__eq__", "operator ==", "*$self == $1"),
        ("bool operator!=(int other) const;", "__ne__", "operator !=", "*$self != $1"),
        ("bool operator<(A const & other) const;", "__lt__", "operator <", "*$self < $1"),
        ("bool operator>=(A const & other) const;", "__ge__", "operator >=", "*$self >= $1"),
        ("int operator[](size_t i) const;", "__getitem__", "operator []", "(*$self)[$1]"),
        ("int operator()();", "__call__", "operator ()", "(*$self)()"),
        ("int operator()(int a, int b);", "__call__", "operator ()", "(*$self)($1, $2)"),
        ("int operator*();", "__ref__", "operator *", "**$self"),
        ("A * operator->() const;", "__deref__", "operator ->", "$self->operator->()"),
        ("operator bool() const;", "__nonzero__", "operator bool", "static_cast<bool>(*$self)"),
        ('[[call("$self->IsValid()")]] operator bool() const;', "__nonzero__", "operator bool",
         "$self->IsValid()"),
    ],
)  # fmt: skip
def test_operators_get_their_python_names_and_native_calls(
    tmp_path, declaration, python_name, native, call
):
    module = declare(tmp_path, "class A {\n    %s\n};\n" % declaration)
    (fn,) = module.classes["A"].members
    assert (fn.name, fn.attrs["native"], fn.attrs["call"]) == (python_name, [native], [call])


@pytest.mark.parametrize(
    "declaration, message",
    [
        ("A operator+(A const & other) const;", "operator + has no Python name"),
        ("bool operator==() const;", "operator == takes one parameter"),
        ("int operator*(int factor);", "operator * takes no parameters (the dereference)"),
    ],
)
def test_operators_without_a_python_meaning_are_refused(tmp_path, declaration, message):
    with pytest.raises(parse.DeclError, match=re.escape("case.decl:2: " + message)):
        declare(tmp_path, "class A {\n    %s\n};\n" % declaration)


def test_members_of_restates_an_interface_except_the_named_members(tmp_path):
    module = declare(
        tmp_path,
        "class IBase {\n"
        "    ~IBase();\n"
        "    int Get() const;\n"
        "    void Set(int v);\n"
        "    void Set(double v);\n"
        "    int count;\n"
        "};\n"
        "class Impl : public IBase {\n"
        "    Impl();\n"
        "    members of IBase except count;\n"
        "    void Extra();\n"
        "};\n",
    )
    members = [(m.name, getattr(m, "kind", "data")) for m in module.classes["Impl"].members]
    assert members == [
        ("__init__", "ctor"),
        ("Get", "method"),
        ("Set", "method"),
        ("Set", "method"),
        ("Extra", "method"),
    ]
    restated = module.classes["Impl"].members[1]
    assert restated is not module.classes["IBase"].members[1]  # a copy: typed for Impl later


def test_a_declared_pointer_slot_accepts_the_slots_of_derived_classes(tmp_path):
    path = tmp_path / "case.decl"
    path.write_text(
        "namespace N {\n"
        "class INode;\n"
        "class IValue : public INode;\n"
        "class IFloat : public IValue;\n"
        "class Other;\n"
        "void Take(N::INode ** slot);\n"
        "void Keep(N::Other ** slot);\n"
        "}\n"
    )
    cpp, _, _ = generate("_Case", "Case", [str(path)], units=1)
    module = cpp["module.cpp"]
    descriptors = dict(re.findall(r'TypeDescriptor T(\w+) = \{"\w+", ("[^"]*"|nullptr),', module))
    casts = {
        name: re.findall(r"\{&T(\w+), (\w+),", entries)
        for name, entries in re.findall(r"CastEntry C(\w+)\[\] = \{(.*)\};", module)
    }
    # Named where declared; the derived slots exist for the cast list only.
    assert descriptors["_p_p_N__INode"] == '"N::INode **"'
    assert descriptors["_p_p_N__IValue"] == descriptors["_p_p_N__IFloat"] == "nullptr"
    assert casts["_p_p_N__INode"] == [
        ("_p_p_N__INode", "nullptr"),
        ("_p_p_N__IValue", "convert_identity"),
        ("_p_p_N__IFloat", "convert_identity"),
    ]
    # A slot made for a cast list, or of a class without derived ones, takes only itself.
    assert casts["_p_p_N__IValue"] == [("_p_p_N__IValue", "nullptr")]
    assert casts["_p_p_N__Other"] == [("_p_p_N__Other", "nullptr")]


def test_virtual_members_of_makes_every_restated_function_overridable(tmp_path):
    module = declare(
        tmp_path,
        "class IList {\n"
        "    unsigned int GetSize() const;\n"
        "    void Clear();\n"
        '    [[call("$self->GetSize()")]] size_t __len__() const;\n'
        "};\n"
        "[[director]]\n"
        "class List : public IList {\n"
        "    List();\n"
        "    virtual members of IList except __len__;\n"
        "};\n",
    )
    restated = [(m.name, m.virtual) for m in module.classes["List"].members[1:]]
    assert restated == [("GetSize", True), ("Clear", True)]
    assert not any(m.virtual for m in module.classes["IList"].members)
