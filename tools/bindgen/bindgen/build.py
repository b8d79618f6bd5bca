"""Turns the declared surface into flat wrappers: one Wrapper per Python-visible
flat function, each with the Forms its overloads and default arguments give."""

import copy
import re

from .kinds import KINDS
from .model import Class, DataMember, DeclError, Function, did_you_mean


class Arg:
    """One Python-side argument of a form (self included)."""

    def __init__(self, name, type_info, cpp_index, param=None, role="param"):
        self.name = name
        self.type = type_info
        self.cpp_index = cpp_index  # position among the C++ parameters, -1 for self
        self.param = param
        self.role = role  # self, param, value (setter value)


class Form:
    def __init__(self, wrapper_name, owner):
        self.flat = wrapper_name
        self.owner = owner  # Class or None
        self.args = []  # Args taken from Python, in order
        self.cpp_params = []  # (Param, TypeInfo) of the native call, the form's cut
        self.member = None  # Function or DataMember
        self.kind = None  # method static free ctor dtor get set forward-...
        self.result = None
        self.keep_gil = False
        self.index_error = False
        self.call = None  # C++ expression with $self and $N placeholders
        self.body = None  # hand-written body taking the converted arguments
        self.raw_body = None  # hand-written body taking the argument tuple
        self.forward = None  # smart pointer prefix when forwarded
        self.prototype = ""

    @property
    def count(self):
        return len(self.args)

    def precedence(self):
        return tuple(KINDS[a.type.kind].precedence for a in self.args)


class Wrapper:
    def __init__(self, name, owner=None):
        self.name = name
        self.owner = owner
        self.forms = []
        self.doc_text = None
        self.comparison = name.endswith("___eq__") or name.endswith("___ne__")

    @property
    def dispatch(self):
        return len(self.forms) > 1


def expand_defaults(params):
    """Cuts of a parameter list: the full list, then one per trailing default left out."""
    cuts = [len(params)]
    i = len(params)
    while i > 0 and (params[i - 1].default is not None or not params[i - 1].from_python):
        i -= 1
        if params[i].default is not None:
            cuts.append(i)
    return cuts


