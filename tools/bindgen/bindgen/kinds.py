"""One converter per type kind: everything the generator knows about a kind
of declared type (how an argument is converted and checked in overload
dispatch, how a result or data member goes back to Python, what a Python
override must return, where it ranks among overloads, which Python type the
stubs show) lives in one class. A new kind is one new class in KINDS.

`em` is the C++ emitter (descriptors, compiled spellings); `t` the TypeInfo.
"""

RT = "pycorv::rt"


def int_literal(value, signed):
    if signed:
        if value == -(2**63):
            return "(-9223372036854775807LL - 1)"
        return "%dLL" % value
    return "%dULL" % value


def strip_type(text):
    """Compiled spelling without references and without const qualifiers."""
    text = text.replace("&", " ")
    words = [w for w in text.replace("*", " * ").split() if w != "const"]
    return " ".join(words).replace(" *", "*")


def mismatch(text):
    return "  if (%s::failed(status)) %s::output_mismatch(status, %s);" % (RT, RT, text)


class Kind:
    """Defaults shared by the kinds; each kind overrides what differs."""

    name = None
    precedence = 100  # overload order: lower is tried first
    python_type = "Any"  # in the stubs

    def shown_result(self, t):
        """The result type docstrings show: the value's type, without const or reference."""
        return " ".join(w for w in t.text.replace("&", "").split() if w != "const")

    def convert(self, em, t, i, var, text, arg):
        """(C++ statement filling `var` from argument i, expression the call uses)."""
        raise ValueError("no conversion for %s" % t)

    def check(self, em, t, v):
        """The overload check of argument `v` where the dispatcher keeps no
        converted value (a kind without a slot, or a form it does not call)."""
        raise ValueError("no overload check for %s" % t)

    # Kinds whose overload check is the conversion itself convert into a slot
    # of the dispatcher (`slot` names the ConvertedArg field); the form then
    # takes the value from there instead of converting again. A kind whose
    # converted value needs storage names its C++ type in `storage`: the
    # dispatcher keeps one per argument position and passes it to convert_into.
    slot = None
    storage = None

    def convert_into(self, em, t, v, slot):
        """Condition converting `v` into `slot`, true when it fits."""
        raise ValueError("no slot conversion for %s" % t)

    def from_slot(self, em, form, arg, i, var, slot):
        """(statement taking the value from `slot`, expression the call uses)."""
        return "%s %s = %s;" % (self.local_type(em, arg.type), var, slot), var

    def to_python(self, em, t, var):
        """Expression making the Python object of a value `var`."""
        raise ValueError("no result conversion for %s" % t)

    def local_type(self, em, t):
        """The C++ type that holds a value of this kind while it is returned."""
        return strip_type(t.cpp_base)

    def result(self, em, form, t, expr):
        """(lines calling `expr`, Python result expression) of a wrapper."""
        lines = [
            "  %s r{};" % self.local_type(em, t),
            em.invoke(form, "r = %s;" % expr),
        ]
        return lines, self.to_python(em, t, "r")

    def getter(self, em, form, t, access):
        """Lines of a data member's getter (`access` names the member)."""
        return [
            "  %s r{};" % self.local_type(em, t),
            em.invoke(form, "r = %s;" % access),
            "  return %s;" % self.to_python(em, t, "r"),
        ]

    def setter(self, em, form, t, access):
        """The statement of a data member's setter; v1 holds the converted value."""
        return "if (v0) %s = v1;" % access

    # Whether a data member's setter assigns with the interpreter lock held.
    member_needs_gil = False

    def director_argument(self, em, t, name):
        """Expression handing argument `name` of a native call to a Python override."""
        return self.to_python(em, t, name)

    def director_result(self, em, t):
        """Lines converting a Python override's `result` back (or failing)."""
        raise ValueError("no director result conversion for %s" % t)


class Void(Kind):
    name = "void"
    python_type = "None"

    def result(self, em, form, t, expr):
        return [em.invoke(form, "%s;" % expr)], "%s::none()" % RT


class Bool(Kind):
    name = "bool"
    precedence = 15
    python_type = "bool"

    def convert(self, em, t, i, var, text, arg):
        return "bool %s; if (!a.boolean(%d, &%s, %s)) return nullptr;" % (var, i, var, text), var

    def check(self, em, t, v):
        return "%s::can_bool(%s)" % (RT, v)

    def to_python(self, em, t, var):
        return "%s::from_bool(%s)" % (RT, var)

    def director_result(self, em, t):
        return [
            "  bool converted = false;",
            "  int status = %s::to_bool(result, &converted);" % RT,
            mismatch(em.c_string(t.text)),
            "  return converted;",
        ]


