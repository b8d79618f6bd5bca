"""Reader of a feature table: the enumerations of feature values and, per
owning class, the feature members, in table order.

    # comment                       (blank lines and comments anywhere)
    enums <Header>                  enumerations below belong to <Header>
    enum <Type> <Prefix> <CountName>: <Entry> <Entry> ...   (=NAME: a member spelled NAME)
    class <Owner>                   feature lines below are members of <Owner>
    <Kind> <Name> [flags]           Kind: Integer Float Boolean Command String Register
    Enumeration <Name> <Type> [flags]

Flags are words after the fixed fields; `nowrap` leaves the member out of the
binding, other flags are not the binding's concern.
"""

from .model import DeclError, did_you_mean

KINDS = ("Integer", "Float", "Boolean", "Command", "String", "Register", "Enumeration")


class Feature:
    def __init__(self, kind, name, type_name, flags, where):
        self.kind, self.name, self.type_name, self.flags, self.where = (
            kind,
            name,
            type_name,
            flags,
            where,
        )

    @property
    def wrapped(self):
        return "nowrap" not in self.flags


class FeatureTable:
    def __init__(self, path):
        self.path = path
        self.enums = []  # enumeration type names, in table order
        self.owners = {}  # owner -> [Feature], in table order

    def features_of(self, owner, where):
        if owner not in self.owners:
            raise DeclError(
                "%s: the feature table %s has no class %r%s"
                % (where, self.path, owner, did_you_mean(owner, self.owners))
            )
        return [f for f in self.owners[owner] if f.wrapped]


def read_feature_table(path, where):
    """Reads the table at `path`; `where` (file:line) names who asked for it."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise DeclError("%s: cannot read the feature table: %s" % (where, e)) from None
    return parse_feature_table(lines, path)


def parse_feature_table(lines, path):
    table = FeatureTable(path)
    owner = None
    for number, line in enumerate(lines, 1):
        here = "%s:%d" % (path, number)
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        head = words[0]
        if head == "enums":
            if len(words) != 2:
                raise DeclError("%s: 'enums' names one header" % here)
        elif head == "enum":
            if len(words) < 4 or not words[3].endswith(":"):
                raise DeclError(
                    "%s: an enumeration reads 'enum Type Prefix CountName: Entry ...'" % here
                )
            table.enums.append(words[1])
        elif head == "class":
            if len(words) != 2:
                raise DeclError("%s: 'class' names one owner" % here)
            owner = words[1]
            table.owners.setdefault(owner, [])
        elif head in KINDS:
            fixed = 3 if head == "Enumeration" else 2
            if len(words) < fixed:
                raise DeclError(
                    "%s: a feature reads '%s'"
                    % (here, "Enumeration Name Type" if head == "Enumeration" else head + " Name")
                )
            if owner is None:
                raise DeclError("%s: feature %s comes before any 'class' line" % (here, words[1]))
            type_name = words[2] if head == "Enumeration" else None
            table.owners[owner].append(Feature(head, words[1], type_name, words[fixed:], here))
        else:
            raise DeclError(
                "%s: unknown feature table line %r%s"
                % (here, head, did_you_mean(head, KINDS + ("enums", "enum", "class")))
            )
    return table
