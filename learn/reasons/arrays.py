"""What the standard says of the elements of an array variable whose
initialisation an exception ends: the rule rules.py chooses before the stack
unwinding of automatic objects in general."""

from learn.record.naming import in_force

from .library import CPPREFERENCE, code


RULES = {
    "array-element-unwound": ("[except.ctor]", CPPREFERENCE + "language/throw#Stack_unwinding"),
}


def element_of(entry, row):
    """(the array's place, without the last subscript) of `entry` at `row`,
    where it is an element of an array variable; else None."""
    place = in_force(entry["places"], row["row"])
    if place["kind"] != "variable" or not place["path"] or "index" not in place["path"][-1]:
        return None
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
            f"built [except.ctor]. So {entry['name']} is destroyed now.")
