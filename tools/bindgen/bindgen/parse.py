"""Parser of the declaration language (see ../README.md).

The language reads like the C++ declarations it describes. A file is a list of
statements ending in ';' or holding a '{ ... }' block; attributes in C++ style
('[[name(args)]]') annotate the statement that follows them.
"""

import copy
import os
import re

from . import model
from .features import KINDS as FEATURE_KINDS
from .features import read_feature_table

TOKEN = re.compile(
    r"""
    (?P<ws>\s+|\#[^\n]*|//[^\n]*)
  | (?P<attr>\[\[)
  | (?P<attrend>\]\])
  | (?P<string>"(?:[^"\\]|\\.)*")
  | (?P<number>-?(?:0[xX][0-9a-fA-F]+|\d+(?:\.\d*)?(?:[eE][-+]?\d+)?)[uUlLfF]*)
  | (?P<name>~?[A-Za-z_$][A-Za-z0-9_$]*)
  | (?P<scope>::)
  | (?P<punct>[{}();,<>*&=\[\]:.|+\-/!])
    """,
    re.VERBOSE,
)


Attrs = model.Attrs
DeclError = model.DeclError
did_you_mean = model.did_you_mean


# Where each attribute may stand and what it takes: (places, fewest and most
# arguments (None: any number), argument kind). Kinds: "string" for a quoted
# text, "name" for a C++ name, None for either.
CLASS, TEMPLATE, FUNCTION, DATA, PARAM, TYPEDEF = (
    "class",
    "template",
    "function",
    "data member",
    "parameter",
    "typedef",
)
ATTRIBUTES = {
    # classes (and the instantiations that make them)
    "text_form": ({CLASS, TEMPLATE}, 0, 0, None),
    "director": ({CLASS, TEMPLATE}, 0, 0, None),
    "director_cleanup": ({CLASS, TEMPLATE}, 1, 1, "string"),
    "forward": ({CLASS, TEMPLATE}, 1, 1, "name"),
    "forward_prefix": ({CLASS, TEMPLATE}, 1, 1, "name"),
    "forward_as_list": ({CLASS, TEMPLATE}, 1, None, "name"),
    "shown": ({CLASS, TEMPLATE}, 1, 1, "string"),
    "cpp": ({CLASS, TEMPLATE}, 1, 1, "string"),
    "readable": ({CLASS, TEMPLATE}, 1, None, "string"),
    "readable_shown": ({CLASS, TEMPLATE}, 0, 0, None),
    "named_instances": ({TEMPLATE}, 0, 0, None),
    "unlisted": ({CLASS, TEMPLATE}, 0, 0, None),
    "python_name": ({CLASS, TEMPLATE, FUNCTION}, 1, 1, None),
    "doc": ({CLASS, TEMPLATE, FUNCTION}, 1, 1, "string"),
    # functions and members
    "call": ({FUNCTION}, 1, 1, "string"),
    "native": ({FUNCTION}, 1, 1, "string"),
    "index_error": ({FUNCTION}, 0, 0, None),
    "keep_gil": ({FUNCTION}, 0, 0, None),
    "new_object": ({FUNCTION}, 0, 0, None),
    "pointee": ({FUNCTION}, 0, 0, None),
    "body": ({FUNCTION}, 1, 1, "name"),
    "raw_body": ({FUNCTION}, 1, 1, "name"),
    "result_doc": ({FUNCTION}, 1, 1, "string"),
    "protected": ({FUNCTION}, 0, 0, None),
    # data members
    "get": ({DATA}, 1, 1, "string"),
    "readonly": ({DATA}, 0, 0, None),
    # parameters
    "global": ({PARAM}, 0, 0, None),
    "not_null": ({PARAM}, 0, 0, None),
    "check": ({PARAM}, 1, 1, "name"),
    "proto": ({PARAM}, 1, 1, "string"),
    "out": ({PARAM}, 0, 0, None),
    "list": ({PARAM}, 0, 1, "string"),
    "hide_default": ({PARAM}, 0, 0, None),
    "raw": ({PARAM}, 0, 0, None),
    "argv": ({PARAM}, 1, 1, "string"),
    # typedefs
    "descriptor": ({TYPEDEF}, 0, 0, None),
}