class Signed(Kind):
    name = "signed"
    precedence = 50
    python_type = "int"

    def convert(self, em, t, i, var, text, arg):
        return (
            "%s %s; if (!a.signed_int(%d, &%s, %s, %s, %s)) return nullptr;"
            % (
                strip_type(t.cpp_base),
                var,
                i,
                var,
                int_literal(t.lo, True),
                int_literal(t.hi, True),
                text,
            )
        ), var

    def check(self, em, t, v):
        return "%s::can_signed(%s, %s, %s)" % (
            RT,
            v,
            int_literal(t.lo, True),
            int_literal(t.hi, True),
        )

    slot = "i"

    def convert_into(self, em, t, v, slot):
        return "!%s::failed(%s::to_signed(%s, %s, %s, &%s))" % (
            RT,
            RT,
            v,
            int_literal(t.lo, True),
            int_literal(t.hi, True),
            slot,
        )

    def from_slot(self, em, form, arg, i, var, slot):
        ctype = strip_type(arg.type.cpp_base)
        return "%s %s = static_cast<%s>(%s);" % (ctype, var, ctype, slot), var

    def to_python(self, em, t, var):
        return "%s::from_signed(static_cast<long long>(%s))" % (RT, var)

    def director_result(self, em, t):
        return [
            "  long long converted = 0; int status = %s::to_signed(result, %s, %s, &converted);"
            % (RT, int_literal(t.lo, True), int_literal(t.hi, True)),
            mismatch(em.c_string(t.text)),
            "  return static_cast<%s>(converted);" % strip_type(t.cpp_base),
        ]


class Enum(Signed):
    """Enumerations cross as 32-bit signed values."""

    name = "enum"
    precedence = 45

    def to_python(self, em, t, var):
        # Whatever the compiler picked as underlying type (unsigned when no
        # member is negative).
        return "%s::from_signed(static_cast<int>(%s))" % (RT, var)


class Unsigned(Kind):
    name = "unsigned"
    precedence = 50
    python_type = "int"

    def convert(self, em, t, i, var, text, arg):
        return (
            "%s %s; if (!a.unsigned_int(%d, &%s, %s, %s)) return nullptr;"
            % (strip_type(t.cpp_base), var, i, var, int_literal(t.hi, False), text)
        ), var

    def check(self, em, t, v):
        return "%s::can_unsigned(%s, %s)" % (RT, v, int_literal(t.hi, False))

    slot = "u"

    def convert_into(self, em, t, v, slot):
        return "!%s::failed(%s::to_unsigned(%s, %s, &%s))" % (
            RT,
            RT,
            v,
            int_literal(t.hi, False),
            slot,
        )

    def from_slot(self, em, form, arg, i, var, slot):
        ctype = strip_type(arg.type.cpp_base)
        return "%s %s = static_cast<%s>(%s);" % (ctype, var, ctype, slot), var

    def to_python(self, em, t, var):
        return "%s::from_unsigned(static_cast<unsigned long long>(%s))" % (RT, var)

    def director_result(self, em, t):
        return [
            "  unsigned long long converted = 0; int status = %s::to_unsigned(result, %s, &converted);"
            % (RT, int_literal(t.hi, False)),
            mismatch(em.c_string(t.text)),
            "  return static_cast<%s>(converted);" % strip_type(t.cpp_base),
        ]


class Real(Kind):
    """double and float."""

    python_type = "float"

    def __init__(self, name, precedence):
        self.name, self.precedence = name, precedence

    def convert(self, em, t, i, var, text, arg):
        return "%s %s; if (!a.real(%d, &%s, %s)) return nullptr;" % (
            self.name,
            var,
            i,
            var,
            text,
        ), var

    def check(self, em, t, v):
        return "%s::can_%s(%s)" % (RT, self.name, v)

    @property
    def slot(self):
        return self.name[0]  # d, f

    def convert_into(self, em, t, v, slot):
        return "!%s::failed(%s::to_%s(%s, &%s))" % (RT, RT, self.name, v, slot)

    def from_slot(self, em, form, arg, i, var, slot):
        return "%s %s = %s;" % (self.name, var, slot), var

    def to_python(self, em, t, var):
        return "%s::from_double(%s)" % (RT, var)

    def director_result(self, em, t):
        return [
            "  %s converted = 0; int status = %s::to_%s(result, &converted);"
            % (self.name, RT, self.name),
            mismatch(em.c_string(t.text)),
            "  return converted;",
        ]


