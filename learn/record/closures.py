"""The type of an object whose class the program never named: gdb calls a
closure's class `struct {...}`, a name the learner never wrote. A closure's
class is unnamed [expr.prim.lambda.closure]; the record calls it by the
lambda that made it, found through its captures: a capture built by the
lambda-expression itself (not copied or moved from another closure's) is
built on the line of that expression.

  name_types(objects, rows) rewrites each such object's "type" in place;
  operation(name) is how a chain shows a function of a closure's class.
"""
import re

# What gdb shows for a class without a name, and g++'s names of a closure.
UNNAMED = re.compile(r"^(?:struct|class|union) \{\.\.\.\}$|lambda")
# gdb's names of an unnamed class's special member functions.
SPECIAL = re.compile(r"^(~?)<(lambda|constructor)>\((.*)\)$")
# gdb's name of an unnamed class's assignment operator.
ASSIGNMENT = re.compile(r"^operator=\((?:const )?(?:struct|class|union) \{\.\.\.\} ?(&&?)\)$")
# The type of a closure whose lambda's line the record cannot tell.
CLOSURE = "closure of a lambda"
CLOSURE_ON = "closure of the lambda on line {line}"
# An unnamed class with no capture seen: maybe no closure at all.
UNNAMED_CLASS = "object of an unnamed class"


def is_closure_type(type_name):
    """Whether `type_name` is one this module gives an unnamed class."""
    return type_name == UNNAMED_CLASS or type_name.startswith("closure of ")


def name_types(objects, rows):
    by_id = {entry["id"]: entry for entry in objects}
    source_of = {move["into"]: entry["id"] for entry in objects for move in entry["moves"]}
    lines = {row["row"]: row["line"] for row in rows}
    for entry in objects:
        if not UNNAMED.search(entry["type"]):
            continue
        captures = [other for other in objects if any(
            place["kind"] == "capture" and place.get("whole") == entry["id"]
            for place in other["places"])]
        if not captures:
            entry["type"] = UNNAMED_CLASS
            continue
        entry["type"] = CLOSURE
        for capture in captures:
            first = capture
            while first["id"] in source_of and is_capture(by_id[source_of[first["id"]]]):
                first = by_id[source_of[first["id"]]]
            built = (first["construction"] or {}).get("first")
            if built is not None and lines.get(built) is not None:
                entry["type"] = CLOSURE_ON.format(line=lines[built])
                break


def is_capture(entry):
    return any(place["kind"] == "capture" for place in entry["places"])


def special_kind(name):
    """"constructor" or "destructor" where `name` is gdb's name of one of
    the constructors or the destructor of an unnamed class that is no
    closure's, which no scope of the class's name prefixes; else None. (A
    closure's are left functions of its own: the record follows a closure
    by its captures.)"""
    special = SPECIAL.match(name)
    if special is None or special.group(2) != "constructor":
        return None
    return "destructor" if special.group(1) else "constructor"


def operation(name):
    """A function as a row's chain shows it, an unnamed class's by what it
    is: gdb calls a closure's implicit constructors and destructor
    `<lambda>`, any other unnamed class's `<constructor>`, a closure's
    function call operator `{lambda()#1}::operator()`, and an unnamed
    class's assignment by the `struct {...}` it takes."""
    special = SPECIAL.match(name)
    if special:
        tilde, which, parameters = special.groups()
        whose = "the closure's" if which == "lambda" else "the unnamed class's"
        if tilde:
            return f"{whose} destructor"
        kind = "move " if "&&" in parameters else "copy " if "&" in parameters else ""
        return f"{whose} {kind}constructor"
    if "{lambda" in name:
        return "the body of a lambda"
    assigns = ASSIGNMENT.match(name)
    if assigns:
        return f"the unnamed class's {'move' if assigns.group(1) == '&&' else 'copy'} assignment"
    return name