# Statements, for hints on a misspelt one.
STATEMENTS = (
    "include",
    "namespace",
    "spell",
    "typedef",
    "enum",
    "class",
    "struct",
    "template",
    "instantiate",
    "constants",
    "variable",
    "module",
    "feature_table",
    "features",
    "members",
)


def plural(n, word):
    return "%d %s%s" % (n, word, "" if n == 1 else "s")


class Token:
    __slots__ = ("kind", "text", "pos", "line")

    def __init__(self, kind, text, pos, line):
        self.kind, self.text, self.pos, self.line = kind, text, pos, line

    def __repr__(self):
        return "%s:%r" % (self.kind, self.text)


def tokenize(source, filename):
    tokens, pos, line = [], 0, 1
    while pos < len(source):
        m = TOKEN.match(source, pos)
        if not m:
            raise DeclError("%s:%d: unexpected character %r" % (filename, line, source[pos]))
        kind = m.lastgroup
        if kind != "ws":
            tokens.append(Token(kind, m.group(), pos, line))
        line += m.group().count("\n")
        pos = m.end()
    tokens.append(Token("eof", "", pos, line))
    return tokens


def unquote(text):
    return bytes(text[1:-1], "utf-8").decode("unicode_escape")


class Parser:
    def __init__(self, source, filename, module):
        self.source = source
        self.filename = filename
        self.tokens = tokenize(source, filename)
        self.i = 0
        self.module = module

    # -- token helpers -----------------------------------------------------
    def peek(self, offset=0):
        return self.tokens[self.i + offset]

    def next(self):
        tok = self.tokens[self.i]
        self.i += 1
        return tok

    def error(self, message, tok=None):
        tok = tok or self.peek()
        return DeclError("%s:%d: %s (at %r)" % (self.filename, tok.line, message, tok.text))

    def accept(self, text):
        if self.peek().text == text and self.peek().kind != "string":
            return self.next()
        return None

    def expect(self, text):
        tok = self.next()
        if tok.text != text:
            raise self.error("expected %r" % text, tok)
        return tok

    def expect_kind(self, kind):
        tok = self.next()
        if tok.kind != kind:
            raise self.error("expected %s" % kind, tok)
        return tok

    def qualified_name(self):
        parts = [self.expect_kind("name").text]
        while self.accept("::"):
            parts.append(self.expect_kind("name").text)
        return "::".join(parts)

    def text_between(self, start_tok, end_tok):
        """Source text from start_tok up to (not including) end_tok, blanks collapsed."""
        return " ".join(self.source[start_tok.pos : end_tok.pos].split())

    # -- attributes ----------------------------------------------------------
    def attributes(self):
        attrs = Attrs()
        while self.accept("[["):
            while True:
                name_tok = self.expect_kind("name")
                name = name_tok.text
                args, kinds = [], []
                if self.accept("("):
                    current, kind = None, None
                    while True:
                        tok = self.next()
                        if tok.kind == "eof":
                            raise self.error("unterminated attribute %r" % name, name_tok)
                        if tok.text in (",", ")") and tok.kind == "punct":
                            if current is not None:
                                args.append(current)
                                kinds.append(kind)
                            current, kind = None, None
                            if tok.text == ")":
                                break
                        elif tok.kind == "string":
                            kind = "string" if current is None else "name"
                            current = (current or "") + unquote(tok.text)
                        else:
                            kind = "name"
                            current = (current or "") + tok.text
                if name in attrs:
                    raise self.error("attribute %r given twice" % name, name_tok)
                attrs[name] = args
                attrs.lines[name] = name_tok.line
                attrs.kinds[name] = kinds
                if not self.accept(","):
                    break
            self.expect("]]")
        return attrs

    def check_attributes(self, attrs, place):
        """Each attribute must be one this place takes, with the arguments it takes."""
        for name, args in attrs.items():
            where = "%s:%d" % (self.filename, attrs.lines.get(name, self.peek().line))
            if name not in ATTRIBUTES:
                raise DeclError(
                    "%s: unknown attribute %r%s" % (where, name, did_you_mean(name, ATTRIBUTES))
                )
            places, fewest, most, kind = ATTRIBUTES[name]
            if place not in places:
                fitting = [n for n, spec in ATTRIBUTES.items() if place in spec[0]]
                raise DeclError(
                    "%s: attribute %r does not apply to a %s (it applies to: %s)%s"
                    % (where, name, place, ", ".join(sorted(places)), did_you_mean(name, fitting))
                )
            if len(args) < fewest or (most is not None and len(args) > most):
                if fewest == most:
                    wanted = plural(fewest, "argument") if fewest else "no arguments"
                elif most is None:
                    wanted = "at least " + plural(fewest, "argument")
                else:
                    wanted = "%d to %d arguments" % (fewest, most)
                raise DeclError(
                    "%s: attribute %r takes %s, given %d" % (where, name, wanted, len(args))
                )
            for arg, arg_kind in zip(args, attrs.kinds.get(name, [])):
                if kind == "string" and arg_kind != "string":
                    raise DeclError(
                        '%s: attribute %r takes a quoted text, e.g. %s("%s")'
                        % (where, name, name, arg)
                    )
                if kind == "name" and arg_kind != "name":
                    raise DeclError(
                        "%s: attribute %r takes a C++ name, not a quoted text, e.g. %s(%s)"
                        % (where, name, name, arg)
                    )

    def no_attributes(self, attrs, what):
        if attrs:
            name = next(iter(attrs))
            raise DeclError(
                "%s:%d: attribute %r does not apply to %s"
                % (self.filename, attrs.lines.get(name, self.peek().line), name, what)
            )

    # -- statements ----------------------------------------------------------
    def parse(self):
        self.block(namespace="", container=None, until="eof")

    def block(self, namespace, container, until):
        opening = self.tokens[self.i - 1]
        while self.peek().kind != until and self.peek().text != until:
            if self.peek().kind == "eof":
                raise self.error("'{' is never closed", opening)
            self.statement(namespace, container)
        self.next()

    def where(self, tok):
        return "%s:%d" % (self.filename, tok.line)

    def statement(self, namespace, container):
        attrs = self.attributes()
        tok = self.peek()
        top = container is None
        if tok.text == "include" and top:
            self.no_attributes(attrs, "an include")
            self.next()
            header = unquote(self.expect_kind("string").text)
            beside = os.path.normpath(os.path.join(os.path.dirname(self.filename), header))
            if os.path.isfile(beside):  # a hand-written header next to the declarations
                header = os.path.abspath(beside)
                self.module.local_includes.add(header)
            self.module.includes.append(header)
            self.expect(";")
        elif tok.text == "namespace" and top:
            self.no_attributes(attrs, "a namespace")
            self.next()
            name = self.qualified_name()
            self.expect("{")
            self.block(name if not namespace else namespace + "::" + name, None, "}")
        elif tok.text == "spell" and top:
            self.no_attributes(attrs, "a spelling")
            self.next()
            shown = unquote(self.expect_kind("string").text)
            compiled = unquote(self.expect_kind("string").text)
            self.module.spellings[shown] = compiled
            self.expect(";")
        elif tok.text == "typedef" and top:
            self.check_attributes(attrs, TYPEDEF)
            self.next()
            start = self.i
            end = start
            while self.tokens[end].text != ";":
                if self.tokens[end].kind == "eof":
                    raise self.error("typedef without ';'", tok)
                end += 1
            alias_start = end - 1  # the alias may be qualified: walk back over name(::name)*
            while alias_start - 2 >= start and self.tokens[alias_start - 1].text == "::":
                alias_start -= 2
            if alias_start <= start or self.tokens[alias_start].kind != "name":
                raise self.error("a typedef names a type and then its alias", tok)
            target = " ".join(
                self.source[self.tokens[start].pos : self.tokens[alias_start].pos].split()
            )
            alias = "".join(t.text for t in self.tokens[alias_start:end])
            self.i = end + 1
            self.module.add_typedef(qualify(namespace, alias), target, attrs)
        elif tok.text == "enum" and top:
            self.no_attributes(attrs, "an enumeration")
            self.next()
            name = self.qualified_name()
            self.expect(";")
            self.module.add_enum(qualify(namespace, name) if "::" not in name else name)
        elif tok.text == "class" or tok.text == "struct":
            self.check_attributes(attrs, CLASS)
            self.class_statement(namespace, attrs, template_param=None)
        elif tok.text == "template":
            self.check_attributes(attrs, TEMPLATE)
            self.next()
            self.expect("<")
            params, defaults = [], {}
            while True:
                self.accept("class") or self.expect("typename")
                params.append(self.expect_kind("name").text)
                if self.accept("="):  # a default argument: an earlier parameter or a type name
                    defaults[params[-1]] = self.qualified_name()
                if not self.accept(","):
                    break
            self.expect(">")
            if self.peek().text not in ("class", "struct"):
                raise self.error("a template declares a class")
            cls = self.class_statement(namespace, attrs, template_param=params)
            cls.template_defaults = defaults
        elif tok.text == "instantiate":
            self.check_attributes(attrs, CLASS)
            self.next()
            template = self.qualified_name()
            self.expect("<")
            start = self.peek()
            depth = 0
            while not (self.peek().text == ">" and depth == 0):
                if self.peek().kind == "eof" or self.peek().text == ";":
                    raise self.error("template arguments without a closing '>'", tok)
                depth += {"<": 1, ">": -1}.get(self.next().text, 0)
            argument = self.text_between(start, self.peek())
            self.expect(">")
            python_name = None
            if self.accept("as"):
                python_name = self.expect_kind("name").text
            each = [None]
            if self.accept("for"):  # one instance per enumeration of the feature table
                self.expect("each")
                self.expect("feature")
                self.expect("enum")
                each = sorted(self.feature_table(tok).table.enums)  # in name order
            self.expect(";")
            for type_name in each:
                inst = model.Instantiation(
                    qualify(namespace, template) if "::" not in template else template,
                    fill(argument, type=type_name) if type_name else argument,
                    fill(python_name, type=type_name) if type_name else python_name,
                )
                inst.attrs = attrs
                inst.where = self.where(tok)
                self.module.instantiations.append(inst)
        elif tok.text == "constants" and top:
            self.no_attributes(attrs, "a constants block")
            self.next()
            self.expect("{")
            self.constants_block()
        elif tok.text == "module" and top:
            self.no_attributes(attrs, "the module block")
            self.next()
            self.expect("{")
            self.module_block()
        elif tok.text == "feature_table" and top:
            self.no_attributes(attrs, "a feature table")
            self.next()
            self.feature_table_block(tok)
        elif tok.text == "features" and not top and self.peek(1).text == ";":
            self.no_attributes(attrs, "a feature list")
            self.next()
            self.expect(";")
            self.feature_members(container, tok)
        elif tok.text == "members" and not top and self.peek(1).text == "of":
            self.no_attributes(attrs, "restated members")
            self.next()
            self.next()
            self.restated_members(namespace, container, tok)
        elif (
            tok.text == "virtual"
            and not top
            and self.peek(1).text == "members"
            and self.peek(2).text == "of"
        ):
            # A subclassable class restating its interface: every copied
            # member function becomes one a Python subclass may override.
            self.no_attributes(attrs, "restated members")
            for _ in range(3):
                self.next()
            self.restated_members(namespace, container, tok, virtual=True)
        elif tok.text == "variable" and top:
            self.no_attributes(attrs, "a variable")
            self.next()
            name = self.expect_kind("name").text
            start = self.peek()
            while self.peek().text != "=":
                if self.peek().kind == "eof" or self.peek().text == ";":
                    raise self.error("a variable reads 'variable NAME TYPE = EXPRESSION;'", tok)
                self.next()
            type_text = self.text_between(start, self.peek())
            if not type_text:
                raise self.error("variable %r has no type" % name, tok)
            self.expect("=")
            start = self.peek()
            while self.peek().text != ";":
                if self.peek().kind == "eof":
                    raise self.error("variable %r without ';'" % name, tok)
                self.next()
            expr = self.text_between(start, self.peek())
            self.expect(";")
            var = model.Variable(name, type_text, expr, attrs)
            var.where = self.where(tok)
            self.module.variables.append(var)
        else:
            self.member(namespace, container, attrs)

    def unknown_statement(self, tok):
        if tok.kind == "name":
            return DeclError(
                "%s: unknown statement %r%s"
                % (self.where(tok), tok.text, did_you_mean(tok.text, STATEMENTS))
            )
        return self.error("expected a declaration", tok)

    def class_statement(self, namespace, attrs, template_param):
        first = self.next()  # class / struct
        name = self.qualified_name()
        if self.peek().text == "<":  # an opaque template instance, e.g. shared_ptr< X >
            start = self.peek()
            depth = 0
            while True:
                tok = self.next()
                if tok.kind == "eof":
                    raise self.error("template arguments without a closing '>'", start)
                depth += {"<": 1, ">": -1}.get(tok.text, 0)
                if depth == 0:
                    break
            name += self.text_between(start, self.peek())
        bases = []
        if self.accept(":"):
            while True:
                self.accept("public")
                virtual = bool(self.accept("virtual"))
                self.accept("public")
                start = self.peek()
                depth = 0
                while not (depth == 0 and self.peek().text in (",", "{", ";")):
                    if self.peek().kind == "eof":
                        raise self.error("class %s is not closed" % name, first)
                    depth += {"<": 1, ">": -1}.get(self.next().text, 0)
                bases.append((self.text_between(start, self.peek()), virtual))
                if not self.accept(","):
                    break
        cls = model.Class(qualify(namespace, name), bases, attrs, template_param)
        cls.where = self.where(first)
        if self.accept("{"):
            self.block(namespace, cls, "}")
        else:
            cls.opaque = True
            if attrs:
                self.no_attributes(attrs, "a class declared without a body")
        self.expect(";")
        try:
            self.module.add_class(cls)
        except ValueError as e:
            raise DeclError("%s: %s" % (cls.where, e)) from None
        return cls

    def member(self, namespace, container, attrs):
        start = self.peek()
        if start.kind != "name":
            raise self.unknown_statement(start)
        is_static = bool(self.accept("static"))
        is_virtual = bool(self.accept("virtual"))
        if is_static or is_virtual:
            start = self.peek()
        operator = self.operator_declarator(start)
        if operator is not None:
            self.operator_member(namespace, container, attrs, start, *operator)
            return
        # Scan to the declarator: the name followed by '(' ; '[' or '='.
        depth = 0
        j = self.i
        while True:
            tok = self.tokens[j]
            if tok.kind == "eof":
                raise self.error("unterminated declaration", start)
            if tok.text in ("{", "}") and tok.kind == "punct":
                raise self.unknown_statement(start)
            if tok.text == "<":
                depth += 1
            elif tok.text == ">":
                depth -= 1
            elif depth == 0 and tok.text in ("(", ";", "[", "=") and tok.kind == "punct":
                break
            j += 1
        name_tok = self.tokens[j - 1]
        if j == self.i or name_tok.kind != "name":
            raise self.unknown_statement(start)
        type_text = " ".join(self.source[start.pos : name_tok.pos].split())
        self.i = j
        name = name_tok.text
        where = self.where(name_tok)
        if self.accept("("):
            params = self.params()
            is_const = bool(self.accept("const"))
            is_pure = False
            if self.accept("="):
                self.expect("0")
                is_pure = True
            self.expect(";")
            self.check_attributes(attrs, FUNCTION)
            if container is not None and name == container.short_name and not type_text:
                fn = model.Function("__init__", None, params, attrs, kind="ctor")
            elif container is not None and name == "~" + container.short_name:
                fn = model.Function("__del__", None, params, attrs, kind="dtor")
            else:
                if not type_text:
                    if name.startswith("~") or container is None:
                        raise self.unknown_statement(start)
                    raise DeclError(
                        "%s: %r has no result type (a constructor is named %r)"
                        % (where, name, container.short_name)
                    )
                fn = model.Function(
                    name,
                    type_text,
                    params,
                    attrs,
                    kind="static" if is_static else ("method" if container else "free"),
                    const=is_const,
                    namespace=namespace,
                )
                fn.virtual, fn.pure = is_virtual, is_pure
            fn.where = where
            (container.members if container else self.module.functions).append(fn)
        else:
            if container is None:
                if not type_text:
                    raise self.unknown_statement(start)
                raise self.error("data members belong to a class", name_tok)
            if not type_text:
                raise self.unknown_statement(start)
            array = None
            if self.accept("["):
                array = self.expect_kind("number").text
                self.expect("]")
            self.expect(";")
            self.check_attributes(attrs, DATA)
            member = model.DataMember(name, type_text, attrs, array)
            member.where = where
            container.members.append(member)

    def operator_declarator(self, start):
        """(type end token, symbol) when the declaration declares an operator."""
        j = self.i
        while self.tokens[j].kind != "eof" and self.tokens[j].text not in ("(", ";", "{", "}"):
            if self.tokens[j].kind == "name" and self.tokens[j].text == "operator":
                break
            j += 1
        if self.tokens[j].text != "operator":
            return None
        self.i = j + 1
        symbol = ""
        if self.accept("("):  # operator ()
            self.expect(")")
            symbol = "()"
        elif self.accept("["):
            self.expect("]")
            symbol = "[]"
        elif self.peek().kind == "name":  # a conversion, e.g. operator bool
            symbol = self.next().text
        else:
            while self.peek().kind == "punct" and self.peek().text != "(":
                symbol += self.next().text
        if symbol not in model.OPERATORS:
            raise DeclError(
                "%s: operator %s has no Python name (known: %s)"
                % (self.where(self.tokens[j]), symbol, " ".join(sorted(model.OPERATORS)))
            )
        return self.tokens[j], symbol

    def operator_member(self, namespace, container, attrs, start, operator_tok, symbol):
        """`bool operator==(T const & other) const;` is the member __eq__ whose
        native call is `*self == other`, shown as 'operator =='."""
        if container is None:
            raise DeclError("%s: operators are declared in a class" % self.where(operator_tok))
        type_text = " ".join(self.source[start.pos : operator_tok.pos].split())
        if not type_text and symbol != "bool":
            raise DeclError(
                "%s: operator %s has no result type" % (self.where(operator_tok), symbol)
            )
        self.expect("(")
        params = self.params()
        is_const = bool(self.accept("const"))
        self.expect(";")
        python_name, call = model.operator_call(symbol, len(params))
        if call is None:
            raise DeclError(
                "%s: operator %s takes %s"
                % (self.where(operator_tok), symbol, model.OPERATORS[symbol][2])
            )
        self.check_attributes(attrs, FUNCTION)
        attrs.setdefault("native", ["operator " + symbol])
        attrs.setdefault("call", [call])
        fn = model.Function(
            python_name,
            type_text or "bool",
            params,
            attrs,
            kind="method",
            const=is_const,
            namespace=namespace,
        )
        fn.where = self.where(operator_tok)
        container.members.append(fn)

    def params(self):
        params = []
        if self.accept(")"):
            return params
        while True:
            attrs = self.attributes()
            self.check_attributes(attrs, PARAM)
            start = self.peek()
            depth = 0
            while not (depth == 0 and self.peek().text in (",", ")", "=")):
                if self.peek().kind == "eof" or self.peek().text in (";", "{", "}"):
                    raise self.error("parameter list without ')'", start)
                depth += {"<": 1, ">": -1, "(": 1}.get(self.peek().text, 0)
                if self.peek().text == ")" and depth > 0:
                    depth -= 1
                self.next()
            name_tok = self.tokens[self.i - 1]
            type_text = " ".join(self.source[start.pos : name_tok.pos].split())
            if name_tok.kind != "name" or not type_text:
                raise self.error("a parameter needs a type and a name", start)
            default = None
            if self.accept("="):
                dstart = self.peek()
                depth = 0
                while not (depth == 0 and self.peek().text in (",", ")")):
                    if self.peek().kind == "eof" or self.peek().text == ";":
                        raise self.error("parameter list without ')'", dstart)
                    depth += {"(": 1, ")": -1}.get(self.next().text, 0)
                default = self.text_between(dstart, self.peek())
            if "hide_default" in attrs and default is None:
                raise DeclError(
                    "%s: %r has no default for 'hide_default' to hide"
                    % (self.where(name_tok), name_tok.text)
                )
            param = model.Param(name_tok.text, type_text, default, attrs)
            param.where = self.where(name_tok)
            params.append(param)
            if self.accept(")"):
                return params
            self.expect(",")

    def constants_block(self):
        while not self.accept("}"):
            tok = self.next()
            if tok.text == "enum":
                name = self.qualified_name()
                prefix = ""
                if self.accept("prefix"):
                    prefix = self.expect_kind("name").text
                self.expect(";")
                self.module.constants.append(model.ConstantGroup("enum", name, prefix=prefix))
            elif tok.text == "enums":
                self.expect("from")
                header = unquote(self.expect_kind("string").text)
                if self.accept("in"):
                    header += "@" + self.qualified_name()
                self.expect(";")
                self.module.constants.append(model.ConstantGroup("header", header))
            elif tok.text == "hook":
                name = self.expect_kind("name").text
                self.expect(";")
                group = model.ConstantGroup("hook", name)
                group.where = self.where(tok)
                self.module.constants.append(group)
            elif tok.text == "constant":
                name = self.expect_kind("name").text
                self.expect("=")
                value = self.next()
                self.expect(";")
                if value.kind == "string":
                    self.module.constants.append(
                        model.ConstantGroup("text", name, value=unquote(value.text))
                    )
                else:
                    self.module.constants.append(model.ConstantGroup("int", name, value=value.text))
            elif tok.kind == "eof":
                raise self.error("constants block without '}'", tok)
            else:
                words = ("enum", "enums", "hook", "constant")
                raise DeclError(
                    "%s: unknown constants statement %r%s"
                    % (self.where(tok), tok.text, did_you_mean(tok.text, words))
                )

    def feature_table_block(self, tok):
        """`feature_table "path" { Kind "member type"; ...; get "expression"; }`:
        how the table's features become data members."""
        if self.module.feature_table is not None:
            raise DeclError("%s: the feature table is declared twice" % self.where(tok))
        path = unquote(self.expect_kind("string").text)
        path = os.path.normpath(os.path.join(os.path.dirname(self.filename), path))
        self.expect("{")
        types, get = {}, None
        while not self.accept("}"):
            key = self.next()
            if key.kind == "eof":
                raise self.error("feature_table block without '}'", tok)
            if key.text not in FEATURE_KINDS + ("get",):
                raise DeclError(
                    "%s: unknown feature_table entry %r%s"
                    % (self.where(key), key.text, did_you_mean(key.text, FEATURE_KINDS + ("get",)))
                )
            value = self.expect_kind("string")
            self.expect(";")
            if key.text == "get":
                get = unquote(value.text)
            else:
                types[key.text] = unquote(value.text)
        missing = [k for k in FEATURE_KINDS if k not in types]
        if missing:
            raise DeclError(
                "%s: the feature table needs the member type of %s"
                % (self.where(tok), ", ".join(missing))
            )
        table = read_feature_table(path, self.where(tok))
        self.module.inputs.append(path)
        self.module.feature_table = model.FeatureBinding(table, types, get)

    def feature_table(self, tok):
        if self.module.feature_table is None:
            raise DeclError(
                '%s: no feature table declared (feature_table "path" { ... }) before this'
                % self.where(tok)
            )
        return self.module.feature_table

    def feature_members(self, container, tok):
        """`features;` in a class body: the class's features from the table, as
        data members read through the table's `get` expression."""
        binding = self.feature_table(tok)
        for feature in binding.table.features_of(container.short_name, self.where(tok)):
            type_text = fill(binding.types[feature.kind], type=feature.type_name or "")
            attrs = model.Attrs()
            if binding.get:
                attrs["get"] = [fill(binding.get, name=feature.name)]
            member = model.DataMember(feature.name, type_text, attrs)
            member.where = feature.where
            container.members.append(member)

    def restated_members(self, namespace, container, tok, virtual=False):
        """`members of Base [except a, b];`: the class declares again every member
        of Base (constructors and destructors aside), as an implementation
        class restates its interface."""
        name_tok = self.peek()
        name = self.qualified_name()
        kind, source = self.module.lookup(name, namespace)
        if kind != "class" or source.opaque:
            raise DeclError(
                "%s: 'members of' names a class declared with its members before%s"
                % (self.where(name_tok), did_you_mean(name, self.module.classes))
            )
        excluded = {}
        if self.accept("except"):
            while True:
                word = self.expect_kind("name")
                excluded[word.text] = word
                if not self.accept(","):
                    break
        self.expect(";")
        names = {m.python_name if isinstance(m, model.Function) else m.name for m in source.members}
        for word, word_tok in excluded.items():
            if word not in names:
                raise DeclError(
                    "%s: %s has no member %r%s"
                    % (self.where(word_tok), source.name, word, did_you_mean(word, names))
                )
        for member in source.members:
            if getattr(member, "kind", None) in ("ctor", "dtor"):
                continue
            name = member.python_name if isinstance(member, model.Function) else member.name
            if name not in excluded:
                restated = copy.deepcopy(member)
                if virtual and isinstance(restated, model.Function):
                    restated.virtual = True
                container.members.append(restated)

    def module_block(self):
        """Options of the module: `module { exception "Name"; ... }`."""
        while not self.accept("}"):
            tok = self.next()
            if tok.kind == "eof":
                raise self.error("module block without '}'", tok)
            if tok.text not in model.MODULE_OPTIONS:
                raise DeclError(
                    "%s: unknown module option %r%s"
                    % (self.where(tok), tok.text, did_you_mean(tok.text, model.MODULE_OPTIONS))
                )
            value = self.next()
            if value.kind != "string":
                raise DeclError(
                    '%s: module option %r takes a quoted text, e.g. %s "..."'
                    % (self.where(tok), tok.text, tok.text)
                )
            if tok.text in self.module.options:
                raise DeclError("%s: module option %r given twice" % (self.where(tok), tok.text))
            self.module.options[tok.text] = unquote(value.text)
            self.expect(";")


def fill(text, **values):
    """Replaces $type, $name ... in a text (None stays None)."""
    if text is None:
        return None
    for key, value in values.items():
        text = text.replace("$" + key, value)
    return text


def qualify(namespace, name):
    return namespace + "::" + name if namespace else name


def parse_file(path, module):
    with open(path, encoding="utf-8") as f:
        source = f.read()
    Parser(source, path, module).parse()
