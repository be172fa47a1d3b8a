"""What a `return` does to the object it gives its caller: a returned
prvalue initialises the call's result object itself, and a returned
parameter is moved from, never elided."""
import re

from learn.record.naming import in_force

from .library import CPPREFERENCE, code

RULES = {"returned-built": ("[stmt.return]", CPPREFERENCE + "language/copy_elision")}

RETURN = re.compile(r"\breturn\b")


def returns(row):
    """Whether the row's statement holds a `return`."""
    return RETURN.search(row["statement"] or "") is not None


def called_in(row, entry):
    """Whether `entry` is a parameter of a function that the row's statement
    calls, as `return g(T(1));` initialises g's from its argument."""
    storage = entry["storage"]
    if storage["kind"] != "parameter" or not storage["function"]:
        return False
    name = storage["function"].rsplit("::", 1)[-1]
    return re.search(rf"\b{re.escape(name)}\s*[(<]", row["statement"] or "") is not None


def result_object(row, entry):
    """Whether `row`'s constructor, run by a `return` of the row's function
    with no object to copy or move from, builds a variable or a parameter of
    another function that the statement does not call: the call's result
    object."""
    storage = entry["storage"]
    return row["moved_from"] is None and entry["whole"] is None and returns(row) and \
        storage["kind"] in ("automatic", "parameter") and \
        storage["function"] not in (None, row["function"]) and not called_in(row, entry)


def built(row, entry, _facts):
    function = code(row["function"])
    given = (f" As a parameter of {code(entry['storage']['function'])} it is initialised from "
             "its argument, the result of this call [expr.call]."
             if entry["storage"]["kind"] == "parameter" else "")
    return ("A `return` statement copy-initialises the result object of its call from its "
            f"operand [stmt.return], and here that result object is {entry['name']}: its "
            f"constructor runs now, in the `return` of {function}, on that object itself. From "
            "C++17 a prvalue initialises its result object directly, so no temporary is made "
            "for it and nothing is copied or moved into it [dcl.init]." + given)


def names_local(row, source, facts):
    """Whether the row's `return` names `source`, a local variable of the
    row's function, alone."""
    place = in_force(facts.names.objects[source["id"]]["places"], row["row"])
    if place.get("kind") != "variable" or place["path"] or \
            place.get("storage") != "automatic" or place["function"] != row["function"]:
        return False
    return re.search(rf"\breturn\s+{re.escape(place['variable'])}\s*;",
                     row["statement"] or "") is not None


def returned_local(row, entry, source, facts):
    """Why a `return` that names a local variable of its function moves it
    into the `std::optional` the function returns, or ""."""
    move = next((move for move in source["moves"] if move["into"] == entry["id"]), None)
    if row["running"].get("via") != "std::optional::optional" or move is None or \
            move["kind"] != "move" or not names_local(row, source, facts):
        return ""
    return (f" The operand of this `return` names {source['name']}, a local variable of the "
            "function, so the constructor that initialises the returned object is chosen first "
            "as if the operand were an rvalue [class.copy.elision]. The function returns a "
            "`std::optional`, whose converting constructor takes it so and initialises the value "
            "it contains from it, as if by direct-non-list-initialisation from "
            "`std::forward<U>(v)` [optional.ctor]: so, though the operand is an lvalue, a move "
            "constructor builds that value.")


def returned_parameter(row, entry, source, facts):
    """Why the result object is built from a parameter, or a local that
    the row's function returns by its name, or ""."""
    storage = source["storage"]
    if storage["kind"] == "automatic":
        return returned_local(row, entry, source, facts)
    if storage["kind"] != "parameter" or storage["function"] != row["function"] or \
            entry["storage"]["function"] in (None, row["function"]) or called_in(row, entry):
        return ""
    variable = in_force(facts.names.objects[source["id"]]["places"], row["row"]).get("variable")
    if not variable or not re.search(rf"\breturn\s+{re.escape(variable)}\s*;",
                                     row["statement"] or ""):
        return ""
    chosen = ("so the move constructor is chosen" if row["running"]["name"].endswith("&&)")
              else "so a move constructor is chosen where one fits; here none does")
    return (f" A `return` of a function's parameter is never elided: the result object, here "
            f"{entry['name']}, is initialised from the parameter [class.copy.elision]. As the "
            "operand names a parameter of the function, it is taken as an rvalue first, "
            f"{chosen} [class.copy.elision].")


def from_prvalue(row, entry, facts):
    """Why a variable whose initializer is a prvalue of its own class, as
    `T t = T(1);` is, is built with no temporary, or ""."""
    storage = facts.names.objects[entry["id"]]["storage"]
    place = in_force(facts.names.objects[entry["id"]]["places"], row["row"])
    # A whole variable of the function that runs the statement, built from no source.
    own = storage["kind"] == "automatic" and storage["function"] == row["function"] and \
        row["moved_from"] is None and entry["whole"] is None
    if not own or place.get("kind") != "variable" or place["path"] or not place.get("variable"):
        return ""
    initialised = rf"\b{re.escape(place['variable'])}\s*(=|\()\s*" \
        rf"{re.escape(entry['type'])}\s*[({{]"
    if not re.search(initialised, row["statement"] or ""):
        return ""
    return (f" The initializer of {entry['name']} is a prvalue of its own class: from C++17 "
            "such a prvalue initialises the object itself, so this constructor runs on "
            f"{entry['name']} directly, and no temporary is made, copied or moved for it "
            "[dcl.init].")
