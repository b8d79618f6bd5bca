"""The declared surface: classes, functions, data members, constants, and the
analysis of declared type texts into conversion kinds."""

import difflib
import re


class DeclError(Exception):
    """A mistake in a declaration file, reported as 'file:line: message'."""


def did_you_mean(word, choices):
    close = difflib.get_close_matches(word, sorted(choices), n=1, cutoff=0.6)
    return " (did you mean %r?)" % close[0] if close else ""


class Attrs(dict):
    """Attribute name -> arguments, remembering where each was written and
    what kind of token each argument was."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.lines = {}
        self.kinds = {}


class FeatureBinding:
    """A feature table and how its features are declared: member type text
    per kind ($type: the enumeration type) and the getter expression ($name)."""

    def __init__(self, table, types, get):
        self.table, self.types, self.get = table, types, get


# C++ operators a class declares: symbol -> (Python name, native call by
# parameter count, what the operator takes).
OPERATORS = {
    "==": ("__eq__", {1: "*$self == $1"}, "one parameter"),
    "!=": ("__ne__", {1: "*$self != $1"}, "one parameter"),
    "<": ("__lt__", {1: "*$self < $1"}, "one parameter"),
    ">": ("__gt__", {1: "*$self > $1"}, "one parameter"),
    "<=": ("__le__", {1: "*$self <= $1"}, "one parameter"),
    ">=": ("__ge__", {1: "*$self >= $1"}, "one parameter"),
    "[]": ("__getitem__", {1: "(*$self)[$1]"}, "one parameter"),
    "()": ("__call__", None, "any parameters"),
    "*": ("__ref__", {0: "**$self"}, "no parameters (the dereference)"),
    "->": ("__deref__", {0: "$self->operator->()"}, "no parameters"),
    "bool": ("__nonzero__", {0: "static_cast<bool>(*$self)"}, "no parameters"),
}


def operator_call(symbol, count):
    """(Python name, native call or None when the operator takes no `count` parameters)."""
    python_name, calls, _ = OPERATORS[symbol]
    if calls is None:  # the call operator takes what it is declared with
        return python_name, "(*$self)(%s)" % ", ".join("$%d" % i for i in range(1, count + 1))
    return python_name, calls.get(count)


# Options a declaration file's `module { ... }` block may set.
MODULE_OPTIONS = {
    "exception": "the Python exception class SDK errors raise (none: RuntimeError)",
    "node_pointer": "the element type of lists that forwarded members return (forward_as_list)",
    "proxy_doc": "the proxy module's docstring",
}


class Param:
    def __init__(self, name, type_text, default, attrs):
        self.name, self.type_text, self.default, self.attrs = name, type_text, default, attrs
        self.type = None  # TypeInfo, set when the wrapper is built
        self.where = ""  # file:line of the declaration
        self.argv_vector = False  # the vector of an [[argv]] count: filled with it

    @property
    def from_python(self):
        """Parameters filled locally (outputs, list results, the vector of an
        argument pair) take no Python argument."""
        return not ({"out", "list"} & set(self.attrs)) and not self.argv_vector


class Function:
    def __init__(self, name, result_text, params, attrs, kind, const=False, namespace=""):
        self.name = name
        self.result_text = result_text
        self.params = params
        self.attrs = attrs
        self.kind = kind  # method, static, free, ctor, dtor
        self.const = const
        self.namespace = namespace
        self.result = None  # TypeInfo
        self.virtual = False  # overridable from Python in a director class
        self.pure = False
        self.where = ""

    @property
    def python_name(self):
        return self.attrs.get("python_name", [self.name])[0]


class DataMember:
    def __init__(self, name, type_text, attrs, array=None):
        self.name, self.type_text, self.attrs, self.array = name, type_text, attrs, array
        self.type = None
        self.where = ""

    @property
    def array_text(self):
        """How an array member's type is shown: 'unsigned int [192]'."""
        return "%s [%s]" % (self.type_text, self.array)


class Class:
    def __init__(self, name, bases, attrs, template_param=None):
        self.name = name  # qualified C++ name
        self.bases = bases  # [(text, virtual)]
        self.attrs = attrs
        self.template_param = template_param
        self.template_defaults = {}
        self.members = []
        self.opaque = False
        self.base_classes = []  # resolved Class objects
        self.where = ""

    @property
    def short_name(self):
        return self.name.split("<", 1)[0].rstrip().rsplit("::", 1)[-1]

    @property
    def python_name(self):
        return self.attrs.get("python_name", [self.short_name])[0]

    @property
    def cpp_name(self):
        return self.attrs.get("cpp", [self.name])[0]

    def has(self, attr):
        return attr in self.attrs


