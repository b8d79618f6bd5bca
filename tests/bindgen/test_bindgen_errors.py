"""A mistake in the declarations stops the generator with file:line, a message
and, where one is close, a hint; nothing is written."""

import os

import pytest
from bindgen.__main__ import main
from bindgen.generate import generate
from bindgen.model import DeclError

FEATURES = os.path.join(os.path.dirname(__file__), "fixtures", "features.txt")

CASES = [
    # (declarations, line, message)
    ("[[keepgil]] void F();", 1, "unknown attribute 'keepgil' (did you mean 'keep_gil'?)"),
    ("void F([[outt]] int * x);", 1, "unknown attribute 'outt' (did you mean 'out'?)"),
    ("[[keep_gil, keep_gil]] void F();", 1, "attribute 'keep_gil' given twice"),
    ("class A {\n  [[call]] int f();\n};", 2, "attribute 'call' takes 1 argument, given 0"),
    ("[[keep_gil(1)]] void F();", 1, "attribute 'keep_gil' takes no arguments, given 1"),
    ('[[list("a", "b")]] void F();', 1, "attribute 'list' does not apply to a function"),
    ('void F([[list("a", "b")]] int & x);', 1, "attribute 'list' takes 0 to 1 arguments, given 2"),
    ("[[doc(Text)]] void F();", 1, "attribute 'doc' takes a quoted text"),
    (
        'void F([[check("fits")]] int x);',
        1,
        "attribute 'check' takes a C++ name, not a quoted text",
    ),
    ("[[readonly]] void F();", 1, "attribute 'readonly' does not apply to a function"),
    (
        "class A {\n  [[keep_gil]] int x;\n};",
        2,
        "attribute 'keep_gil' does not apply to a data member",
    ),
    ('[[director]] include "x.h";', 1, "attribute 'director' does not apply to an include"),
    ("class A {\n  int f(Undeclared x);\n};", 2, "unknown type 'Undeclared' in 'Undeclared'"),
    ("class Base {\n};\nclass A {\n  Bse * f();\n};", 4, "(did you mean 'Base'?)"),
    ("namespace N {\nclass Box {\n};\n}\nvoid F(N::Bxo const & b);", 5, "unknown type 'N::Bxo'"),
    ('inclde "x.h";', 1, "unknown statement 'inclde' (did you mean 'include'?)"),
    ("namspace X {\n}", 1, "unknown statement 'namspace' (did you mean 'namespace'?)"),
    ('"text";', 1, "expected a declaration"),
    (
        "constants {\n  hok exception;\n}",
        2,
        "unknown constants statement 'hok' (did you mean 'hook'?)",
    ),
    (
        'module {\n  exeption "E";\n}',
        2,
        "unknown module option 'exeption' (did you mean 'exception'?)",
    ),
    ("module {\n  exception E;\n}", 2, "module option 'exception' takes a quoted text"),
    ("constants {\n  hook exception;\n}", 2, 'hook exception needs module { exception "Name"; }'),
    ("constants {\n  hook npos;\n}", 2, "hook 'npos' names neither the exception nor a variable"),
    ("template <class T> class Box {\n};\ninstantiate Bxo<int> as B;", 3, "unknown template"),
    (
        "template <class T> class Box {\n};\ninstantiate Box<int,int> as B;",
        3,
        "Box takes 1 template arguments, given 2",
    ),
    (
        "class Base {\n};\nclass A : public Bsae {\n};",
        3,
        "base Bsae of A is not a declared class (did you mean 'Base'?)",
    ),
    ("[[forward(Missing)]] class P {\n  P();\n};", 1, "forwarded class Missing is not declared"),
    ("class A {\n  f();\n};", 2, "'f' has no result type (a constructor is named 'A')"),
    ("class A {\n  int x;\n", 1, "'{' is never closed"),
    ("int x;", 1, "data members belong to a class"),
    ("class A {\n  features;\n};", 2, "no feature table declared"),
    ('feature_table "missing.txt" {\n}', 1, "the feature table needs the member type of Integer"),
    ("variable v Undeclared = 1;", 1, "unknown type 'Undeclared'"),
    ("void F([[hide_default]] int x);", 1, "'x' has no default for 'hide_default' to hide"),
    (
        'int F([[argv("int ARGC, char **ARGV")]] int n, char * v);',
        1,
        "[[argv]] parameter 'n' must be followed by a 'char **' parameter",
    ),
    (
        'int F(\n  [[argv("int ARGC, char **ARGV")]] double n, char ** v);',
        2,
        "[[argv]] parameter 'n' must be an integer count without a default",
    ),
    (
        "class B {\n  int Get();\n};\nclass A {\n  members of C;\n};",
        5,
        "'members of' names a class",
    ),
    (
        "class B {\n  int Get();\n};\nclass A {\n  members of B except Gte;\n};",
        5,
        "B has no member 'Gte' (did you mean 'Get'?)",
    ),
]