class Char(Kind):
    name = "char"
    precedence = 130
    python_type = "str"

    def convert(self, em, t, i, var, text, arg):
        return "char %s; if (!a.character(%d, &%s, %s)) return nullptr;" % (
            var,
            i,
            var,
            text,
        ), var

    def check(self, em, t, v):
        return "%s::can_char(%s)" % (RT, v)

    slot = "c"

    def convert_into(self, em, t, v, slot):
        return "!%s::failed(%s::to_char(%s, &%s))" % (RT, RT, v, slot)

    def from_slot(self, em, form, arg, i, var, slot):
        return "char %s = %s;" % (var, slot), var

    def to_python(self, em, t, var):
        return "%s::from_char(%s)" % (RT, var)


class CString(Kind):
    name = "cstring"
    precedence = 140
    python_type = "str"

    def convert(self, em, t, i, var, text, arg):
        use = var if t.const else "const_cast<char*>(%s)" % var
        return "const char* %s; if (!a.cstring(%d, &%s, %s)) return nullptr;" % (
            var,
            i,
            var,
            text,
        ), use

    def check(self, em, t, v):
        return "%s::can_text(%s)" % (RT, v)

    def to_python(self, em, t, var):
        return "%s::from_cstring(%s)" % (RT, var)

    def local_type(self, em, t):
        return "const char*"

    def shown_result(self, t):
        return "char const *"


class StdString(Kind):
    name = "std_string"
    precedence = 140
    python_type = "str"

    def convert(self, em, t, i, var, text, arg):
        return (
            "const std::string* %s; if (!a.std_string(%d, &%s, %s, %s)) return nullptr;"
            % (var, i, var, text, "true" if t.ref else "false")
        ), "*" + var

    def check(self, em, t, v):
        return "%s::can_std_string(%s)" % (RT, v)

    # A str converts into a string the dispatcher keeps (`storage`) for the
    # form it calls; the slot points at it, or at a wrapped std::string.
    slot = "text"
    storage = "std::string"

    def convert_into(self, em, t, v, slot, storage=None):
        return "!%s::failed(%s::to_std_string(%s, &%s, &%s))" % (RT, RT, v, storage, slot)

    def from_slot(self, em, form, arg, i, var, slot):
        return "const std::string* %s = %s;" % (var, slot), "*" + var

    def to_python(self, em, t, var):
        return "%s::from_string(%s.data(), %s.size())" % (RT, var, var)

    def local_type(self, em, t):
        return "std::string"

    def getter(self, em, form, t, access):
        # The member is handed out by address, as a std::string object.
        d = em.m.analyse("std::string *").descriptor
        return [
            "  std::string* r = nullptr;",
            em.invoke(form, "r = &%s;" % access),
            "  return %s::wrap_pointer(r, %s, 0);" % (RT, em.desc(d)),
        ]

    def setter(self, em, form, t, access):
        return "if (v0) %s = *v1;" % access


class VoidPointer(Kind):
    name = "void_pointer"
    precedence = 10

    def convert(self, em, t, i, var, text, arg):
        if arg.param is not None and "raw" in arg.param.attrs:  # a body converts it itself
            return "PyObject* %s = a[%d];" % (var, i), var
        return "void* %s; if (!a.void_pointer(%d, &%s, %s)) return nullptr;" % (
            var,
            i,
            var,
            text,
        ), var

    def check(self, em, t, v):
        return "%s::can_void_pointer(%s)" % (RT, v)

    def to_python(self, em, t, var):
        return "%s::wrap_pointer(const_cast<void*>(static_cast<const void*>(%s)), %s, 0)" % (
            RT,
            var,
            em.desc(t.descriptor),
        )

    def local_type(self, em, t):
        return "void*"