class Builder:
    def __init__(self, module):
        self.module = module
        self.wrappers = {}  # name -> Wrapper, in creation order
        self.class_list = []  # wrapped classes in order
        self.forwarded = {}  # smart pointer name -> (flat prefix, [(source, member)])

    def wrapper(self, name, owner=None):
        if name not in self.wrappers:
            self.wrappers[name] = Wrapper(name, owner)
        return self.wrappers[name]

    # -- entry point ----------------------------------------------------------
    def run(self):
        m = self.module
        from .constants import header_enum_types

        self.check_hooks()
        for name in header_enum_types(m, getattr(m, "include_dirs", [])):
            if name not in m.typedefs:  # a declared typedef keeps its own descriptor spelling
                m.add_enum(name)
        self.instantiate_templates()
        self.resolve_bases()
        for name in m.class_order:
            cls = m.classes[name]
            if cls.opaque:
                continue
            self.class_list.append(cls)
            self.build_class(cls)
        for fn in m.functions:
            self.add_function(fn, owner=None, flat=fn.python_name)
        for text in m.extra_types:
            m.analyse(text)
        for var in m.variables:
            m.analyse(var.type_text, where=var.where)
        self.ensure_class_descriptors()
        return self

    def check_hooks(self):
        m = self.module
        names = ["exception"] + [v.name for v in m.variables]
        for group in m.constants:
            if group.kind != "hook":
                continue
            if group.name not in names:
                raise DeclError(
                    "%s: hook %r names neither the exception nor a variable%s"
                    % (group.where, group.name, did_you_mean(group.name, names))
                )
            if group.name == "exception" and "exception" not in m.options:
                raise DeclError(
                    '%s: hook exception needs module { exception "Name"; }' % group.where
                )

    def instantiate_templates(self):
        m = self.module
        for inst in m.instantiations:
            template = m.templates.get(inst.template)
            if template is None:
                raise DeclError(
                    "%s: unknown template %r%s"
                    % (inst.where, inst.template, did_you_mean(inst.template, m.templates))
                )
            params = template.template_param
            given = split_arguments(inst.argument)
            required = len([p for p in params if p not in template.template_defaults])
            if not required <= len(given) <= len(params):
                raise DeclError(
                    "%s: %s takes %s template arguments, given %d"
                    % (
                        inst.where,
                        inst.template,
                        required
                        if required == len(params)
                        else "%d to %d" % (required, len(params)),
                        len(given),
                    )
                )
            args = list(given)
            for param in params[len(given) :]:  # defaults may name earlier parameters
                args.append(
                    dict(zip(params, args)).get(
                        template.template_defaults[param], template.template_defaults[param]
                    )
                )
            if template.has("named_instances"):
                name = scope_of(template.name) + "::" + inst.python_name
            else:  # named by the arguments given, as C++ spells the instance
                name = "%s< %s >" % (inst.template, ",".join(given))
            # The template naming itself ("BasePtr< T,B >") names this instance.
            self_reference = "%s< %s >" % (template.name, ",".join(params))

            def subst(text):
                if text:
                    text = text.replace(self_reference, name)
                for param, arg in zip(params, args):
                    text = substitute(text, param, arg)
                return text

            cls = Class(name, [], copy.deepcopy(template.attrs), None)
            cls.attrs.update(copy.deepcopy(getattr(inst, "attrs", {})))
            cls.attrs.setdefault("python_name", [inst.python_name or template.short_name])
            if "shown" in cls.attrs:  # $1, $2 ...: the arguments' last name parts
                shown = cls.attrs["shown"][0]
                for i, arg in enumerate(args, 1):
                    shown = shown.replace("$%d" % i, arg.rsplit("::", 1)[-1])
                cls.attrs["shown"] = [shown]
            if "forward" in cls.attrs:
                cls.attrs["forward"] = [subst(cls.attrs["forward"][0])]
            cls.bases = [(subst(b), v) for b, v in template.bases]
            if not template.has("named_instances"):
                cls.attrs.setdefault(
                    "cpp", ["%s<%s>" % (inst.template, ",".join(m.compiled(a) for a in given))]
                )
            for member in template.members:
                clone = copy.deepcopy(member)
                if isinstance(clone, Function):
                    clone.result_text = subst(clone.result_text) if clone.result_text else None
                    for p in clone.params:
                        p.type_text = subst(p.type_text)
                    if "call" in clone.attrs:
                        clone.attrs["call"] = [subst(clone.attrs["call"][0])]
                else:
                    clone.type_text = subst(clone.type_text)
                cls.members.append(clone)
            m.add_class(cls)

    def resolve_bases(self):
        m = self.module
        for cls in m.classes.values():
            cls.base_classes = []
            for text, virtual in cls.bases:
                kind, found = m.lookup(text.strip(), scope_of(cls.name))
                if kind != "class":
                    raise DeclError(
                        "%s: base %s of %s is not a declared class%s"
                        % (cls.where, text, cls.name, did_you_mean(text.strip(), m.classes))
                    )
                cls.base_classes.append(found)

    def ensure_class_descriptors(self):
        m = self.module
        for cls in m.classes.values():
            m.descriptor_for(cls.name, [], cls, 1)
        # A pointer slot `B **` accepts the slot of every class derived from B.
        # Those slots no declaration names get a descriptor of their own,
        # known by its mangled name only (it has no readable names).
        for d in list(m.descriptors.values()):
            if d.levels == 2 and getattr(d, "pointee", None) is not None:
                for sub in descendants(m, d.pointee):
                    m.slot_descriptor(sub)

    # -- classes ----------------------------------------------------------------
    def self_text(self, cls, const):
        shown = cls.attrs.get("shown", [cls.name])[0]
        return shown + (" const *" if const else " *")

    def self_info(self, cls, const):
        """The class's own descriptor, shown in messages as the class declares."""
        info = self.module.analyse(cls.name + " *", scope_of(cls.name))
        info.text = self.self_text(cls, const)
        return info

    def build_class(self, cls):
        prefix = cls.python_name
        keep_gil = cls.has("director")
        for member in cls.members:
            if isinstance(member, DataMember):
                self.add_data_member(cls, member, prefix, self_cls=cls, keep_gil=keep_gil)
                continue
            if member.kind == "ctor":
                flat = "new_" + prefix
            elif member.kind == "dtor":
                flat = "delete_" + prefix
            else:
                flat = prefix + "_" + member.python_name
            self.add_function(
                member,
                owner=cls,
                flat=flat,
                keep_gil=keep_gil and member.kind not in ("ctor", "dtor"),
            )
        if "forward" in cls.attrs:
            self.build_forwarding(cls)

    def forwarding(self, cls):
        """What the smart pointer `cls` forwards: (flat prefix, [(source class,
        member)]), computed once and read by both emitters. Every method and
        data member of the pointee and its bases is reached through the arrow;
        members the pointer declares itself win, and a name declared in a
        derived interface hides the bases' (as in C++)."""
        if cls.name in self.forwarded:
            return self.forwarded[cls.name]
        pointee_name = cls.attrs["forward"][0]
        kind, pointee = self.module.lookup(pointee_name)
        if kind != "class":
            raise DeclError(
                "%s: forwarded class %s is not declared%s"
                % (cls.where, pointee_name, did_you_mean(pointee_name, self.module.classes))
            )
        flat_prefix = (
            "_SWIG_" + cls.attrs["forward_prefix"][0]
            if "forward_prefix" in cls.attrs
            else cls.python_name
        )
        taken = {member_name(m) for m in cls.members}
        members = []
        for source in [pointee] + all_bases(pointee):
            declared = set()
            for member in source.members:
                name = member_name(member)
                if name in taken:
                    continue
                # Static members too: the pointer's wrapper takes `self` and
                # calls the class's static member, as C++ allows through `->`.
                if isinstance(member, DataMember) or member.kind in ("method", "static"):
                    members.append((source, member))
                    declared.add(name)
            taken |= declared
        self.forwarded[cls.name] = (flat_prefix, members)
        return self.forwarded[cls.name]

    def build_forwarding(self, cls):
        flat_prefix, members = self.forwarding(cls)
        as_list = set(cls.attrs.get("forward_as_list", []))
        for source, member in members:
            if isinstance(member, DataMember):
                self.add_data_member(source, member, flat_prefix, self_cls=cls, forward=flat_prefix)
                continue
            if any(p.name in as_list for p in member.params):
                # Through the pointer, node lists come back as Python lists.
                member = copy.deepcopy(member)
                for p in member.params:
                    if p.name in as_list:
                        p.attrs["list"] = [self.node_pointer(cls)]
            self.add_function(
                member,
                owner=source,
                flat="%s_%s" % (flat_prefix, member.python_name),
                forward=(flat_prefix, cls),
            )

    def node_pointer(self, cls):
        node_pointer = self.module.options.get("node_pointer")
        if node_pointer is None:
            raise DeclError(
                "%s: forward_as_list needs the list element type: declare "
                'module { node_pointer "T *"; }' % cls.where
            )
        return node_pointer

    def add_data_member(self, cls, member, prefix, self_cls, keep_gil=False, forward=None):
        m = self.module
        scope = scope_of(cls.name)
        info = m.analyse(
            member.type_text if not member.array else member.type_text + " *",
            scope,
            owner=cls,
            where=member.where,
        )
        member.type = info
        if info.kind == "std_string":
            m.analyse("std::string *")
        base_name = "%s_%s" % (prefix, member.name)
        self_info = self.self_info(self_cls, False)
        getter = Form(base_name + "_get", cls)
        getter.kind, getter.member, getter.keep_gil = "get", member, keep_gil
        getter.forward = forward
        getter.args = [Arg("self", self_info, -1, role="self")]
        getter.result = info
        self.wrapper(base_name + "_get", self_cls).forms.append(getter)
        if "readonly" in member.attrs:
            return
        setter = Form(base_name + "_set", cls)
        setter.kind, setter.member, setter.keep_gil = "set", member, keep_gil
        setter.forward = forward
        # A string member is assigned from a `std::string const &`: None is a null reference.
        value_info = (
            m.analyse("std::string const &", scope, owner=cls, where=member.where)
            if info.kind == "std_string"
            else info
        )
        setter.args = [
            Arg("self", self_info, -1, role="self"),
            Arg(member.name, value_info, 0, role="value"),
        ]
        self.wrapper(base_name + "_set", self_cls).forms.append(setter)

    # -- functions ----------------------------------------------------------------
    def add_function(self, fn, owner, flat, keep_gil=False, forward=None):
        m = self.module
        scope = scope_of(owner.name) if owner else fn.namespace
        for p in fn.params:
            # [[global]]: the type is named at global scope (an opaque type of its own).
            p.type = m.analyse(
                p.type_text,
                "" if "global" in p.attrs else scope,
                owner=owner,
                param=True,
                where=p.where,
            )
        fn.result = (
            m.analyse(fn.result_text, scope, owner=owner, where=fn.where)
            if fn.result_text
            else None
        )
        self.pair_argument_vectors(fn)
        for p in fn.params:
            if "out" in p.attrs:  # converted back as the pointee's type
                p.out_type = m.analyse(
                    p.type_text.rstrip("*& ").strip(), scope, owner=owner, where=p.where
                )
            element = p.attrs.get("list", [])
            if element and element[0] != "text":
                m.analyse(element[0], scope, where=p.where)
        wrapper = self.wrapper(flat, forward[1] if forward else owner)
        for cut in expand_defaults(fn.params):
            form = Form(flat, owner)
            form.member = fn
            form.kind = fn.kind
            form.keep_gil = keep_gil or "keep_gil" in fn.attrs
            form.index_error = "index_error" in fn.attrs
            form.body = fn.attrs.get("body", [None])[0]
            form.raw_body = fn.attrs.get("raw_body", [None])[0]
            form.call = fn.attrs.get("call", [None])[0]
            form.result = fn.result
            form.cpp_params = fn.params[:cut]
            if forward:
                form.forward = forward[0]
                self_cls = forward[1]
                form.args.append(Arg("self", self.self_info(self_cls, fn.const), -1, role="self"))
            elif fn.kind in ("method", "dtor"):
                form.args.append(Arg("self", self.self_info(owner, fn.const), -1, role="self"))
            if fn.kind == "ctor" and owner.has("director"):
                form.args.append(Arg("self", m.analyse("PyObject *"), -1, role="pyself"))
            for index, p in enumerate(form.cpp_params):
                if p.from_python:
                    form.args.append(Arg(p.name, p.type, index, param=p))
            form.prototype = self.prototype(fn, owner, form.cpp_params)
            wrapper.forms.append(form)
        if "doc" in fn.attrs and wrapper.doc_text is None:
            wrapper.doc_text = fn.attrs["doc"][0]

    @staticmethod
    def pair_argument_vectors(fn):
        """[[argv("text")]] on a count parameter: it and the `char **` after it
        are filled from one Python list (the text names the pair in messages)."""
        for k, p in enumerate(fn.params):
            if "argv" not in p.attrs:
                continue
            following = fn.params[k + 1] if k + 1 < len(fn.params) else None
            if following is None or following.type_text.replace(" ", "") != "char**":
                raise DeclError(
                    "%s: [[argv]] parameter %r must be followed by a 'char **' parameter"
                    % (p.where, p.name)
                )
            if p.type.kind not in ("signed", "unsigned") or p.default is not None:
                raise DeclError(
                    "%s: [[argv]] parameter %r must be an integer count without a default"
                    % (p.where, p.name)
                )
            following.argv_vector = True

    def prototype(self, fn, owner, params):
        native = fn.attrs.get("native", [None])[0]
        if fn.kind == "ctor":
            name = "%s::%s" % (
                owner.attrs.get("shown", [owner.name])[0],
                native or owner.short_name,
            )
        elif fn.kind == "dtor":
            name = "%s::~%s" % (owner.name, owner.short_name)
        elif owner is not None:
            name = "%s::%s" % (owner.attrs.get("shown", [owner.name])[0], native or fn.name)
        else:
            name = (
                "%s::%s" % (fn.namespace, native or fn.name)
                if fn.namespace
                else (native or fn.name)
            )
        texts = [p.attrs.get("proto", [p.type_text])[0] for p in params]
        if fn.kind == "ctor" and params and owner.has("director"):
            texts.insert(
                0, "PyObject *"
            )  # the Python object comes first (the default form shows none)
        text = "%s(%s)" % (name, ",".join(texts))
        return text + (" const" if fn.const else "")


def member_name(member):
    """The name a member is reached by from Python."""
    return member.python_name if isinstance(member, Function) else member.name


def split_arguments(text):
    """Template arguments at the top level of a comma-separated list."""
    args, depth, current = [], 0, ""
    for ch in text:
        if ch == "," and depth == 0:
            args.append(current.strip())
            current = ""
            continue
        depth += {"<": 1, ">": -1}.get(ch, 0)
        current += ch
    args.append(current.strip())
    return args


def substitute(text, param, argument):
    return re.sub(r"\b%s\b" % re.escape(param), argument, text) if text else text


def scope_of(name):
    # Template arguments may hold '::'; the scope is that of the template name.
    head = name.split("<", 1)[0]
    return head.rsplit("::", 1)[0] if "::" in head else ""


def all_bases(cls):
    out = []
    for b in cls.base_classes:
        if b not in out:
            out.append(b)
        for bb in all_bases(b):
            if bb not in out:
                out.append(bb)
    return out


def descendants(module, cls):
    return [c for c in module.classes.values() if cls in all_bases(c)]
