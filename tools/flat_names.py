"""The flat functions of an extension module against a list of expected names.

    python3 tools/flat_names.py --module _PyCorv --expected wrap/flat_names.txt
        prints, family by family, the names the module lacks and the names it
        has beyond the list (exit status 1 when they differ);
    python3 tools/flat_names.py --module _PyCorv --document reference.md
        prints the flat names a Markdown document writes in backticks that the
        module does not have (names of its classes' families only);
    python3 tools/flat_names.py --module _PyCorv --write wrap/flat_names.txt
        writes the module's names, one a line, sorted.

Families: <Class>_swigregister, new_, delete_, disown_, the members reached
through a smart pointer (_SWIG_<Ptr>_), data-member readers and writers
(_get, _set), methods, and free functions. The module must be importable
(PYTHONPATH=build/python).
"""

import argparse
import collections
import importlib
import re
import sys
import types

POINTER_PREFIX = re.compile(r"^_SWIG_[A-Za-z]+Ptr_")


def flat_names(module):
    """The module's method table: the built-in functions bound to it."""
    return {
        name
        for name, value in vars(module).items()
        if isinstance(value, types.BuiltinFunctionType) and value.__self__ is module
    }


def classes_of(names):
    return sorted(
        (n[: -len("_swigregister")] for n in names if n.endswith("_swigregister")),
        key=len,
        reverse=True,
    )


def family(name, classes):
    if name.endswith("_swigregister"):
        return "registration"
    for prefix in ("new_", "delete_", "disown_"):
        if name.startswith(prefix):
            return prefix.rstrip("_")
    if POINTER_PREFIX.match(name):
        return "through a smart pointer"
    owner = next((c for c in classes if name.startswith(c + "_")), None)
    if owner is None:
        return "free function"
    if name.endswith("_get"):
        return "reader"
    if name.endswith("_set"):
        return "writer"
    return "method"


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def named_in_document(path, module, names):
    """Flat names a Markdown document writes in backticks, for the module's
    classes (names of the module's constants left aside)."""
    classes = classes_of(names)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = set()
    for code in re.findall(r"`([^`]+)`", text):
        for word in re.findall(r"\b[A-Za-z_][A-Za-z0-9_]*\b", code):
            if word.endswith("_") or (hasattr(module, word) and word not in names):
                continue  # a prefix written alone, or a constant
            if word.startswith(("new_", "delete_", "disown_")) or any(
                word.startswith(c + "_") for c in classes
            ):
                found.add(word)
    return found


def by_family(names, classes):
    groups = collections.defaultdict(list)
    for name in sorted(names):
        groups[family(name, classes)].append(name)
    return groups


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--module", required=True)
    parser.add_argument("--expected", help="the list of expected names, one a line")
    parser.add_argument("--document", help="a Markdown document naming flat functions")
    parser.add_argument("--write", help="write the module's names to this file")
    args = parser.parse_args(argv)
    module = importlib.import_module(args.module)
    names = flat_names(module)
    classes = classes_of(names)
    counts = collections.Counter(family(n, classes) for n in names)
    print(
        "%d flat functions: %s"
        % (len(names), ", ".join("%s %d" % kv for kv in sorted(counts.items())))
    )
    status = 0
    if args.write:
        with open(args.write, "w", encoding="utf-8") as f:
            f.write("".join(n + "\n" for n in sorted(names)))
    if args.expected:
        expected = read_list(args.expected)
        for title, group in (("missing", expected - names), ("beyond the list", names - expected)):
            for fam, members in sorted(by_family(group, classes).items()):
                status = 1
                print("%s (%s, %d): %s" % (title, fam, len(members), " ".join(members)))
    if args.document:
        absent = named_in_document(args.document, module, names) - names
        for fam, members in sorted(by_family(absent, classes).items()):
            status = 1
            print(
                "named in the document, absent (%s, %d): %s"
                % (fam, len(members), " ".join(members))
            )
    return status


if __name__ == "__main__":
    sys.exit(main())