class PyObjectKind(Kind):
    """A Python object passed through as it is."""

    name = "pyobject"
    precedence = 200

    def convert(self, em, t, i, var, text, arg):
        return "PyObject* %s = a[%d];" % (var, i), var

    def check(self, em, t, v):
        return "true"

    def result(self, em, form, t, expr):
        return ["  PyObject* r = nullptr;", em.invoke(form, "r = %s;" % expr)], "r"

    # A data member holds a reference of its own (or null, read as None). Its
    # reference counts change only under the interpreter lock, so the member
    # is read and replaced with the lock held.
    member_needs_gil = True

    def getter(self, em, form, t, access):
        return [
            "  PyObject* r = %s ? %s : Py_None;" % (access, access),
            "  Py_INCREF(r);",
            "  return r;",
        ]

    def setter(self, em, form, t, access):
        # The old object goes last: its release may run Python code.
        return "if (v0) { Py_XINCREF(v1); Py_XSETREF(%s, v1); }" % access


class Text(Kind):
    """A text-form class (the GenICam string): str in, str out."""

    name = "text"
    precedence = 140
    python_type = "str"

    def convert(self, em, t, i, var, text, arg):
        return (
            "std::string s%d; if (!a.text(%d, &s%d)) return nullptr; %s %s(s%d.c_str());"
            % (i, i, i, strip_type(t.cpp_base), var, i)
        ), var

    def check(self, em, t, v):
        return "%s::can_text(%s)" % (RT, v)

    def to_python(self, em, t, var):
        return "%s::from_text_strict(%s.c_str())" % (RT, var)

    def result(self, em, form, t, expr):
        if not t.ref:
            return super().result(em, form, t, expr)
        lines = [
            "  const %s* r = nullptr;" % strip_type(t.cpp_base),
            em.invoke(form, "r = &(%s);" % expr),
        ]
        return lines, self.to_python(em, t, "(*r)")

    def director_argument(self, em, t, name):
        # A Python override sees the object itself, as the class's own members do.
        as_object = em.m.analyse(t.text, owner=t.cls)
        return KINDS[as_object.kind].director_argument(em, as_object, name)

    def director_result(self, em, t):
        as_object = em.m.analyse(t.text, owner=t.cls)
        return KINDS[as_object.kind].director_result(em, as_object)


