"""The ordered constant table. Enumeration members are read from the SDK's
public headers (names only); their values come from the compiler."""

import os
import re

ENUM_BLOCK = re.compile(r"(typedef\s+)?enum\s+(\w+)\s*(?::\s*[\w\s]+)?\{(.*?)\}\s*(\w*)\s*;", re.S)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


class HeaderEnums:
    """Enumeration blocks of the SDK headers, by tag and by typedef name."""

    def __init__(self, include_dirs):
        self.include_dirs = include_dirs
        self.cache = {}

    def blocks(self, header):
        if header not in self.cache:
            for base in self.include_dirs:
                path = os.path.join(base, header)
                if os.path.exists(path):
                    with open(path, encoding="utf-8") as f:
                        text = strip_comments(f.read())
                    self.cache[header] = [
                        (m.group(2), m.group(4), members(m.group(3)))
                        for m in ENUM_BLOCK.finditer(text)
                    ]
                    break
            else:
                raise FileNotFoundError("header %s not found in %s" % (header, self.include_dirs))
        return self.cache[header]

    def find(self, headers, name):
        for header in headers:
            for tag, alias, names in self.blocks(header):
                if name in (tag, alias):
                    return names
        raise KeyError("enumeration %s not found in %s" % (name, headers))


def members(body):
    out = []
    for item in body.split(","):
        item = item.strip()
        if item:
            out.append(item.split("=")[0].strip())
    return out


def expand_constants(module, include_dirs):
    enums = HeaderEnums(include_dirs)
    out = []
    for group in module.constants:
        if group.kind == "enum":
            scope, _, name = group.name.rpartition("::")
            sdk_headers = [h for h in module.includes if h not in module.local_includes]
            for member in enums.find(sdk_headers, name):
                out.append(
                    ("int", group.prefix + member, "%s::%s" % (scope, member) if scope else member)
                )
        elif group.kind == "header":
            header, _, scope = group.name.partition("@")
            for tag, alias, names in enums.blocks(header):
                for member in names:
                    out.append(("int", member, "%s::%s" % (scope, member) if scope else member))
        elif group.kind == "int":
            out.append(("int", group.name, group.value))
        elif group.kind == "text":
            out.append(("text", group.name, group.value))
        elif group.kind == "hook":
            out.append(("hook", group.name))
    return out


def header_enum_types(module, include_dirs):
    """Qualified names of the enumerations a constants block takes from whole headers."""
    enums = HeaderEnums(include_dirs)
    names = []
    for group in module.constants:
        if group.kind == "header":
            header, _, scope = group.name.partition("@")
            for tag, alias, _ in enums.blocks(header):
                for n in (tag, alias):
                    if n:
                        names.append("%s::%s" % (scope, n) if scope else n)
    return names
