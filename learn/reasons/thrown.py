"""Why a `throw` whose operand names a local variable moves it into the
exception object."""
import re

# A throw-expression whose operand is a name alone.
THROW_NAME = re.compile(r"\bthrow\s+(\w+)\s*;")


def handler_parameter(source, facts):
    """Whether `source` is a handler's parameter, built from an exception
    object, which the rule below leaves out."""
    return any(move["into"] == source["id"] for other in facts.objects.values()
               if other["storage"]["kind"] == "exception" for move in other["moves"])


def named_local(row, source, facts):
    """Whether the row's `throw` names `source` as a local variable, not a
    parameter, of the function that throws."""
    found = THROW_NAME.search(row["statement"] or "")
    places = [place for place in facts.names.objects[source["id"]]["places"]
              if place["from"] <= row["row"]]
    if found is None or not places or handler_parameter(source, facts):
        return False
    place = places[-1]
    return place["kind"] == "variable" and place["storage"] == "automatic" and \
        not place["path"] and (place["variable"], place["function"]) == \
        (found.group(1), row["function"])


def local_operand(row, entry, facts):
    """What the move of a local named by a `throw` into the exception
    object tells, or "": a move constructor chosen for an lvalue operand."""
    source = facts.objects.get(row["moved_from"])
    if entry["storage"]["kind"] != "exception" or source is None:
        return ""
    move = next((move for move in source["moves"] if move["into"] == entry["id"]), None)
    if move is None or move["kind"] != "move" or not named_local(row, source, facts):
        return ""
    return (f" The operand names {source['name']}, a local variable of the function that "
            "throws, not a parameter: where the scope of such a variable does not extend beyond "
            "the innermost try-block around the `throw` (if there is one), the constructor "
            "that initialises the exception object is chosen first as if the operand were an "
            "rvalue [class.copy.elision], and so, though the operand is an lvalue, a move "
            "constructor builds it here.")