class Pointer(Kind):
    """A wrapped class or opaque type, through its descriptor."""

    name = "pointer"
    precedence = 0

    def convert(self, em, t, i, var, text, arg):
        ptype = strip_type(em.compiled(t.text))
        if not t.levels:
            ptype += "*"
        d = em.desc(t.descriptor)
        if arg.param is not None and "not_null" in arg.param.attrs:
            return "%s %s; if (!a.self(%d, %s, &%s, %s)) return nullptr;" % (
                ptype,
                var,
                i,
                d,
                var,
                text,
            ), var
        if t.levels and not t.ref:
            return "%s %s; if (!a.pointer(%d, %s, &%s, %s)) return nullptr;" % (
                ptype,
                var,
                i,
                d,
                var,
                text,
            ), var
        return "%s %s; if (!a.reference(%d, %s, &%s, %s)) return nullptr;" % (
            ptype,
            var,
            i,
            d,
            var,
            text,
        ), "*" + var

    def check(self, em, t, v):
        return "%s::can_pointer(%s, %s)" % (RT, v, em.desc(t.descriptor))

    slot = "p"

    def convert_into(self, em, t, v, slot):
        return "!%s::failed(%s::unwrap_pointer(%s, &%s, %s, 0))" % (
            RT,
            RT,
            v,
            slot,
            em.desc(t.descriptor),
        )

    def from_slot(self, em, form, arg, i, var, slot):
        """As Args does: `self` and not_null parameters refuse None with the
        argument message, references with the null reference message."""
        t = arg.type
        text = em.c_string(t.message)
        flat = em.c_string(form.flat)
        if arg.role == "self":
            ptype = (
                em.class_cpp(t.cls) + "*" if t.cls is not None else strip_type(em.compiled(t.text))
            )
        else:
            ptype = strip_type(em.compiled(t.text)) + ("" if t.levels else "*")
        take = "%s %s = static_cast<%s>(%s);" % (ptype, var, ptype, slot)
        refuse = "if (!%s) { %s::argument_error(%s::TYPE_ERROR, %s, %d, %s); return nullptr; }"
        if arg.role == "self" or (arg.param is not None and "not_null" in arg.param.attrs):
            return take + " " + refuse % (var, RT, RT, flat, i + 1, text), var
        if t.levels and not t.ref:
            return take, var
        return take + " if (!%s) { %s::null_reference_error(%s, %d, %s); return nullptr; }" % (
            var,
            RT,
            flat,
            i + 1,
            text,
        ), "*" + var

    def shown_result(self, t):
        return t.text

    def result(self, em, form, t, expr):
        ptype = strip_type(em.compiled(t.text))
        d = em.desc(t.descriptor)
        if t.levels == 0 and not t.ref:  # by value: Python owns a copy
            cls_type = strip_type(em.compiled(t.base))
            lines = [
                "  std::unique_ptr<%s> r;" % cls_type,
                em.invoke(form, "r.reset(new %s(%s));" % (cls_type, expr)),
            ]
            return lines, "%s::wrap_pointer(r.release(), %s, %s::WRAP_OWN)" % (RT, d, RT)
        if t.ref:
            ptype = strip_type(em.compiled(t.text)) + "*"
            body = "r = const_cast<%s>(&(%s));" % (ptype, expr)
        else:
            body = "r = const_cast<%s>(%s);" % (ptype, expr)
        lines = ["  %s r = nullptr;" % ptype, em.invoke(form, body)]
        own = "%s::WRAP_OWN" % RT if "new_object" in form.member.attrs else "0"
        return lines, "%s::wrap_pointer(r, %s, %s)" % (RT, d, own)

    def getter(self, em, form, t, access):
        result = "%s::wrap_pointer(r, %s, 0)" % (RT, em.desc(t.descriptor))
        if t.levels and not t.ref:
            ptype = strip_type(em.compiled(t.text))
            body = "r = %s;" % access
        else:  # a member object or reference: its address, not owned
            ptype = strip_type(em.compiled(t.base)) + "*"
            body = "r = const_cast<%s>(&%s);" % (ptype, access)
            # it lives in (or is kept by) self: the result keeps self alive
            result = "%s::tie_to_owner(%s, a[0])" % (RT, result)
        return [
            "  %s r = nullptr;" % ptype,
            em.invoke(form, body),
            "  return %s;" % result,
        ]

    def setter(self, em, form, t, access):
        if t.ref:
            # A reference member cannot be rebound; through a smart pointer the
            # arrow still runs (and fails on an empty pointer).
            return (
                "(void)v1; if (v0) (void)(*v0).operator->();"
                if form.forward
                else "(void)v0; (void)v1;"
            )
        if not t.levels:
            return "if (v0) %s = *v1;" % access
        return "if (v0) %s = v1;" % access

    def director_argument(self, em, t, name):
        d = em.desc(t.descriptor)
        base = strip_type(em.compiled(t.base))
        if t.levels == 0 and not t.ref:
            return "%s::wrap_pointer(new %s(%s), %s, %s::WRAP_OWN)" % (RT, base, name, d, RT)
        if t.ref:
            return "%s::wrap_pointer(const_cast<%s*>(&%s), %s, 0)" % (RT, base, name, d)
        return "%s::wrap_pointer(const_cast<%s>(%s), %s, 0)" % (
            RT,
            strip_type(em.compiled(t.text)),
            name,
            d,
        )

    def director_result(self, em, t):
        base = strip_type(em.compiled(t.base))
        by_object = t.levels == 0 or t.ref
        return [
            "  void* pointer = nullptr;",
            "  int status = %s::unwrap_pointer(result, &pointer, %s, 0);"
            % (RT, em.desc(t.descriptor)),
            "  if (%s::failed(status) || (!pointer && %s)) %s::output_mismatch(%s::TYPE_ERROR, %s);"
            % (RT, "true" if by_object else "false", RT, RT, em.c_string(t.text)),
            "  return %s;"
            % (
                "*static_cast<%s*>(pointer)" % base
                if by_object
                else "static_cast<%s>(pointer)" % strip_type(em.compiled(t.text))
            ),
        ]


KINDS = {
    kind.name: kind
    for kind in (
        Void(),
        Bool(),
        Signed(),
        Enum(),
        Unsigned(),
        Real("double", 90),
        Real("float", 80),
        Char(),
        CString(),
        StdString(),
        VoidPointer(),
        PyObjectKind(),
        Text(),
        Pointer(),
    )
}


def kind_of(t):
    return KINDS[t.kind]
