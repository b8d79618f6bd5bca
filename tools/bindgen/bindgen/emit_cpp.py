"""C++ emission: wrapper translation units, the method table with docstrings,
the type table with its cast lists, the constant table and module start-up."""

import os
import re

from .build import descendants
from .kinds import KINDS, kind_of, strip_type

RT = "pycorv::rt"


def c_string(text):
    out = []
    for ch in text.encode("utf-8"):
        c = chr(ch)
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif 32 <= ch < 127:
            out.append(c)
        else:
            out.append("\\%03o" % ch)
    return '"' + "".join(out) + '"'


class CppEmitter:
    def __init__(self, builder, module_name, options):
        self.b = builder
        self.m = builder.module
        self.module_name = module_name
        self.options = options
        self.descriptors = sorted(self.m.descriptors.values(), key=lambda d: d.mangled.encode())
        for i, d in enumerate(self.descriptors):
            d.index = i

    # -- helpers ------------------------------------------------------------------
    c_string = staticmethod(c_string)

    def desc(self, d):
        return "module_types[%d] /* %s */" % (d.index, d.mangled)

    def compiled(self, text):
        return self.m.compiled(text)

    def class_cpp(self, cls):
        return self.compiled(cls.cpp_name)

    # -- argument conversion ------------------------------------------------------
    def convert_arg(self, form, arg, i):
        t = arg.type
        var = "v%d" % i
        text = c_string(t.message)
        if arg.role == "pyself":
            return "PyObject* %s = a[%d];" % (var, i), var
        if arg.role == "self":
            ptype = (
                self.class_cpp(t.cls) + "*"
                if t.cls is not None
                else strip_type(self.compiled(t.text))
            )
            if form.kind == "dtor":
                return (
                    "%s %s; if (!a.pointer(%d, %s, &%s, %s, %s::UNWRAP_DISOWN)) return nullptr;"
                    % (ptype, var, i, self.desc(t.descriptor), var, text, RT)
                ), var
            if form.kind == "set":
                return (
                    "%s %s; if (!a.pointer(%d, %s, &%s, %s)) return nullptr;"
                    % (ptype, var, i, self.desc(t.descriptor), var, text)
                ), var
            return (
                "%s %s; if (!a.self(%d, %s, &%s, %s)) return nullptr;"
                % (ptype, var, i, self.desc(t.descriptor), var, text)
            ), var
        if arg.param is not None and "raw" in arg.param.attrs:  # converted by the body or call
            return "PyObject* %s = a[%d];" % (var, i), var
        if arg.param is not None and "argv" in arg.param.attrs:
            # One list fills the count and the vector after it (see store_use).
            return (
                "size_t %s_count = 0; char** %s_vector = nullptr; "
                "if (!a.argument_vector(%d, &%s_count, &%s_vector, %s)) return nullptr;"
                % (var, var, i, var, var, c_string(arg.param.attrs["argv"][0]))
            ), "static_cast<%s>(%s_count)" % (strip_type(self.compiled(t.text)), var)
        return kind_of(t).convert(self, t, i, var, text, arg)

    @staticmethod
    def store_use(arg, i, use, call_args):
        """Records how the native call receives converted argument i."""
        if arg.cpp_index < 0:
            return
        call_args[arg.cpp_index] = use
        if arg.param is not None and "argv" in arg.param.attrs:
            call_args[arg.cpp_index + 1] = "v%d_vector" % i

    def local_param(self, p, index):
        """Parameters the wrapper fills itself: output values and list results."""
        t = p.type
        var = "o%d" % index
        base = strip_type(t.cpp_base)
        decl = "%s %s{};" % (base, var)
        use = ("&" + var) if t.levels else var
        return decl, use, var

    # -- result conversion --------------------------------------------------------
    def result_code(self, t, var):
        return kind_of(t).to_python(self, t, var)

    def call_expression(self, form, call_args):
        fn = form.member
        if form.call:
            expr = form.call
            selfexpr = "((*v0).operator->())" if form.forward else "v0"
            expr = expr.replace("$self", selfexpr)
            for idx in range(len(fn.params), 0, -1):
                expr = expr.replace("$%d" % idx, call_args.get(idx - 1, "/*omitted*/"))
            return expr
        args = ", ".join(call_args[j] for j in range(len(form.cpp_params)))
        if form.kind == "ctor":
            return "new %s(%s)" % (self.class_cpp(form.owner), args)
        if form.kind == "static":
            return "%s::%s(%s)" % (self.class_cpp(form.owner), fn.name, args)
        if form.kind == "free":
            ns = fn.namespace + "::" if fn.namespace else ""
            return "%s%s(%s)" % (ns, fn.name, args)
        obj = "(*v0)->" if form.forward else "v0->"
        return "%s%s(%s)" % (obj, fn.name, args)

    def invoke(self, form, body):
        mode = []
        if form.keep_gil:
            mode.append("pycorv::wrap::KeepGil")
        if form.index_error:
            mode.append("pycorv::wrap::IndexErrors")
        mode = " | ".join(mode) or "pycorv::wrap::ReleaseGil"
        return "  if (!pycorv::wrap::invoke<%s>([&] { %s })) return nullptr;" % (mode, body)

    def form_function(self, form, fname, dispatched=False):
        if form.raw_body:
            # A hand-written body gets the argument tuple and what it needs to
            # convert `self`; bodies of members are templates over the self type.
            self_arg = next((a for a in form.args if a.role == "self"), None)
            if self_arg is None:
                return (
                    "PyObject* %s(PyObject*, PyObject* args) { return %s(args, pycorv::rt::BodyContext{%s, nullptr, nullptr}); }\n"
                    % (fname, form.raw_body, c_string(form.flat))
                )
            return (
                "PyObject* %s(PyObject*, PyObject* args) { return %s<%s>(args, pycorv::rt::BodyContext{%s, %s, %s}); }\n"
                % (
                    fname,
                    form.raw_body,
                    self.class_cpp(self_arg.type.cls),
                    c_string(form.flat),
                    self.desc(self_arg.type.descriptor),
                    c_string(self_arg.type.message),
                )
            )
        lines = [
            "PyObject* %s(%s) {"
            % (fname, DISPATCHED if dispatched else "PyObject*, PyObject* args"),
            "  %s::Args a(%s, args, %d);" % (RT, c_string(form.flat), form.count),
            "  if (!a) return nullptr;",
        ]
        call_args = {}
        self.convert_args(form, 0, lines, call_args, dispatched)
        if form.kind in ("get", "set"):
            lines += self.data_member_body(form)
        else:
            lines += self.call_block(form, call_args)
        lines.append("}")
        return "\n".join(lines) + "\n"

    def reused(self, form, arg):
        """The ConvertedArg field holding this argument when the dispatcher's
        overload check already converted it, else None."""
        if arg.role not in ("self", "param") or form.kind in ("dtor", "get", "set"):
            return None
        if arg.param is not None and ({"check", "raw", "argv"} & set(arg.param.attrs)):
            return None
        return kind_of(arg.type).slot

    def take_arg(self, form, arg, i, dispatched):
        """(statement, use) of argument i: from the dispatcher's slot when it
        converted it already, else converted here."""
        slot = self.reused(form, arg) if dispatched else None
        if slot is None:
            return self.convert_arg(form, arg, i)
        return kind_of(arg.type).from_slot(self, form, arg, i, "v%d" % i, "s[%d].%s" % (i, slot))

    def convert_args(self, form, start, lines, call_args, dispatched=False):
        """Conversions of the form's arguments from `start` on."""
        for i, arg in enumerate(form.args[start:], start):
            if form.kind == "set" and arg.role == "value":
                lines.append("  " + self.setter_value(form, arg, i))
                continue
            code, use = self.take_arg(form, arg, i, dispatched)
            lines.append("  " + code)
            self.store_use(arg, i, use, call_args)

    def defaults_function(self, forms, fname):
        """One function for the forms one declaration gives with trailing
        defaults left out: the arguments given are converted in order (as each
        form would), then the native call of the form taking that many runs."""
        forms = sorted(forms, key=lambda f: f.count)
        lines = [
            "PyObject* %s(%s) {" % (fname, DISPATCHED),
            "  const int n = static_cast<int>(PyTuple_GET_SIZE(args));",
            "  %s::Args a(%s, args, n);" % (RT, c_string(forms[-1].flat)),
            "  if (!a) return nullptr;",
        ]
        call_args, converted = {}, 0
        for form in forms:
            self.convert_args_between(form, converted, lines, call_args)
            converted = form.count
            if form is forms[-1]:
                lines += self.call_block(form, dict(call_args))
            else:
                lines.append("  if (n == %d) {" % form.count)
                lines += ["  " + line for line in self.call_block(form, dict(call_args))]
                lines.append("  }")
        lines.append("}")
        return "\n".join(lines) + "\n"

    def convert_args_between(self, form, start, lines, call_args):
        for i, arg in enumerate(form.args[start:], start):
            code, use = self.take_arg(form, arg, i, True)
            lines.append("  " + code)
            self.store_use(arg, i, use, call_args)

    def body_call(self, form, call_args):
        """A hand-written body gets a context (the flat name, `self`'s descriptor
        and message text) and the converted arguments, `self` first."""
        self_arg = next((a for a in form.args if a.role == "self"), None)
        context = "pycorv::rt::BodyContext{%s, %s, %s}" % (
            c_string(form.flat),
            self.desc(self_arg.type.descriptor) if self_arg else "nullptr",
            c_string(self_arg.type.message) if self_arg else "nullptr",
        )
        args = [context] + (["v0"] if self_arg else [])
        args += [call_args[j] for j in range(len(form.cpp_params))]
        return ["  return %s(%s);" % (form.body, ", ".join(args))]

    def call_block(self, form, call_args):
        """The native call of a form and its result, from converted arguments."""
        if form.body:
            return self.body_call(form, call_args)
        lines = []
        outputs = []
        for index, p in enumerate(form.cpp_params):
            if not p.from_python and not p.argv_vector:
                decl, use, var = self.local_param(p, index)
                lines.append("  " + decl)
                call_args[index] = use
                outputs.append((p, var))
        expr = self.call_expression(form, call_args)
        if is_overridable(form):
            lines += self.upcall_prelude(form)
            expr = self.upcall_expression(form, call_args, expr)
        t = form.result
        if form.kind == "ctor" and form.owner.has("director"):
            cls = form.owner
            args = ", ".join(call_args[j] for j in range(len(form.cpp_params)))
            lines.append("  %s* r = nullptr;" % self.class_cpp(cls))
            lines.append("  if (v0 != Py_None) {")
            lines.append(
                "  "
                + self.invoke(
                    form,
                    "r = new SwigDirector_%s(%s);"
                    % (cls.python_name, ", ".join(["v0"] + ([args] if args else []))),
                )
            )
            lines.append("  } else {")
            if is_abstract(cls):
                lines.append(
                    '    PyErr_SetString(PyExc_RuntimeError, "accessing abstract class or protected constructor");'
                )
                lines.append("    return nullptr;")
            else:
                lines.append("  " + self.invoke(form, "r = %s;" % expr))
            lines.append("  }")
            d = self.m.descriptor_for(cls.name, [], cls, 1)
            result = "%s::wrap_pointer(r, %s, %s::WRAP_OWN | %s::WRAP_NO_PROXY)" % (
                RT,
                self.desc(d),
                RT,
                RT,
            )
        elif form.kind == "ctor":
            ptype = self.class_cpp(form.owner) + "*"
            lines.append("  %s r = nullptr;" % ptype)
            lines.append(self.invoke(form, "r = %s;" % expr))
            d = self.m.descriptor_for(form.owner.name, [], form.owner, 1)
            result = "%s::wrap_pointer(r, %s, %s::WRAP_OWN | %s::WRAP_NO_PROXY)" % (
                RT,
                self.desc(d),
                RT,
                RT,
            )
        elif form.kind == "dtor":
            if form.owner.has("director"):
                # Under the interpreter lock: calls arriving from SDK threads while
                # the native object goes away must not touch the dying Python object.
                lines.append(
                    "  if (auto* director = dynamic_cast<pycorv::rt::Director*>(v0)) director->swig_release();"
                )
            lines.append(self.invoke(form, "delete v0;"))
            result = "%s::none()" % RT
        else:
            kind = KINDS["void"] if t is None else kind_of(t)
            result_lines, result = kind.result(self, form, t, expr)
            lines += result_lines
            if "pointee" in form.member.attrs:  # what self points to: kept alive by a copy of self
                result = (
                    "%s::tie_to_pointee(%s, a[0], [](void* p) -> std::shared_ptr<void> "
                    "{ return std::make_shared<%s>(*static_cast<%s*>(p)); }, v0)"
                    % (RT, result, *[self.class_cpp(form.owner)] * 2)
                )
        if outputs:
            lines.append("  PyObject* result = %s;" % result)
            for p, var in outputs:
                lines.append(
                    "  result = %s::append_output(result, %s);" % (RT, self.output_value(p, var))
                )
            lines.append("  return result;")
        else:
            lines.append("  return %s;" % result)
        return lines

    # -- directors ------------------------------------------------------------------
    def upcall_prelude(self, form):
        fn = form.member
        lines = [
            "  auto* director = dynamic_cast<pycorv::rt::Director*>(v0);",
            "  const bool upcall = director && director->swig_get_self() == a[0];",
            "  (void)upcall;",
        ]
        if "protected" in fn.attrs:
            lines.append('  if (!director || !director->swig_get_inner("%s")) {' % fn.name)
            lines.append(
                '    PyErr_SetString(PyExc_RuntimeError, "accessing protected member %s");'
                % fn.name
            )
            lines.append("    return nullptr;")
            lines.append("  }")
        return lines

    def upcall_expression(self, form, call_args, expr):
        fn = form.member
        cls = form.owner
        if "protected" in fn.attrs:
            # Not callable from outside the class: reach it through the
            # director's public forwarder (the guard made sure it is one).
            args = ", ".join(call_args[j] for j in range(len(form.cpp_params)))
            expr = "dynamic_cast<SwigDirector_%s*>(v0)->swig_call_%s(%s)" % (
                cls.python_name,
                fn.name,
                args,
            )
        if fn.pure:
            qualified = "%s::%s" % (cls.name, fn.name)
            own = "(throw pycorv::rt::DirectorPureVirtualException(%s), %s)" % (
                c_string(qualified),
                expr,
            )
        else:
            args = ", ".join(call_args[j] for j in range(len(form.cpp_params)))
            own = "v0->%s::%s(%s)" % (self.class_cpp(cls), fn.name, args)
        return "(upcall ? %s : %s)" % (own, expr)

    def director_classes(self):
        """Declarations (for the shared header) and definitions of the directors."""
        decls, defs = [], []
        for cls in self.b.class_list:
            if not cls.has("director"):
                continue
            name = "SwigDirector_%s" % cls.python_name
            base = self.class_cpp(cls)
            decls.append("class %s : public %s, public pycorv::rt::Director {" % (name, base))
            decls.append(" public:")
            for ctor in [m for m in cls.members if getattr(m, "kind", None) == "ctor"]:
                params = ", ".join(
                    "%s %s" % (self.compiled(p.type_text), p.name) for p in ctor.params
                )
                names = ", ".join(p.name for p in ctor.params)
                decls.append(
                    "  %s(%s) : %s(%s), pycorv::rt::Director(self) {}"
                    % (
                        name,
                        ", ".join(["PyObject* self"] + ([params] if params else [])),
                        base,
                        names,
                    )
                )
            if "director_cleanup" in cls.attrs:
                # Runs while the whole director still exists (base destructors run too late).
                decls.append("  ~%s() override { %s; }" % (name, cls.attrs["director_cleanup"][0]))
            protected = False
            for fn in overridables(cls):
                params = ", ".join(
                    "%s %s" % (self.compiled(p.type_text), p.name) for p in fn.params
                )
                result = self.compiled(fn.result_text) if fn.result_text else "void"
                const = " const" if fn.const else ""
                decls.append("  %s %s(%s)%s override;" % (result, fn.name, params, const))
                if "protected" in fn.attrs:
                    names = ", ".join(p.name for p in fn.params)
                    decls.append(
                        "  %s swig_call_%s(%s)%s { return %s(%s); }"
                        % (result, fn.name, params, const, fn.name, names)
                    )
                defs.append(self.director_override(cls, name, fn, result, params, const))
                protected = protected or "protected" in fn.attrs
            if protected:
                decls.append(
                    "  bool swig_get_inner(const char* method) const override { return inner_.get(method); }"
                )
                decls.append(
                    "  void swig_set_inner(const char* method, bool inner) const override { inner_.set(method, inner); }"
                )
                decls.append(" private:")
                decls.append("  mutable pycorv::rt::InnerCalls inner_;")
            decls.append("};")
        return "\n".join(decls) + "\n", "\n".join(defs) + "\n"

    def director_override(self, cls, name, fn, result, params, const):
        lines = [
            "%s %s::%s(%s)%s {" % (result, name, fn.name, params, const),
            "  pycorv::rt::GilState gil;",
        ]
        if fn.result is None or fn.result.kind == "void":
            lines.append("  if (swig_is_released()) return;  // Python is deleting this object")
        lines += [
            '  pycorv::rt::DirectorCall call(this, "%s", %s);'
            % (
                fn.name,
                c_string(
                    "'self' uninitialized, maybe you forgot to call %s.__init__." % cls.python_name
                ),
            )
        ]
        for p in fn.params:
            lines.append("  call.arg(%s);" % self.director_argument(p))
        prefix = c_string("In method '%s': " % fn.name)
        if "protected" in fn.attrs:
            lines.append(
                '  struct Inner { const %s* d; Inner(const %s* d) : d(d) { d->swig_set_inner("%s", true); } '
                '~Inner() { d->swig_set_inner("%s", false); } } inner(this);'
                % (name, name, fn.name, fn.name)
            )
        lines.append("  PyObject* result = call.call(%s);" % prefix)
        t = fn.result
        if t is None or t.kind == "void":
            lines.append("  (void)result;")
        else:
            lines += self.director_result(t)
        lines.append("}")
        return "\n".join(lines) + "\n"

    def director_argument(self, p):
        return kind_of(p.type).director_argument(self, p.type, p.name)

    def director_result(self, t):
        return kind_of(t).director_result(self, t)

    def output_value(self, p, var):
        if "list" in p.attrs:
            element = p.attrs["list"][0] if p.attrs["list"] else "text"
            if element == "text":
                conv = "%s::from_text_strict(e.c_str())" % RT
            else:
                t = self.m.analyse(element)
                conv = "%s::wrap_pointer(const_cast<%s>(e), %s, 0)" % (
                    RT,
                    strip_type(self.compiled(t.text)),
                    self.desc(t.descriptor),
                )
            return (
                "[&]() -> PyObject* { PyObject* list = PyList_New(0); if (!list) return nullptr; "
                "for (const auto& e : %s) { PyObject* item = %s; "
                "if (!item || PyList_Append(list, item) < 0) { Py_XDECREF(item); Py_DECREF(list); return nullptr; } "
                "Py_DECREF(item); } return list; }()" % (var, conv)
            )
        return self.result_code(p.out_type, var)

    # -- data members -------------------------------------------------------------
    def member_access(self, form):
        name = form.member.name
        return ("(*v0)->%s" if form.forward else "v0->%s") % name

    def setter_value(self, form, arg, i):
        member = form.member
        t = arg.type
        if member.array:
            # The value is an element pointer, but messages name the member's own array type.
            elem = strip_type(self.compiled(member.type_text)) + "*"
            shown = c_string(member.array_text)
            return (
                "%s v%d; if (!a.pointer(%d, %s, &v%d, %s)) return nullptr; "
                "if (!v%d) { %s::null_variable_error(%s, %s); return nullptr; }"
                % (
                    elem,
                    i,
                    i,
                    self.desc(t.descriptor),
                    i,
                    shown,
                    i,
                    RT,
                    c_string(member.name),
                    shown,
                )
            )
        code, _ = self.convert_arg(form, arg, i)
        return code

    def data_member_body(self, form):
        member = form.member
        t = member.type
        access = self.member_access(form)
        lines = []
        if form.kind == "get":
            if "get" in member.attrs:  # the member is read through an expression
                selfexpr = "((*v0).operator->())" if form.forward else "v0"
                ptype = strip_type(self.compiled(t.base)) + "*"
                lines.append("  %s r = nullptr;" % ptype)
                lines.append(
                    self.invoke(
                        form,
                        "r = const_cast<%s>(%s);"
                        % (ptype, member.attrs["get"][0].replace("$self", selfexpr)),
                    )
                )
                # a member of self: the result keeps self alive
                lines.append(
                    "  return %s::tie_to_owner(%s::wrap_pointer(r, %s, 0), a[0]);"
                    % (RT, RT, self.desc(t.descriptor))
                )
                return lines
            if member.array:
                ptype = strip_type(self.compiled(member.type_text)) + "*"
                lines.append("  %s r = nullptr;" % ptype)
                lines.append(self.invoke(form, "r = const_cast<%s>(%s);" % (ptype, access)))
                lines.append("  return %s::wrap_pointer(r, %s, 0);" % (RT, self.desc(t.descriptor)))
                return lines
            return kind_of(t).getter(self, form, t, access)
        # setter
        if member.array:
            body = "if (v0) for (size_t k = 0; k < %s; ++k) %s[k] = v1[k];" % (member.array, access)
        else:
            body = kind_of(t).setter(self, form, t, access)
        if not member.array and kind_of(t).member_needs_gil:
            lines.append("  " + body)
        else:
            lines.append(self.invoke(form, body))
        lines.append("  return %s::none();" % RT)
        return lines

    # -- dispatch -------------------------------------------------------------------
    def check(self, form, arg, i):
        """The overload check of argument i; a converting check leaves the value
        in the dispatcher's slot for the form."""
        t = arg.type
        v = "v[%d]" % i
        slot = self.reused(form, arg)
        if slot is not None:
            kind = kind_of(t)
            if kind.storage:
                return kind.convert_into(
                    self, t, v, "s[%d].%s" % (i, slot), storage="stored[%d]" % i
                )
            return kind.convert_into(self, t, v, "s[%d].%s" % (i, slot))
        if arg.param is not None and "check" in arg.param.attrs:
            return "%s(%s)" % (arg.param.attrs["check"][0], v)
        if arg.param is not None and "argv" in arg.param.attrs:
            return "%s::can_argument_vector(%s)" % (RT, v)
        if arg.role == "pyself":
            return "true"
        return kind_of(t).check(self, t, v)

    def wrapper_code(self, w):
        fname = "W_" + w.name
        if not w.dispatch:
            return self.form_function(w.forms[0], fname)
        out = []
        target = {}  # form index -> the function that runs it
        for group in default_groups(w.forms):
            name = "%s__%d" % (fname, group[0])
            forms = [w.forms[j] for j in group]
            if len(group) == 1:
                out.append("static " + self.form_function(forms[0], name, not forms[0].raw_body))
            else:
                out.append("static " + self.defaults_function(forms, name))
            target.update((j, name) for j in group)
        lines = [
            "PyObject* %s(PyObject* module, PyObject* args) {" % fname,
            "  const Py_ssize_t n = PyTuple_Check(args) ? PyTuple_GET_SIZE(args) : -1;",
            "  PyObject* const* v = n > 0 ? &PyTuple_GET_ITEM(args, 0) : nullptr;",
            "  (void)v;",
            "  ConvertedArg s[%d];  // what the overload checks converted"
            % max(f.count for f in w.forms),
            "  (void)s;",
        ]
        stored = {
            kind_of(arg.type).storage
            for f in w.forms
            for arg in f.args
            if self.reused(f, arg) is not None and kind_of(arg.type).storage
        }
        if len(stored) > 1:
            raise ValueError("%s: one storage type per dispatcher" % w.name)
        for storage in stored:
            lines.append(
                "  %s stored[%d];  // values the slots point at"
                % (storage, max(f.count for f in w.forms))
            )
        counts = sorted({f.count for f in w.forms})
        for n in counts:
            candidates = [(j, f) for j, f in enumerate(w.forms) if f.count == n]
            candidates.sort(key=lambda jf: jf[1].precedence())
            lines.append("  if (n == %d) {" % n)
            for j, f in candidates:
                cond = " && ".join(self.check(f, arg, i) for i, arg in enumerate(f.args)) or "true"
                call = "module, args" if f.raw_body else "args, s"
                lines.append("    if (%s) return %s(%s);" % (cond, target[j], call))
            lines.append("  }")
        if w.comparison:
            lines.append("  return %s::not_implemented();" % RT)
        else:
            protos = "".join("    %s\n" % f.prototype for f in w.forms)
            lines.append(
                "  return %s::no_matching_form(%s, %s);" % (RT, c_string(w.name), c_string(protos))
            )
        lines.append("}")
        out.append("\n".join(lines) + "\n")
        return "\n".join(out)

    # -- docstrings -----------------------------------------------------------------
    def result_doc(self, form):
        if form.kind == "ctor":
            return form.owner.python_name
        t = form.result if form.kind != "get" else form.member.type
        if form.kind in ("set", "dtor") or t is None or t.kind == "void":
            return None
        if "result_doc" in getattr(form.member, "attrs", {}):
            return form.member.attrs["result_doc"][0]
        if form.kind == "get" and form.member.array:
            return form.member.type_text + " *"
        if t.cls is not None:
            return t.cls.python_name
        return kind_of(t).shown_result(t)

    @staticmethod
    def show_default(text):
        mapping = {"true": "True", "false": "False", "NULL": "None", "nullptr": "None"}
        if text in mapping:
            return mapping[text]
        m = re.match(r"^(-?(?:0[xX][0-9a-fA-F]+|\d+(?:\.\d*)?))[uUlL]*$", text)
        return m.group(1) if m else text

    def docstring(self, w):
        blocks = []
        last = len(w.forms) - 1
        for j, form in enumerate(w.forms):
            full = len(form.cpp_params) == len(getattr(form.member, "params", []))
            shown_args = [a for a in form.args if a.role != "self" or j == last]
            names = []
            for a in shown_args:
                # The Python object handed to a subclassable class's constructor.
                name = "arg2" if a.role == "pyself" else a.name
                if (
                    full
                    and a.param is not None
                    and a.param.default is not None
                    and "hide_default" not in a.param.attrs
                ):
                    name += "=" + self.show_default(a.param.default)
                names.append(name)
            if j == last:
                title = w.name
            elif form.kind == "ctor":
                title = form.owner.python_name
            else:
                title = getattr(form.member, "python_name", form.member.name)
            sig = "%s(%s)" % (title, ", ".join(names))
            result = self.result_doc(form)
            if result:
                sig += " -> " + result
            block = sig + "\n"
            if shown_args:
                block += "\nParameters\n----------\n"
                for a in shown_args:
                    if a.role == "pyself":
                        block += "self: PyObject *\n"
                    elif a.role == "value" and form.member.array:
                        block += "%s: %s\n" % (a.name, form.member.array_text)
                    else:
                        block += "%s: %s\n" % (a.name, a.type.doc)
                block += "\n"
            blocks.append(block)
        if len(blocks) == 1 and not w.doc_text and not w.forms[0].args:
            return blocks[0].rstrip("\n")
        doc = "\n" + "".join(blocks)
        if w.doc_text:
            ref = ""
            result = self.result_doc(w.forms[0])
            if result:
                ref += result + "\n"
            ref += w.forms[0].prototype + "\n\n" + w.doc_text.rstrip("\n") + "\n"
            doc += "\n" + ref
        return doc

    # -- files ------------------------------------------------------------------------
    def prelude(self):
        lines = [
            "// Generated by bindgen from the declaration files. Do not edit.",
            '#include "pycorv/runtime.h"',
            '#include "pycorv/wrap_support.h"',
            "#include <memory>",
            "#include <string>",
        ]
        for inc in self.m.includes:
            if inc in self.m.local_includes:  # found from the generated file's folder
                inc = os.path.relpath(inc, self.options.get("out_dir", ".")).replace(os.sep, "/")
            lines.append('#include "%s"' % inc)
        lines.append('#include "module_wrappers.h"')
        lines.append('#include "directors.h"')
        return "\n".join(lines) + "\n"

    def header(self):
        lines = [
            "// Generated by bindgen. Do not edit.",
            "#pragma once",
            '#include "pycorv/runtime.h"',
            "extern pycorv::rt::TypeDescriptor* module_types[];",
            "// An argument the dispatcher's overload check converted, for the form it calls.",
            "union ConvertedArg { long long i; unsigned long long u; double d; float f; char c; void* p; const std::string* text; };",
        ]
        for w in self.b.wrappers.values():
            lines.append("PyObject* W_%s(PyObject*, PyObject*);" % w.name)
            for f in w.forms:
                if f.raw_body and not any(a.role == "self" for a in f.args):
                    lines.append(
                        "PyObject* %s(PyObject*, const pycorv::rt::BodyContext&);" % f.raw_body
                    )
        for cls in self.b.class_list:
            if cls.has("director"):
                lines.append('#include "pycorv/director.h"')
                break
        text = "\n".join(sorted(set(lines), key=lines.index)) + "\n"
        return text

    def wrapper_units(self, count):
        units = [[] for _ in range(count)]
        sizes = [0] * count
        for w in self.b.wrappers.values():
            code = self.wrapper_code(w)
            k = sizes.index(min(sizes))
            units[k].append(code)
            sizes[k] += len(code)
        return [self.prelude() + "\n" + "\n".join(u) for u in units]

    def converters(self):
        out, entries = [], {}
        ident = False
        for d in self.descriptors:
            lst = [("&T%s" % d.mangled, "nullptr")]
            if d.cls is not None and d.levels == 1 and not d.cls.opaque:
                # Upcasts need complete types: forward-declared classes get none.
                for sub in [c for c in descendants(self.m, d.cls) if not c.opaque]:
                    sd = self.m.descriptor_for(sub.name, [], sub, 1)
                    fname = "convert_%d_%d" % (d.index, len(out))
                    out.append(
                        "void* %s(void* p, int*) { return static_cast<%s*>(static_cast<%s*>(p)); }"
                        % (fname, self.class_cpp(d.cls), self.class_cpp(sub))
                    )
                    lst.append(("&T%s" % sd.mangled, fname))
            if d.levels == 2 and d.declared and getattr(d, "pointee", None) is not None:
                for sub in descendants(self.m, d.pointee):
                    sd = self.m.descriptors.get("_p_p_" + sub_mangled(sub))
                    if sd is not None:
                        ident = True
                        lst.append(("&T%s" % sd.mangled, "convert_identity"))
            entries[d.mangled] = lst
        if ident:
            out.insert(0, "void* convert_identity(void* p, int*) { return p; }")
        return out, entries

    def module_unit(self):
        lines = [self.prelude(), "namespace {", "using namespace pycorv;"]
        for d in self.descriptors:
            readable = c_string("|".join(d.readable)) if d.readable else "nullptr"
            lines.append(
                "rt::TypeDescriptor T%s = {%s, %s, nullptr, nullptr, nullptr, 0};"
                % (d.mangled, c_string(d.mangled), readable)
            )
        convs, entries = self.converters()
        lines += convs
        for d in self.descriptors:
            items = ", ".join("{%s, %s, nullptr, nullptr}" % e for e in entries[d.mangled])
            lines.append(
                "rt::CastEntry C%s[] = {%s, {nullptr, nullptr, nullptr, nullptr}};"
                % (d.mangled, items)
            )
        lines.append(
            "rt::TypeDescriptor* initial_types[] = {%s};"
            % ", ".join("&T" + d.mangled for d in self.descriptors)
        )
        lines.append(
            "rt::CastEntry* initial_casts[] = {%s};"
            % ", ".join("C" + d.mangled for d in self.descriptors)
        )
        lines.append("}  // namespace")
        n = len(self.descriptors)
        lines.append("pycorv::rt::TypeDescriptor* module_types[%d];" % (n + 1))
        lines.append(
            "static pycorv::rt::TypeTable module_table = {module_types, %d, nullptr, nullptr, nullptr, nullptr};"
            % n
        )
        # registration functions
        for cls in self.b.class_list:
            d = self.m.descriptor_for(cls.name, [], cls, 1)
            lines.append(
                "static PyObject* R_%s(PyObject*, PyObject* args) { return pycorv::rt::register_class(args, %s); }"
                % (cls.python_name, self.desc(d))
            )
        for cls in self.b.class_list:
            if cls.has("director"):
                d = self.m.descriptor_for(cls.name, [], cls, 1)
                lines.append(
                    "static PyObject* D_%s(PyObject*, PyObject* args) { return pycorv::rt::disown_director<%s>(args, %s, %s, %s); }"
                    % (
                        cls.python_name,
                        self.class_cpp(cls),
                        c_string("disown_" + cls.python_name),
                        self.desc(d),
                        c_string(cls.name + " *"),
                    )
                )
        # variables
        for var in self.m.variables:
            t = self.m.analyse(var.type_text)
            lines.append(
                "static PyObject* get_%s() { return %s; }"
                % (var.name, self.result_code(t, "(%s)" % var.expr))
            )
            lines.append(
                'static int set_%s(PyObject*) { return pycorv::rt::readonly_variable("Variable %s is read-only."); }'
                % (var.name, var.name)
            )
        # method table
        lines.append("static PyMethodDef module_methods[] = {")
        for w in self.b.wrappers.values():
            lines.append(
                "  {%s, W_%s, METH_VARARGS, %s},"
                % (c_string(w.name), w.name, c_string(self.docstring(w)))
            )
        for cls in self.b.class_list:
            lines.append(
                '  {"%s_swigregister", R_%s, METH_VARARGS, nullptr},'
                % (cls.python_name, cls.python_name)
            )
        for cls in self.b.class_list:
            if cls.has("director"):
                lines.append(
                    '  {"disown_%s", D_%s, METH_VARARGS, nullptr},'
                    % (cls.python_name, cls.python_name)
                )
        lines.append(
            '  {"SWIG_PyInstanceMethod_New", pycorv::rt::instance_method_new, METH_O, nullptr},'
        )
        lines.append("  {nullptr, nullptr, 0, nullptr}};")
        # constants
        lines += self.constant_table()
        lines.append(
            "static PyModuleDef module_def = {PyModuleDef_HEAD_INIT, %s, nullptr, -1, module_methods, "
            "nullptr, nullptr, nullptr, nullptr};" % c_string(self.module_name)
        )
        lines.append("PyMODINIT_FUNC PyInit_%s() {" % self.module_name)
        lines.append("  PyObject* m = PyModule_Create2(&module_def, 1013);")
        lines.append("  if (!m) return nullptr;")
        lines.append("  PyObject* d = PyModule_GetDict(m);")
        lines.append("  pycorv::rt::init_type_table(&module_table, initial_types, initial_casts);")
        for d, cpp in self.value_deleters():
            lines.append(
                "  pycorv::rt::set_value_deleter(%s, [](void* p) { delete static_cast<%s*>(p); });"
                % (self.desc(d), cpp)
            )
        if not self.options.get("no_numpy"):
            lines.append("  if (!pycorv::rt::import_numpy()) { Py_DECREF(m); return nullptr; }")
        lines.append("  PyObject* cvar = pycorv::rt::varlink_instance();")
        lines.append('  PyDict_SetItemString(d, "cvar", cvar);')
        hooked = {g.name for g in self.m.constants if g.kind == "hook"}
        for var in self.m.variables:
            if var.name not in hooked:
                lines.append(
                    '  pycorv::rt::varlink_add(cvar, "%s", get_%s, set_%s);'
                    % (var.name, var.name, var.name)
                )
        lines.append(
            "  pycorv::rt::install_constants(d, module_constants, sizeof(module_constants) / sizeof(module_constants[0]));"
        )
        exception = self.m.options.get("exception")
        if exception and "exception" not in hooked:
            lines.append(
                "  pycorv::rt::create_exception_class(d, %s);"
                % c_string("%s.%s" % (self.module_name, exception))
            )
        lines.append("  pycorv::rt::enable_threads();")
        lines.append("  return m;")
        lines.append("}")
        return "\n".join(lines) + "\n"

    def value_deleters(self):
        """(descriptor, C++ type) of each type without a class of its own that
        wrappers return by value: Python owns those copies, and only the
        runtime's deleter can free them (iterators, handles)."""
        found = {}
        for w in self.b.wrappers.values():
            for form in w.forms:
                t = form.result
                if (
                    t is None
                    or t.kind != "pointer"
                    or t.levels
                    or t.ref
                    or not (t.cls is None or t.cls.opaque)
                ):
                    continue
                found.setdefault(
                    t.descriptor.mangled, (t.descriptor, strip_type(self.compiled(t.base)))
                )
        return [found[k] for k in sorted(found)]

    def constant_table(self):
        from .constants import expand_constants

        lines = []
        entries = []
        for item in expand_constants(self.m, self.options.get("include_dirs", [])):
            kind = item[0]
            if kind == "int":
                entries.append(
                    "{%s, pycorv::rt::ConstantKind::Integer, static_cast<long>(%s), nullptr, nullptr}"
                    % (c_string(item[1]), item[2])
                )
            elif kind == "text":
                entries.append(
                    "{%s, pycorv::rt::ConstantKind::Text, 0, %s, nullptr}"
                    % (c_string(item[1]), c_string(item[2]))
                )
            elif kind == "hook":
                name = item[1]
                if name == "exception":
                    lines.append(
                        "static void hook_exception(PyObject* d) { pycorv::rt::create_exception_class(d, %s); }"
                        % c_string("%s.%s" % (self.module_name, self.m.options["exception"]))
                    )
                else:
                    lines.append(
                        'static void hook_%s(PyObject*) { pycorv::rt::varlink_add(pycorv::rt::varlink_instance(), "%s", get_%s, set_%s); }'
                        % (name, name, name, name)
                    )
                entries.append(
                    "{nullptr, pycorv::rt::ConstantKind::Hook, 0, nullptr, hook_%s}" % name
                )
        if not entries:
            entries.append(
                "{nullptr, pycorv::rt::ConstantKind::Hook, 0, nullptr, [](PyObject*) {}}"
            )
            lines.append("// no constants")
        lines.append(
            "static const pycorv::rt::ConstantDef module_constants[] = {\n  %s};"
            % ",\n  ".join(entries)
        )
        self.constant_count = len(entries)
        return lines

    def files(self, units):
        """Every C++ file of the module: name -> text."""
        director_decls, director_defs = self.director_classes()
        files = {
            "module_wrappers.h": self.header(),
            "module.cpp": self.module_unit(),
            "directors.h": "// Generated by bindgen. Do not edit.\n#pragma once\n" + director_decls,
            "directors.cpp": self.prelude() + director_defs,
        }
        for i, code in enumerate(self.wrapper_units(units)):
            files["wrappers_%d.cpp" % i] = code
        return files


# The parameters of a form function the dispatcher calls.
DISPATCHED = "PyObject* args, const ConvertedArg* s"


def default_groups(forms):
    """Form indexes grouped by the declaration they come from: the forms one
    declaration gives with trailing defaults left out share one function."""
    groups = []
    for j, form in enumerate(forms):
        previous = forms[groups[-1][0]] if groups else None
        if (
            previous is not None
            and form.member is previous.member
            and form.kind not in ("get", "set")
            and not form.raw_body
            and not previous.raw_body
            and [a.name for a in form.args] == [a.name for a in previous.args][: form.count]
        ):
            groups[-1].append(j)
        else:
            groups.append([j])
    return groups


def overridables(cls):
    return [m for m in cls.members if getattr(m, "kind", None) == "method" and m.virtual]


def is_overridable(form):
    return (
        form.kind == "method"
        and form.owner is not None
        and form.owner.has("director")
        and form.member.virtual
        and not form.forward
    )


def is_abstract(cls):
    return any(m.pure for m in overridables(cls))


def sub_mangled(cls):
    from .model import mangle_name

    return mangle_name(cls.name)