@pytest.mark.parametrize("source, line, message", CASES)
def test_mistakes_are_reported_where_they_are(tmp_path, source, line, message):
    path = tmp_path / "case.decl"
    path.write_text(source + "\n")
    with pytest.raises(DeclError) as error:
        generate("_Case", "Case", [str(path)])
    text = str(error.value)
    assert text.startswith("%s:%d: " % (path, line)), text
    assert message in text


FEATURE_CASES = [
    ("Integer Width\n", 1, "feature Width comes before any 'class' line"),
    ("class Device\nInteger\n", 2, "a feature reads 'Integer Name'"),
    ("class Device\nEnumeration Mode\n", 2, "a feature reads 'Enumeration Name Type'"),
    (
        "class Device\nInteger Width\nIntger Height\n",
        3,
        "unknown feature table line 'Intger' (did you mean 'Integer'?)",
    ),
    (
        "enum ModeEnums Mode NUM_MODE Off On\n",
        1,
        "an enumeration reads 'enum Type Prefix CountName: Entry ...'",
    ),
]

TYPES = "\n".join(
    '    %s "T &";' % kind
    for kind in ("Integer", "Float", "Boolean", "Command", "String", "Register")
)


@pytest.mark.parametrize("table, line, message", FEATURE_CASES)
def test_feature_table_mistakes_name_the_table_line(tmp_path, table, line, message):
    (tmp_path / "features.txt").write_text(table)
    decl = tmp_path / "case.decl"
    decl.write_text('feature_table "features.txt" {\n%s\n    Enumeration "E &";\n}\n' % TYPES)
    with pytest.raises(DeclError) as error:
        generate("_Case", "Case", [str(decl)])
    assert str(error.value).startswith("%s:%d: " % (tmp_path / "features.txt", line))
    assert message in str(error.value)


def test_a_feature_list_names_a_class_of_the_table(tmp_path):
    decl = tmp_path / "case.decl"
    decl.write_text(
        'feature_table "%s" {\n%s\n    Enumeration "E &";\n}\nclass Camera {\n  features;\n};\n'
        % (FEATURES, TYPES)
    )
    with pytest.raises(
        DeclError, match=r"case.decl:11: the feature table .* has no class 'Camera'"
    ):
        generate("_Case", "Case", [str(decl)])


def test_a_failed_run_writes_nothing_and_exits_with_1(tmp_path, capsys):
    good, bad = tmp_path / "good.decl", tmp_path / "bad.decl"
    good.write_text("class A {\n  A();\n  int Get() const;\n};\n")
    bad.write_text("class B {\n  [[keepgil]] int Get() const;\n};\n")
    out = tmp_path / "out"
    args = ["--module", "_M", "--proxy", "M", "--out", str(out), "--py-out", str(out)]
    assert main(args + [str(good), str(bad)]) == 1
    assert not out.exists()
    assert capsys.readouterr().err.startswith("%s:2: unknown attribute 'keepgil'" % bad)
    assert main(args + [str(good)]) == 0
    assert {"module.cpp", "M.py", "M.pyi"} <= set(os.listdir(out))


def test_the_depfile_names_every_file_the_declarations_read(tmp_path):
    decl = tmp_path / "case.decl"
    decl.write_text(
        'feature_table "%s" {\n%s\n    Enumeration "E &";\n}\n' % (FEATURES, TYPES)
        + "class A {\n  A();\n};\n"
    )
    out = tmp_path / "out"
    depfile = tmp_path / "gen.d"
    args = ["--module", "_M", "--proxy", "M", "--out", str(out), "--py-out", str(out)]
    assert main(args + ["--depfile", str(depfile), str(decl)]) == 0
    target, inputs = depfile.read_text().split(": ")
    assert target == str(out / "module.cpp")
    assert inputs.split() == [str(decl), FEATURES]