class Variable:
    def __init__(self, name, type_text, expr, attrs):
        self.name, self.type_text, self.expr, self.attrs = name, type_text, expr, attrs
        self.where = ""


class ConstantGroup:
    def __init__(self, kind, name, prefix="", value=None):
        self.kind, self.name, self.prefix, self.value = kind, name, prefix, value
        self.where = ""


class Instantiation:
    def __init__(self, template, argument, python_name):
        self.template, self.argument, self.python_name = template, argument, python_name
        self.attrs = {}
        self.where = ""


# ---------------------------------------------------------------------------
# Types
# ---------------------------------------------------------------------------

# Plain types: base spelling -> (kind, range). Widths follow the SDK's
# platform contract: int, long and enumerations are 32 bits.
INT_RANGES = {
    "signed char": ("signed", -128, 127),
    "short": ("signed", -32768, 32767),
    "int16_t": ("signed", -32768, 32767),
    "int": ("signed", -2147483648, 2147483647),
    "long": ("signed", -2147483648, 2147483647),
    "int32_t": ("signed", -2147483648, 2147483647),
    "int64_t": ("signed", -(2**63), 2**63 - 1),
    "long long": ("signed", -(2**63), 2**63 - 1),
    "__int64": ("signed", -(2**63), 2**63 - 1),
    "unsigned char": ("unsigned", 0, 255),
    "uint8_t": ("unsigned", 0, 255),
    "unsigned short": ("unsigned", 0, 65535),
    "uint16_t": ("unsigned", 0, 65535),
    "unsigned int": ("unsigned", 0, 4294967295),
    "unsigned long": ("unsigned", 0, 4294967295),
    "uint32_t": ("unsigned", 0, 4294967295),
    "uint64_t": ("unsigned", 0, 2**64 - 1),
    "unsigned long long": ("unsigned", 0, 2**64 - 1),
    "unsigned __int64": ("unsigned", 0, 2**64 - 1),
    "size_t": ("unsigned", 0, 2**64 - 1),
    "intptr_t": ("signed", -(2**63), 2**63 - 1),
}
# Types every declaration may name without declaring them.
FUNDAMENTAL = set(INT_RANGES) | {
    "bool",
    "char",
    "double",
    "float",
    "void",
    "PyObject",
    "std::string",
}

# How a shown spelling compiles where it is not C++ on this platform.
BUILTIN_SPELLINGS = {"__int64": "int64_t", "unsigned __int64": "uint64_t"}


class TypeInfo:
    """A declared type text analysed for conversion.

    kind is one of: void, bool, signed, unsigned, double, float, char, cstring,
    std_string, void_pointer, pyobject, enum, pointer (wrapped class or opaque
    type, through a descriptor), text (a text-form class such as the GenICam
    string).
    """

    def __init__(self, text):
        self.text = text  # as shown in messages
        self.kind = None
        self.lo = self.hi = None
        self.base = None  # base spelling (qualified) without cv/pointers
        self.cls = None  # Class for wrapped classes
        self.levels = 0  # pointer levels
        self.ref = False
        self.const = False
        self.descriptor = None  # Descriptor for pointer kinds
        self.cpp = None  # compilable spelling of the whole type
        self.cpp_base = None  # compilable spelling of the base type

    @property
    def message(self):
        """The text argument messages show: a by-value scalar loses its top-level
        const; a wrapped class passed by value keeps it."""
        if (
            self.levels == 0
            and not self.ref
            and self.kind != "pointer"
            and self.text.endswith(" const")
        ):
            return self.text[: -len(" const")]
        return self.text

    @property
    def doc(self):
        """The text docstrings show: an enumeration named by its tag reads 'enum X'."""
        if (
            self.kind == "enum"
            and getattr(self, "enum_tag", False)
            and not self.text.startswith("enum ")
        ):
            return "enum " + self.text
        return self.text

    def __repr__(self):
        return "TypeInfo(%r, %s)" % (self.text, self.kind)


def split_type(text):
    """'Corvex::X const &' -> ('Corvex::X', const, pointer levels, reference)."""
    t = " ".join(text.replace("*", " * ").replace("&", " & ").split())
    ref = t.endswith(" &") or t == "&"
    if ref:
        t = t[:-2].strip()
    levels = 0
    if t.endswith("* const"):  # a const pointer ('void *const'): the pointer's own const
        t = t[:-6].strip()
    while t.endswith("*"):
        levels += 1
        t = t[:-1].strip()
        if t.endswith(" const"):  # pointer itself const: ignore for conversion
            t = t[:-6].strip()
    const = False
    if t.startswith("const "):
        const, t = True, t[6:]
    if t.endswith(" const"):
        const, t = True, t[:-6]
    for prefix in ("enum ", "class ", "struct "):
        if t.startswith(prefix):
            t = t[len(prefix) :]
    return t.strip(), const, levels, ref


