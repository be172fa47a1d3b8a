"""An object that a braced list makes for a `std::initializer_list`: an
element of the list's backing array, built, copied from and destroyed; and a
range-based `for`'s range, which a reference of the loop's own holds."""
from . import outlives
from .library import CPPREFERENCE, capitalised, class_named, code

RULES = {
    "list-element-built": ("[dcl.init.list]", CPPREFERENCE + "utility/initializer_list"),
    "list-element-destroyed": ("[dcl.init.list]", CPPREFERENCE + "utility/initializer_list"),
    "list-copied": ("[dcl.init.list]", CPPREFERENCE + "utility/initializer_list"),
}

BACKING = ("A braced list that initialises a `std::initializer_list<E>` makes an array of "
           "`const E`, its backing array, each element copy-initialised from its initializer, "
           "and the list refers to that array; the array lives as long as the "
           "`std::initializer_list` object first initialised from it, as a temporary bound to "
           "a reference would [dcl.init.list].")


def bound_list(entry, facts):
    """The reference place that holds the list whose backing array `entry`
    is an element of, or None: a temporary that a reference reaches as an
    element of what it refers to."""
    raw = facts.names.objects[entry["id"]]
    storage = raw["storage"]
    steps = [step for place in raw["places"] for step in place.get("path", [])]
    if storage["kind"] != "temporary" or not storage["bound_to"] or \
            not any("element" in step for step in steps):
        return None
    return storage["bound_to"][0]


def copied_by_list(row, facts):
    """Whether `row` copies from a backing array: its constructor was reached
    through a function of the standard library that takes a list of the
    source's own type (not of a pair that holds it, say)."""
    source = facts.objects.get(row["moved_from"])
    return bool(row["running"]) and source is not None and source["whole"] is None and \
        source["storage"]["kind"] == "temporary" and \
        row["running"].get("from_list") == source["type"]


def copied_into(entry, facts):
    """The move of `entry` that a function taking its list made, or None."""
    return next((move for move in entry["moves"]
                 if move["first"] in facts.rows and
                 facts.rows[move["first"]]["moved_from"] == entry["id"] and
                 copied_by_list(facts.rows[move["first"]], facts)), None)


def listed(entry, facts):
    return entry["storage"]["kind"] == "temporary" and \
        (bound_list(entry, facts) is not None or copied_into(entry, facts) is not None)


def how_long(entry, facts):
    """How long the list, and so its array, lives."""
    bound = bound_list(entry, facts)
    if bound is None:
        if not outlives.outlives_statement(entry, facts):
            return (" Here the list is bound to no reference and held by no variable that "
                    "outlives the full-expression, so the array, and "
                    f"{entry['name']} with it, lives until that full-expression ends "
                    "[class.temporary].")
        return " " + outlives.life_when_built(entry, facts)
    reference = entry["storage"]["bound_to"]
    if bound.get("range"):
        return (" A range-based `for` binds its range, here that list, to a reference of its "
                f"own declared around the loop, {reference} [stmt.ranged]; the list is a "
                "temporary bound to that reference, and lives as long as it [class.temporary], "
                f"so the array, and {entry['name']} with it, lives until the loop ends.")
    return (f" The list is bound to the reference {reference}, and lives as long as it "
            f"[class.temporary]; so does the array, and {entry['name']} with it.")


def note(entry, facts):
    """What `entry` is, and how long it lives."""
    return (f"an element of the backing array of a `std::initializer_list`. {BACKING}"
            + how_long(entry, facts))


def built(_row, entry, facts):
    return f"Now {entry['name']} is built, " + note(entry, facts)


def destroyed(row, entry, facts):
    bound = bound_list(entry, facts)
    element = (f"{BACKING} {capitalised(entry['name'])} is an element of "
               "such an array")
    if bound is None and outlives.outlives_statement(entry, facts):
        return (f"{element}, and is destroyed only now, after the statement that made it: the "
                "list lived on, held by a variable or a reference; the record does not say "
                "which [class.temporary].")
    if bound is None:
        ends = ("that full-expression is complete" if row["unwinding"] is None else
                "an exception leaves that full-expression")
        return (f"{element}, a temporary that nothing held beyond the full-expression that made "
                f"it [class.temporary]: {ends}, so {entry['name']} is destroyed now.")
    loop = " The loop has ended." if bound.get("range") else ""
    return (f"{element}, and the list is bound to {entry['storage']['bound_to']}, whose "
            f"lifetime ends now [class.temporary]: so {entry['name']} is destroyed.{loop}")


def copied(row, entry, facts):
    source = facts.objects[row["moved_from"]]
    move = next((move for move in source["moves"] if move["into"] == entry["id"]), None)
    kind = move["kind"] if move else "copy or move"
    via = code(row["running"]["via"])
    return (f"The {kind} constructor of {class_named(entry['type'])} builds {entry['name']} from "
            f"{source['name']} [class.copy.ctor]. That is an element of the backing array of "
            f"the `std::initializer_list` that {via} takes, and the elements of that array "
            "are `const` [dcl.init.list]: a move constructor takes a non-`const` rvalue, so "
            "what is taken from a list is copied, not moved.")


def range_note(entry):
    """Why a range-for's range, a temporary, lives until its loop ends."""
    range_of = entry["storage"].get("range_of")
    if not range_of:
        return ""
    return (f" The container is {range_of}: a range-based `for` binds its range to a "
            "reference of its own, declared around the loop [stmt.ranged], and a temporary "
            "bound to a reference lives as long as the reference [class.temporary], so "
            "the range lives until the loop ends.")
