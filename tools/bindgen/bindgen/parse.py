"""Parser of the declaration language (see ../README.md).

The language reads like the C++ declarations it describes. A file is a list of
statements ending in ';' or holding a '{ ... }' block; attributes in C++ style
('[[name(args)]]') annotate the statement that follows them.
"""

import re

from . import model

TOKEN = re.compile(
    r"""
    (?P<ws>\s+|\#[^\n]*|//[^\n]*)
  | (?P<attr>\[\[)
  | (?P<attrend>\]\])
  | (?P<string>"(?:[^"\\]|\\.)*")
  | (?P<number>-?(?:0[xX][0-9a-fA-F]+|\d+(?:\.\d*)?(?:[eE][-+]?\d+)?)[uUlLfF]*)
  | (?P<name>~?[A-Za-z_][A-Za-z0-9_]*)
  | (?P<scope>::)
  | (?P<punct>[{}();,<>*&=\[\]:.|+\-/])
    """,
    re.VERBOSE,
)


class DeclError(Exception):
    pass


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
        attrs = {}
        while self.accept("[["):
            while True:
                name = self.expect_kind("name").text
                args = []
                if self.accept("("):
                    current = None
                    while True:
                        tok = self.next()
                        if tok.text in (",", ")") and tok.kind == "punct":
                            if current is not None:
                                args.append(current)
                            current = None
                            if tok.text == ")":
                                break
                        elif tok.kind == "string":
                            current = (current or "") + unquote(tok.text)
                        else:
                            current = (current or "") + tok.text
                attrs[name] = args
                if not self.accept(","):
                    break
            self.expect("]]")
        return attrs

    # -- statements ----------------------------------------------------------
    def parse(self):
        self.block(namespace="", container=None, until="eof")

    def block(self, namespace, container, until):
        while self.peek().kind != until and self.peek().text != until:
            self.statement(namespace, container)
        self.next()

    def statement(self, namespace, container):
        attrs = self.attributes()
        tok = self.peek()
        if tok.text == "include" and container is None:
            self.next()
            self.module.includes.append(unquote(self.expect_kind("string").text))
            self.expect(";")
        elif tok.text == "namespace" and container is None:
            self.next()
            name = self.qualified_name()
            self.expect("{")
            self.block(name if not namespace else namespace + "::" + name, None, "}")
        elif tok.text == "spell" and container is None:
            self.next()
            shown = unquote(self.expect_kind("string").text)
            compiled = unquote(self.expect_kind("string").text)
            self.module.spellings[shown] = compiled
            self.expect(";")
        elif tok.text == "typedef" and container is None:
            self.next()
            start = self.i
            end = start
            while self.tokens[end].text != ";":
                end += 1
            alias_start = end - 1  # the alias may be qualified: walk back over name(::name)*
            while alias_start - 2 >= start and self.tokens[alias_start - 1].text == "::":
                alias_start -= 2
            target = " ".join(
                self.source[self.tokens[start].pos : self.tokens[alias_start].pos].split()
            )
            alias = "".join(t.text for t in self.tokens[alias_start:end])
            self.i = end + 1
            self.module.add_typedef(qualify(namespace, alias), target, attrs)
        elif tok.text == "enum" and container is None:
            self.next()
            name = self.qualified_name()
            self.expect(";")
            self.module.add_enum(qualify(namespace, name) if "::" not in name else name)
        elif tok.text == "class" or tok.text == "struct":
            self.class_statement(namespace, attrs, template_param=None)
        elif tok.text == "template":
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
            cls = self.class_statement(namespace, attrs, template_param=params)
            cls.template_defaults = defaults
        elif tok.text == "instantiate":
            self.next()
            template = self.qualified_name()
            self.expect("<")
            start = self.peek()
            depth = 0
            while not (self.peek().text == ">" and depth == 0):
                depth += {"<": 1, ">": -1}.get(self.next().text, 0)
            argument = self.text_between(start, self.peek())
            self.expect(">")
            python_name = None
            if self.accept("as"):
                python_name = self.expect_kind("name").text
            self.expect(";")
            inst = model.Instantiation(
                qualify(namespace, template) if "::" not in template else template,
                argument,
                python_name,
            )
            inst.attrs = attrs
            self.module.instantiations.append(inst)
        elif tok.text == "constants" and container is None:
            self.next()
            self.expect("{")
            self.constants_block()
        elif tok.text == "variable" and container is None:
            self.next()
            name = self.expect_kind("name").text
            start = self.peek()
            while self.peek().text != "=":
                self.next()
            type_text = self.text_between(start, self.peek())
            self.expect("=")
            start = self.peek()
            while self.peek().text != ";":
                self.next()
            expr = self.text_between(start, self.peek())
            self.expect(";")
            self.module.variables.append(model.Variable(name, type_text, expr, attrs))
        else:
            self.member(namespace, container, attrs)

    def class_statement(self, namespace, attrs, template_param):
        self.next()  # class / struct
        name = self.qualified_name()
        if self.peek().text == "<":  # an opaque template instance, e.g. shared_ptr< X >
            start = self.peek()
            depth = 0
            while True:
                depth += {"<": 1, ">": -1}.get(self.next().text, 0)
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
                    depth += {"<": 1, ">": -1}.get(self.next().text, 0)
                bases.append((self.text_between(start, self.peek()), virtual))
                if not self.accept(","):
                    break
        cls = model.Class(qualify(namespace, name), bases, attrs, template_param)
        if self.accept("{"):
            self.block(namespace, cls, "}")
        else:
            cls.opaque = True
        self.expect(";")
        self.module.add_class(cls)
        return cls

    def member(self, namespace, container, attrs):
        start = self.peek()
        is_static = bool(self.accept("static"))
        is_virtual = bool(self.accept("virtual"))
        if is_static or is_virtual:
            start = self.peek()
        # Scan to the declarator: the name followed by '(' ; '[' or '='.
        depth = 0
        j = self.i
        while True:
            tok = self.tokens[j]
            if tok.kind == "eof":
                raise self.error("unterminated declaration", start)
            if tok.text == "<":
                depth += 1
            elif tok.text == ">":
                depth -= 1
            elif depth == 0 and tok.text in ("(", ";", "[", "=") and tok.kind == "punct":
                break
            j += 1
        name_tok = self.tokens[j - 1]
        # 'operator' names are written with their Python spelling (__eq__ and the like).
        type_text = " ".join(self.source[start.pos : name_tok.pos].split())
        self.i = j
        name = name_tok.text
        if self.accept("("):
            params = self.params()
            is_const = bool(self.accept("const"))
            is_pure = False
            if self.accept("="):
                self.expect("0")
                is_pure = True
            self.expect(";")
            if container is not None and name == container.short_name and not type_text:
                container.members.append(
                    model.Function("__init__", None, params, attrs, kind="ctor")
                )
            elif container is not None and name == "~" + container.short_name:
                container.members.append(
                    model.Function("__del__", None, params, attrs, kind="dtor")
                )
            else:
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
                (container.members if container else self.module.functions).append(fn)
        else:
            array = None
            if self.accept("["):
                array = self.expect_kind("number").text
                self.expect("]")
            self.expect(";")
            if container is None:
                raise self.error("data members belong to a class", name_tok)
            container.members.append(model.DataMember(name, type_text, attrs, array))

    def params(self):
        params = []
        if self.accept(")"):
            return params
        while True:
            attrs = self.attributes()
            start = self.peek()
            depth = 0
            while not (depth == 0 and self.peek().text in (",", ")", "=")):
                depth += {"<": 1, ">": -1, "(": 1}.get(self.peek().text, 0)
                if self.peek().text == ")" and depth > 0:
                    depth -= 1
                self.next()
            end = self.peek()
            name_tok = self.tokens[self.i - 1]
            type_text = " ".join(self.source[start.pos : name_tok.pos].split())
            default = None
            if self.accept("="):
                dstart = self.peek()
                depth = 0
                while not (depth == 0 and self.peek().text in (",", ")")):
                    depth += {"(": 1, ")": -1}.get(self.next().text, 0)
                default = self.text_between(dstart, self.peek())
            params.append(model.Param(name_tok.text, type_text, default, attrs))
            del end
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
                self.module.constants.append(model.ConstantGroup("hook", name))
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
            else:
                raise self.error("unknown constants statement", tok)


def qualify(namespace, name):
    return namespace + "::" + name if namespace else name


def parse_file(path, module):
    with open(path, encoding="utf-8") as f:
        source = f.read()
    Parser(source, path, module).parse()