def mangle_name(text):
    """Mangle a C++ type spelling (no pointers) into descriptor form."""
    text = text.strip()
    m = re.match(r"^(.*?)<(.*)>$", text)
    if m:
        args, depth, cur = [], 0, ""
        for ch in m.group(2):
            if ch == "," and depth == 0:
                args.append(cur)
                cur = ""
                continue
            depth += {"<": 1, ">": -1}.get(ch, 0)
            cur += ch
        args.append(cur)
        inner = "_".join(mangle_type(a) for a in args)
        return mangle_name(m.group(1)) + "T_" + inner + "_t"
    const = ""
    words = text.split()
    if "const" in words:
        words.remove("const")
        const = "q_const__"
    for prefix in ("enum", "class", "struct"):
        if words and words[0] == prefix:
            words = words[1:]
    return const + "_".join(words).replace("::", "__")


def mangle_type(text):
    base, const, levels, ref = split_type(text)
    out = "p_" * (levels + (1 if ref else 0))
    return out + ("q_const__" if const else "") + mangle_name(base)


class Descriptor:
    def __init__(self, mangled, readable, cls=None, levels=1):
        self.mangled = mangled
        self.readable = readable  # list of spellings; the last is displayed
        self.cls = cls
        self.levels = levels
        self.casts = []  # [(source Descriptor, converter name or None)]
        self.index = None
        # False for the slots of derived classes made only so that a declared
        # slot can accept them: they accept only their own pointers.
        self.declared = True

    @property
    def symbol(self):
        return "T" + self.mangled


