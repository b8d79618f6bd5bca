#!/usr/bin/env python3
"""Writes the SDK's feature sources from the feature table (features.txt).

Outputs, under --include-dir and --source-dir:
  Corvex/<Header>.h          the feature enumerations of each `enums <Header>` section
  Corvex/<Owner>Features.inc the feature members of Corvex::<Owner>, included inside the class
  EnumEntryNames.cpp         entry names of every enumeration type, in member order

Files whose content is unchanged are left alone, so a table edit rebuilds only
what it touches.
"""

import argparse
import os
import sys

KINDS = ("Integer", "Float", "Boolean", "Command", "String", "Register")
FLAGS = ("nowrap",)

HEADER_PREAMBLES = {
    "CameraDefs": """\
/*
 * Camera feature enumerations.
 *
 * One enumeration per standard camera feature of enumeration type. Members are
 * named <Feature>_<Entry> and numbered from 0 in the order of the feature's
 * entries; the trailing NUM_<FEATURE> constant is the number of entries.
 * These values index the typed enumeration nodes of a camera's node map and
 * are not the register values the camera uses on the wire.
 */
""",
    "TransportLayerDefs": """\
/*
 * Transport-layer feature enumerations.
 *
 * One enumeration per enumeration feature of the system, interface, device and
 * stream node maps. Members are named <Feature>_<Entry> and numbered from 0;
 * the trailing NUM<FEATURE> constant is the number of entries.
 */
""",
}


class TableError(Exception):
    pass


class Enum:
    def __init__(self, name, prefix, count, entries):
        self.name = name
        self.prefix = prefix
        self.count = count
        self.entries = entries  # (member name, entry name or None)


class Member:
    def __init__(self, kind, name, enum_type, flags):
        self.kind = kind
        self.name = name
        self.enum_type = enum_type
        self.flags = flags


def parse(path):
    """Returns ({header: [Enum]}, {owner: [Member]}), both in table order."""
    headers, owners = {}, {}
    current_enums = current_members = None
    enum_names = set()
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, raw in enumerate(lines, 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue

        def fail(message, number=number, raw=raw):
            raise TableError("%s:%d: %s: %s" % (path, number, message, raw.strip()))

        words = line.split()
        keyword = words[0]
        if keyword == "enums":
            if len(words) != 2:
                fail("expected 'enums <Header>'")
            current_enums = headers.setdefault(words[1], [])
            current_members = None
        elif keyword == "enum":
            head, colon, tail = line.partition(":")
            head_words = head.split()
            if not colon or len(head_words) != 4:
                fail("expected 'enum <Type> <Prefix> <CountName>: <Entry>...'")
            if current_enums is None:
                fail("enum outside an 'enums' section")
            _, name, prefix, count = head_words
            if name in enum_names:
                fail("enumeration defined twice")
            enum_names.add(name)
            entries = []
            for word in tail.split():
                if word.startswith("="):
                    entries.append((word[1:], None))
                else:
                    entries.append(("%s_%s" % (prefix, word), word))
            if not entries:
                fail("enumeration without entries")
            current_enums.append(Enum(name, prefix, count, entries))
        elif keyword == "class":
            if len(words) != 2:
                fail("expected 'class <Owner>'")
            if words[1] in owners:
                fail("class listed twice")
            current_members = owners.setdefault(words[1], [])
            current_enums = None
        elif keyword in KINDS or keyword == "Enumeration":
            if current_members is None:
                fail("feature outside a 'class' section")
            fixed = 3 if keyword == "Enumeration" else 2
            if len(words) < fixed:
                fail("missing fields")
            flags = words[fixed:]
            unknown = [flag for flag in flags if flag not in FLAGS]
            if unknown:
                fail("unknown flag %s" % unknown[0])
            if any(member.name == words[1] for member in current_members):
                fail("member listed twice")
            enum_type = words[2] if keyword == "Enumeration" else None
            current_members.append(Member(keyword, words[1], enum_type, flags))
        else:
            fail("unknown line kind '%s'" % keyword)
    for owner, members in owners.items():
        for member in members:
            if member.enum_type is not None and member.enum_type not in enum_names:
                raise TableError(
                    "%s: %s.%s uses unknown enumeration %s"
                    % (path, owner, member.name, member.enum_type)
                )
    return headers, owners


def enum_header(header, enums):
    out = ["#pragma once", ""]
    preamble = HEADER_PREAMBLES.get(header)
    if preamble:
        out.append(preamble)
    out.append("// Generated from sdk/features/features.txt; edit the table, not this file.")
    out += ["", "namespace Corvex", "{", ""]
    for enum in enums:
        out.append("enum %s : int" % enum.name)
        out.append("{")
        out += ["    %s," % member for member, _ in enum.entries]
        out.append("    %s" % enum.count)
        out += ["};", ""]
    out.append("}  // namespace Corvex")
    return "\n".join(out) + "\n"


def members_inc(owner, members):
    out = [
        "// Feature members of Corvex::%s, included inside the class." % owner,
        "// Generated from sdk/features/features.txt; edit the table, not this file.",
    ]
    for member in members:
        if member.kind == "Enumeration":
            out.append(
                'GenApi::IEnumerationT<%s>& %s = m_features->Enumeration<%s>("%s", "%s");'
                % (member.enum_type, member.name, member.enum_type, member.name, member.enum_type)
            )
        else:
            out.append(
                'GenApi::I%s& %s = m_features->%s("%s");'
                % (member.kind, member.name, member.kind, member.name)
            )
    return "\n".join(out) + "\n"


def entry_names_source(headers):
    enums = sorted(
        (enum for section in headers.values() for enum in section), key=lambda enum: enum.name
    )
    out = [
        "// Entry names of the feature enumeration types, in member order.",
        "// Generated from sdk/features/features.txt; edit the table, not this file.",
        "",
        '#include "Corvex/FeatureRefs.h"',
        "",
        "#include <map>",
        "",
        "namespace Corvex::internal",
        "{",
        "",
        "const std::vector<std::string>& EnumEntryNames(const std::string& enumTypeName)",
        "{",
        "    static const std::map<std::string, std::vector<std::string>> table = {",
    ]
    for enum in enums:
        names = ", ".join('"%s"' % entry for _, entry in enum.entries if entry is not None)
        out.append('        {"%s", {%s}},' % (enum.name, names))
    out += [
        "    };",
        "    static const std::vector<std::string> none;",
        "    const auto it = table.find(enumTypeName);",
        "    return it == table.end() ? none : it->second;",
        "}",
        "",
        "}  // namespace Corvex::internal",
    ]
    return "\n".join(out) + "\n"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("table")
    parser.add_argument("--include-dir", required=True, help="receives Corvex/*.h and Corvex/*.inc")
    parser.add_argument("--source-dir", required=True, help="receives EnumEntryNames.cpp")
    args = parser.parse_args(argv)
    try:
        headers, owners = parse(args.table)
    except TableError as error:
        print("error: %s" % error, file=sys.stderr)
        return 1
    corvex_dir = os.path.join(args.include_dir, "Corvex")
    for header, enums in headers.items():
        write_if_changed(os.path.join(corvex_dir, header + ".h"), enum_header(header, enums))
    for owner, members in owners.items():
        write_if_changed(
            os.path.join(corvex_dir, owner + "Features.inc"), members_inc(owner, members)
        )
    write_if_changed(
        os.path.join(args.source_dir, "EnumEntryNames.cpp"), entry_names_source(headers)
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
