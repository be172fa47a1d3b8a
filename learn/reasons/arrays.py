"""What the standard says of the elements of an array variable, or of an
array a new-expression makes, whose initialisation an exception ends: the
rules rules.py chooses before the stack unwinding of automatic objects, and
the destruction of heap objects, in general; and of the elements of a
`std::array` that a braced list initialises."""
import re

from learn.record.naming import in_force

from .library import CPPREFERENCE, code


RULES = {
    "array-element-unwound": ("[except.ctor]", CPPREFERENCE + "language/throw#Stack_unwinding"),
    "array-new-unwound": ("[except.ctor]", CPPREFERENCE + "language/new#Construction"),
    "braced-array-element-built": ("[dcl.init.aggr]",
                                   CPPREFERENCE + "language/aggregate_initialization"),
}
# A declaration of an array variable, or of a `std::array` one, with a braced
# initializer: the variable's name, and "std::array" for the latter.
BRACED_ARRAY = re.compile(r"\b(?:(std::array)\s*<[^;]*>\s*(\w+)|(\w+)\s*\[[^\]]*\])"
                          r"\s*(?:=\s*)?\{")


def element_of(entry, row):
    """(the array's place, without the last subscript) of `entry` at `row`,
    where it is an element of an array variable or of an array member; else
    None."""
    place = in_force(entry["places"], row["row"])
    if place["kind"] not in ("variable", "part") or not place["path"] or \
            "index" not in place["path"][-1]:
        return None
    if place["kind"] == "part":
        return ("part", place["whole"], str(place["path"][:-1]))
    return (place["variable"], place["function"], place["call"], str(place["path"][:-1]))


def unwound_rule(row, entry, facts):
    """("array-element-unwound", its text) where the exception being unwound
    left the constructor of another element of `entry`'s array; else None."""
    array = element_of(entry, row)
    exception = facts.exceptions[row["unwinding"]]
    if array is None or not any(element_of(facts.objects[number], row) == array
                                for number in exception["left"] if number != entry["id"]):
        return None
    return "array-element-unwound", element_unwound


def element_unwound(row, entry, facts):
    exception = facts.exceptions[row["unwinding"]]
    array = element_of(entry, row)
    failed = next(facts.objects[number] for number in exception["left"]
                  if number != entry["id"] and element_of(facts.objects[number], row) == array)
    kind = f" of type {code(exception['type'])}" if exception.get("type") else ""
    return ("The constructor is called for each element of an array of class objects in the "
            "order of their subscripts [class.init], and the exception" + kind + " left the "
            f"constructor of {failed['name']}, which ends the initialisation of the array: the "
            "destructor is invoked for each element whose initialisation had completed, in the "
            "reverse order of the completion of their construction, and no later element is "
            f"built [except.ctor]. So {entry['name']} is destroyed now."
            + whole_left(entry, exception, facts))


def whole_left(entry, exception, facts):
    """Where the array is a member, what the exception does to its whole."""
    whole = facts.objects[entry["whole"]] if entry["whole"] is not None else None
    if whole is None or whole["id"] not in exception["left"]:
        return ""
    return (f" The array is a member of {whole['name']}, and the exception leaves its "
            "constructor in turn: its other parts whose construction had completed are "
            f"destroyed after the array, and the lifetime of {whole['name']} never begins "
            "[except.ctor] [basic.life].")


def new_unwound_rule(row, entry, facts):
    """("array-new-unwound", its text) where an element of an array that a
    new-expression makes is destroyed by the stack unwinding of the statement
    that made it, by no delete[] and no owner: only the new-expression's own
    initialisation, ended by an exception, does that; else None."""
    storage, construction = entry["storage"], entry["construction"]
    owned = storage.get("owner") == "array" and not storage.get("deleted")
    if row["unwinding"] is None or not owned or row["running"].get("via") or \
            not construction or construction["first"] is None:
        return None
    made = facts.rows[construction["first"]]
    if (made["file"], made["statement"], made["function"]) != \
            (row["file"], row["statement"], row["function"]):
        return None
    return "array-new-unwound", new_element_unwound


def new_element_unwound(row, entry, facts):
    exception = facts.exceptions[row["unwinding"]]
    kind = f" of type {code(exception['type'])}" if exception.get("type") else ""
    return ("A new-expression that makes an array of class objects initialises its elements "
            "in the order of their subscripts [class.init], and the exception" + kind + " ends "
            "that initialisation before it completes: the destructor is invoked for each "
            "element whose initialisation had completed, in the reverse order of the "
            "completion of their construction [except.ctor], and the new-expression then "
            "frees the array's storage by its deallocation function [expr.new]. So "
            f"{entry['name']} is destroyed now.")


def braced_array_element(row, entry, facts):
    """(its index, whether the array is a `std::array`) where `entry` is an
    element of an array variable that the row's statement declares with a
    braced list, built from no object of the record; else None."""
    place = in_force(facts.names.objects[entry["id"]]["places"], row["row"])
    found = BRACED_ARRAY.search(row["statement"] or "")
    if found is None or row["moved_from"] is not None or entry["whole"] is not None:
        return None
    if place["kind"] != "variable" or len(place["path"]) != 1 or "index" not in place["path"][0]:
        return None
    variable = found.group(2) or found.group(3)
    declared = (place["variable"], place["function"]) == (variable, row["function"])
    return (place["path"][0]["index"], found.group(1) is not None) if declared else None


def braced_array_built(row, entry, facts):
    index, standard = braced_array_element(row, entry, facts)
    what = ("A `std::array` is an aggregate that holds its elements as an array "
            "[array.overview], and a braced list initialises it as an aggregate, with no "
            "constructor of `std::array`:" if standard else
            "An array is an aggregate, and a braced list initialises it as one:")
    return (f"{what} each element in order, copy-initialised from its initializer in the list, "
            "or, past the list's end, from an empty initializer list [dcl.init.aggr]. So "
            f"{entry['name']}, its element {index}, is built now.")