class Module:
    """Everything declared for one extension module."""

    def __init__(self, name):
        self.name = name
        self.options = {}  # from `module { ... }`: see MODULE_OPTIONS
        self.feature_table = None  # FeatureBinding
        self.inputs = []  # files read besides the declaration files (for the build's depfile)
        self.includes = []  # in order; SDK headers by name, local ones by path
        self.local_includes = set()  # hand-written headers next to their declarations
        self.spellings = dict(BUILTIN_SPELLINGS)
        self.typedefs = {}  # qualified alias -> target text
        self.typedef_attrs = {}
        self.enums = set()
        self.classes = {}  # qualified name -> Class
        self.class_order = []
        self.templates = {}
        self.instantiations = []
        self.functions = []
        self.variables = []
        self.constants = []
        self.descriptors = {}  # mangled -> Descriptor
        self.extra_types = []  # type texts that need a descriptor though no wrapper uses them

    # -- declaration ---------------------------------------------------------
    def add_typedef(self, alias, target, attrs):
        self.typedefs[alias] = target
        self.typedef_attrs[alias] = attrs
        if "descriptor" in attrs:
            self.extra_types.append(alias + " *")

    def add_enum(self, name):
        self.enums.add(name)

    def add_class(self, cls):
        if cls.template_param:
            self.templates[cls.name] = cls
            return
        if cls.name in self.classes:
            existing = self.classes[cls.name]
            if cls.opaque:
                return
            if not existing.opaque:
                raise ValueError("class %s declared twice" % cls.name)
            self.class_order.remove(cls.name)
        self.classes[cls.name] = cls
        self.class_order.append(cls.name)

    # -- name lookup ---------------------------------------------------------
    def lookup(self, base, scope=""):
        """Resolve a base spelling to ('class', Class) / ('enum', name) /
        ('typedef', alias) / (None, base)."""
        candidates = []
        parts = scope.split("::") if scope else []
        while parts:
            candidates.append("::".join(parts) + "::" + base)
            parts.pop()
        candidates.append(base)
        for cand in candidates:
            if cand in self.classes:
                return "class", self.classes[cand]
            if "<" in cand:
                squeezed = cand.replace(" ", "")
                for name, cls in self.classes.items():
                    if name.replace(" ", "") == squeezed:
                        return "class", cls
            if cand in self.enums:
                return "enum", cand
            if cand in self.typedefs:
                return "typedef", cand
        return None, base

    def canonical(self, base, scope=""):
        """Follow typedefs to the canonical spelling. Returns (canonical,
        aliases, kind, class, extra pointer levels the typedefs add)."""
        aliases, extra = [], 0
        kind, found = self.lookup(base, scope)
        while kind == "typedef":
            target, _, target_levels, _ = split_type(self.typedefs[found])
            if target_levels:
                extra += target_levels
            else:
                aliases.append(found)
            kind, resolved = self.lookup(target, found.rsplit("::", 1)[0] if "::" in found else "")
            if kind is None:
                return target, aliases, None, None, extra
            found = resolved
        if kind == "class":
            return found.name, aliases, "class", found, extra
        if kind == "enum":
            return found, aliases, "enum", None, extra
        return base, aliases, None, None, extra

    def compiled(self, text):
        """Compilable C++ spelling of a shown type text."""
        out = text
        for shown in sorted(self.spellings, key=len, reverse=True):
            if shown in out:
                out = re.sub(
                    r"(?<![\w:])" + re.escape(shown) + r"(?![\w])", self.spellings[shown], out
                )
        return out

    # -- type analysis ---------------------------------------------------------
    def known_names(self):
        names = set(FUNDAMENTAL) | set(self.classes) | set(self.enums) | set(self.typedefs)
        return names | {n.rsplit("::", 1)[-1] for n in names}

    def analyse(self, text, scope="", owner=None, param=False, where=None):
        """Analyse a declared type text; a type nobody declared is an error at `where`."""
        info = TypeInfo(text)
        base, const, levels, ref = split_type(text)
        info.base, info.const, info.levels, info.ref = base, const, levels, ref
        info.cpp = self.compiled(text)
        info.cpp_base = self.compiled(base)
        if base in ("void",) and levels == 0:
            info.kind = "void"
            return info
        if base == "PyObject" and levels == 1:
            info.kind = "pyobject"
            return info
        if base == "void" and levels == 1:
            info.kind = "void_pointer"
            info.descriptor = self.descriptor_for("void", [], None, 1)  # for results
            return info
        if base == "char" and levels == 1 and not ref:
            info.kind = "cstring"
            return info
        if base == "std::string" and levels == 0:
            info.kind = "std_string"
            return info
        if levels == 0 and (not ref or const):  # a non-const reference is an opaque slot
            if base == "bool":
                info.kind = "bool"
                return info
            if base in INT_RANGES:
                info.kind, info.lo, info.hi = INT_RANGES[base]
                return info
            if base in ("double", "float", "char"):
                info.kind = base
                return info
        canonical, aliases, kind, cls, extra = self.canonical(base, scope)
        if kind is None and canonical not in FUNDAMENTAL:
            raise DeclError(
                "%s: unknown type %r in %r: declare it (class, enum or typedef) first%s"
                % (
                    where or "<declarations>",
                    canonical,
                    text,
                    did_you_mean(canonical, self.known_names()),
                )
            )
        levels += extra
        info.levels = levels
        if kind == "enum" and levels == 0:
            info.kind, info.lo, info.hi = "enum", -2147483648, 2147483647
            info.enum_tag = not aliases
            return info
        info.cls = cls
        # Text-form classes: `T const &` parameters take text, results become str.
        text_form = ref and const if param else (not ref or const)
        if (
            cls is not None
            and cls.has("text_form")
            and levels == 0
            and owner is not cls
            and text_form
        ):
            info.kind = "text"
            return info
        info.kind = "pointer"
        if ref and levels:
            if const:  # a const reference to a pointer is passed like the pointer
                info.ref = False
                pointer_levels = levels
            else:  # a reference to a pointer slot travels as pointer to pointer
                pointer_levels = levels + 1
        else:
            pointer_levels = max(levels, 1)
        info.descriptor = self.descriptor_for(
            canonical, aliases, cls, pointer_levels, kind == "enum"
        )
        return info

    def slot_descriptor(self, cls):
        """The descriptor of `cls **` where no declaration spells that type:
        without readable names, so it displays its mangled name."""
        mangled = "_p_p_" + mangle_name(cls.name)
        d = self.descriptors.get(mangled)
        if d is None:
            d = Descriptor(mangled, [], None, 2)
            d.pointee = cls
            d.declared = False
            self.descriptors[mangled] = d
        return d

    def descriptor_for(self, canonical, aliases, cls, levels, is_enum=False):
        mangled = "_" + "p_" * levels + mangle_name(canonical)
        stars = " " + "*" * levels
        if is_enum:
            readable = ["enum " + canonical + stars] + [a + stars for a in aliases]
        elif aliases:
            readable = [a + stars for a in aliases] + [canonical + stars]
        else:
            readable = [canonical + stars]
        if (
            cls is not None
            and "readable_shown" in cls.attrs
            and "shown" in cls.attrs
            and levels == 1
        ):
            readable = [cls.attrs["shown"][0] + " *"]
        if cls is not None and "readable" in cls.attrs and levels == 1:
            readable = [r + " *" for r in cls.attrs["readable"]]
        if cls is not None and cls.has("no_readable") and levels == 1:
            readable = []
        d = self.descriptors.get(mangled)
        if d is None:
            d = Descriptor(mangled, readable, cls if levels == 1 else None, levels)
            d.pointee = cls
            self.descriptors[mangled] = d
        else:
            for r in readable:
                if r not in d.readable:
                    d.readable.insert(0, r)
        return d
