"""What the standard says of the objects of a structured binding
declaration: its own unnamed variable, whose members, elements or held
objects its names refer to [dcl.struct.bind]."""
import re

from learn.record.naming import in_force

from .library import CPPREFERENCE, code
from .operations import block_phrase, own_parts

RULES = {
    "binding-array-element-built": ("[dcl.struct.bind]",
                                    CPPREFERENCE + "language/structured_binding"),
    "binding-array-element-destroyed": ("[dcl.struct.bind]",
                                        CPPREFERENCE + "language/structured_binding"),
}

UNNAMED = ("A structured binding declaration first introduces a variable with a unique name, "
           "which the program does not see")
# `auto [a, b] = e;`, `const auto [a, b]{e};`: a declaration whose own
# variable is a copy, not a reference; its names, and how it is initialised.
DECLARATION = re.compile(r"\bauto\s*\[\s*(\w+(?:\s*,\s*\w+)*)\s*\]\s*([=({])")


def tuple_phrase(entry):
    return (f"{UNNAMED}, here a {code(entry['storage']['owned_by'])}; as `std::tuple_size` is "
            "specialised for its type, each name the declaration declares refers to the object "
            "that `get` of that variable returns, here an element it holds [dcl.struct.bind].")


def element_built(row, entry, _facts):
    return (tuple_phrase(entry) + f" Now {entry['name']} is built, as that variable is "
            "initialised." + own_parts(row, entry))


def element_destroyed(_row, entry):
    return (tuple_phrase(entry) + " That variable has automatic storage duration, so it is "
            "destroyed on exit from its block [stmt.dcl], and what it holds with it: so "
            f"{entry['name']} is destroyed now.")


def member_phrase(entry, whole):
    """Where `entry` is a member of a structured binding declaration's own
    variable that one of its names refers to, what that says; else ""."""
    binding = (entry["role"] or {}).get("binding")
    if not binding:
        return ""
    return (f" {UNNAMED}, here {whole['name']}, and each name it declares refers to a member "
            f"of it [dcl.struct.bind]: {code(binding)} refers to "
            f"{code(entry['role'].get('member'))}.")


def array_element(entry, facts):
    """(the name, its index, the initializer's form "=", "(" or "{") where
    `entry` is an element of the unnamed array of a structured binding
    declaration that copies an array, one a name of it names: g++ gives each
    name as a variable at its element's place. The declaration is the
    statement that built it; where no row built it, None."""
    construction, storage = entry["construction"], entry["storage"]
    if entry["whole"] is not None or storage["kind"] != "automatic" or storage["owner"] or \
            not construction or construction["first"] is None:
        return None
    place = in_force(facts.names.objects[entry["id"]]["places"], construction["first"])
    if place.get("kind") != "variable" or place["path"] or not place.get("variable"):
        return None
    built = facts.rows.get(construction["first"], {})
    found = DECLARATION.search(built.get("statement") or "")
    if built.get("function") != storage["function"] or found is None:
        return None
    names = [name.strip() for name in found.group(1).split(",")]
    if place["variable"] not in names:
        return None
    return place["variable"], names.index(place["variable"]), found.group(2)


def array_phrase(found):
    name, index, form = found
    how = "copy-initialised" if form == "=" else "direct-initialised"
    return (f"{UNNAMED}; where its initializer is an array and the declaration has no `&`, "
            "that variable is an array of the same type, each of its elements "
            f"{how} from the corresponding element of the initializer's array; each name the "
            "declaration declares, in order, names an lvalue that refers to one of its "
            f"elements, and is no variable of its own [dcl.struct.bind]: {code(name)} refers to "
            f"element {index}.")


def array_element_built(row, entry, facts):
    source = facts.objects[row["moved_from"]]
    kind = next((move["kind"] for move in source["moves"] if move["into"] == entry["id"]),
                "copy or move")
    return (array_phrase(array_element(entry, facts)) + f" Here the {kind} constructor of "
            f"{code(entry['type'])} builds it from {source['name']} [class.copy.ctor].")


def array_element_destroyed(row, entry, facts):
    return (array_phrase(array_element(entry, facts)) + " That array has automatic storage "
            "duration, so it is destroyed on exit from its block, its elements with it "
            f"[stmt.dcl]: control is leaving {block_phrase(entry, row)}, so {entry['name']} is "
            "destroyed now.")
