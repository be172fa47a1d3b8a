"""What an assignment does to the objects inside the one assigned: a
`std::optional`'s or a `std::variant`'s builds the value it holds where it
held none, or assigns to it; a whole's implicitly-defined assignment
operator assigns each of its subobjects in turn."""
import re

from learn.record import closures

from .library import class_named

# An assignment statement's left operand, a variable's name alone or with
# its members'.
ASSIGNMENT = re.compile(r"^\s*([\w.]+)\s*=[^=]")

BUILT = {
    "std::optional::operator=":
        ("An assignment to a `std::optional` that holds no value, of a value or of a "
         "`std::optional` that holds one, initialises the value it holds from the source, as "
         "if by direct-non-list-initialisation, and assigns nothing [optional.assign]: so "
         "this assignment builds {name}."),
    "std::variant::operator=":
        ("An assignment to a `std::variant` of a value of another alternative than the one "
         "it holds, or of a `std::variant` that holds another, destroys the value it holds, "
         "if any, and then holds a value of the new alternative, built from the source "
         "[variant.assign]: here that is {name}."),
}
ASSIGNED = {
    "std::optional::operator=":
        ("A `std::optional` that holds a value, assigned a value or a `std::optional` that "
         "holds one, assigns the source to the value it holds [optional.assign]."),
    "std::variant::operator=":
        ("A `std::variant` assigned a value of the alternative it holds, or a "
         "`std::variant` that holds the same alternative, assigns the source to the value it "
         "holds [variant.assign]."),
}


def held_by_assigned(row, entry, facts):
    """Whether `entry` is the value held by the variable that the row's
    statement assigns to, through that standard object's `operator=`."""
    found = ASSIGNMENT.match(row["statement"] or "")
    places = [place for place in facts.names.objects[entry["id"]]["places"]
              if place["from"] <= row["row"]]
    if found is None or not places or not row["running"]:
        return False
    place = places[-1]
    if place["kind"] != "variable" or place["function"] != row["function"] or \
            place["path"][-1:] != [{"within": True}]:
        return False
    left = [place["variable"]] + [step.get("member") for step in place["path"][:-1]]
    return ".".join(map(str, left)) == found.group(1)


def note(table, row, entry, facts):
    """The table's sentence for the standard object's `operator=` that the
    row's special member function runs through, or ""."""
    text = table.get(row["running"].get("via") or "") if row["running"] else None
    if text is None or not held_by_assigned(row, entry, facts):
        return ""
    return " " + text.format(name=entry["name"])


def built(row, entry, facts):
    return note(BUILT, row, entry, facts)


def declares_assignment(class_name, facts):
    """Whether the program's sources declare an assignment operator of the
    class named `class_name` (its last name): where they do, the whole's
    assignment is the program's own, of its own order."""
    name = re.escape(class_name.rsplit("::", 1)[-1])
    declared = re.compile(rf"\b{name}\s*&\s*operator\s*=\s*\(|\b{name}\s*::\s*operator\s*=")
    return any(declared.search(text) for text in facts.sources.values())


def whole_assignment(chain, whole):
    """"copy" or "move" where the function that called the row's own is
    `whole`'s assignment operator, as the chain shows it; else None."""
    if whole is None or len(chain) < 2:
        return None
    if chain[-2].startswith(f"{whole['type']}::operator=("):
        return "move" if chain[-2].endswith("&&)") else "copy"
    if whole["type"] == closures.UNNAMED_CLASS:
        return next((kind for kind in ("copy", "move")
                     if chain[-2] == f"the unnamed class's {kind} assignment"), None)
    return None


def of_whole(row, entry, facts):
    """What a subobject's assignment tells of its whole's, where the
    whole's assignment operator, defined by the compiler, runs it; or ""."""
    whole = facts.objects[entry["whole"]] if entry["whole"] is not None else None
    kind = whole_assignment(row["chain"], whole)
    if kind is None or declares_assignment(whole["type"], facts):
        return ""
    return (f" It runs as part of the assignment of {whole['name']}: "
            f"{class_named(whole['type'])} declares "
            f"no assignment operator, and its {kind} assignment operator, which runs here, is "
            "defined by the compiler: it assigns the direct bases first, in the order they are "
            "declared, and then the members, in the order the class declares them, each by its "
            "own assignment [class.copy.assign].")


def assigned(row, entry, facts):
    return note(ASSIGNED, row, entry, facts) + of_whole(row, entry, facts)
