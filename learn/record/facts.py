"""The facts the probe writes under gdb and the builder reads: their format,
the constructors the probe and the tests make them with, and `validate`,
which the builder calls before it reads any.

The facts are one JSON object a line, an event, in the order they happened:

  start        {"main": {"file", "line"} or null}: where main is defined
  write        {"data": the bytes written to standard output, "frames",
               "objects", "names"?, "parameters"?}
  throw        {"exception": the type thrown or null, "frames", "objects"?,
               "thrown"?: the exception object's address, or null}
  catch        {"exception": null, "frames"}
  construct    {"this", "function", "frame": its stack pointer, "source": the
               object a copy or move builds from, or null}: a constructor of
               the program's own classes starts
  constructed  {"this", "frames"?, "objects"?}: a constructor has returned
  destroy      {"this", "frames"?, "objects"?}: a destructor starts
  assign       {"this", "source"}: an assignment operator starts
  end          {"status", "signal", "stopped"}: as the record's "exit"
  error        {"message"}: why the probe could not go on

"frames" are the program's own, innermost first; "objects" say where each
object the frames work on is; "names", the names that variables give at
this write to objects seen before without one; "parameters", each by-value
parameter of a class type of the frames' functions. Their fields are those
of FRAME, FUNCTION, REFERENCE, OBJECT and PLACE below, where "?" marks a
field that may be left out.
"""
from .format import RecordError

OPTIONAL = "?"
NULL = type(None)

REFERENCE = {"address": int, "type": str, "size": int, "class": str}
FUNCTION = {"name": str, "kind": str, "class": (str, NULL), "deleting": bool,
            "artificial": bool}
# "arrays": which of "new[]", "delete[]" and "new" the statement of a frame
# without `this` calls; "via": the function of the standard library that the frame
# called, on the way to the frame inside it.
FRAME = {"function": dict, "file": str, "line": int, "frame": (int, NULL),
         "this": (dict, NULL), "source": (dict, NULL), "arrays?": list, "via?": (str, NULL)}
# A variable, and the steps from it to the object ("binding": the tuple-like
# type E of a structured binding declaration whose name it is): {"member": NAME},
# {"base": CLASS}, {"index": N}, {"element": N, "storage": ADDRESS},
# {"value": true}, {"within": true}, {"buffer": true} (in an array of bytes,
# where a placement new-expression made it) or {"pointee": "owns" or "points"}.
PLACE = {"variable": str, "function": (str, NULL), "storage": str,
         "declared": (int, NULL), "block": (list, NULL), "body": bool, "call": int,
         "path": list, "binding?": str}
OBJECT = {"address": int, "type": str, "inside": (dict, NULL), "variable": (dict, NULL),
          "region": (str, NULL), "by_value?": bool, "frame?": (str, NULL),
          "library?": (str, NULL)}
NAMED = {"address": int, "type": str, "variable": dict}

EVENTS = {
    "start": {"main": (dict, NULL)},
    "write": {"data": str, "frames": list, "objects": list, "names?": list,
              "parameters?": list},
    "throw": {"exception": (str, NULL), "frames": list, "objects?": list,
              "thrown?": (int, NULL)},
    "catch": {"exception": NULL, "frames": list},
    "construct": {"this": dict, "function": dict, "frame": int, "source": (dict, NULL)},
    "constructed": {"this": dict, "frames?": list, "objects?": list},
    "destroy": {"this": dict, "frames?": list, "objects?": list},
    "assign": {"this": dict, "source": (dict, NULL)},
    "end": {"status": (int, NULL), "signal": (str, NULL), "stopped": (str, NULL)},
    "error": {"message": str},
}
STORAGE = ("automatic", "parameter", "static", "reference")
FUNCTION_KINDS = ("constructor", "destructor", "member", "function")


class FactsError(RecordError):
    """Facts that do not hold to their format: the probe and the builder
    disagree."""


def check(where, entry, fields):
    """Raises FactsError unless `entry` has each of `fields` of its type."""
    if not isinstance(entry, dict):
        raise FactsError(f"{where} is not a JSON object")
    for name, kind in fields.items():
        optional = name.endswith(OPTIONAL)
        name = name.rstrip(OPTIONAL)
        if name not in entry:
            if optional:
                continue
            raise FactsError(f"{where} lacks '{name}'")
        value = entry[name]
        if not isinstance(value, kind) or isinstance(value, bool) and kind is int:
            raise FactsError(f"{where}: '{name}' is {type(value).__name__}")


def check_reference(where, ref, with_kind=False):
    check(where, ref, {**REFERENCE, **({"kind": str} if with_kind else {})})


def check_frame(where, frame):
    check(where, frame, FRAME)
    check(f"{where}'s function", frame["function"], FUNCTION)
    if frame["function"]["kind"] not in FUNCTION_KINDS:
        raise FactsError(f"{where}: no kind of function {frame['function']['kind']!r}")
    if frame["this"] is not None:
        check_reference(f"{where}'s this", frame["this"])
    if frame["source"] is not None:
        check_reference(f"{where}'s source", frame["source"], with_kind=True)


def check_place(where, variable):
    check(where, variable, PLACE)
    if variable["storage"] not in STORAGE:
        raise FactsError(f"{where}: no storage {variable['storage']!r}")
    for step in variable["path"]:
        if not isinstance(step, dict) or len(set(step) & {"member", "base", "index", "element",
                                                          "value", "within", "buffer",
                                                          "pointee"}) != 1:
            raise FactsError(f"{where}: {step!r} is no step of a path")


def check_object(where, entry):
    check(where, entry, OBJECT)
    if entry["variable"] is not None:
        check_place(f"{where}'s variable", entry["variable"])
    if entry["inside"] is not None:
        check(f"{where}'s whole", entry["inside"], {"object": dict, "path": list})
        check_reference(f"{where}'s whole", entry["inside"]["object"])


def validate(events):
    """Raises FactsError unless each of `events` holds to its format;
    returns them."""
    for number, event in enumerate(events, 1):
        where = f"event {number}"
        if not isinstance(event, dict) or event.get("kind") not in EVENTS:
            raise FactsError(f"{where} is of no kind of event: {str(event)[:80]}")
        where = f"{where} ({event['kind']})"
        check(where, event, EVENTS[event["kind"]])
        for index, frame in enumerate(event.get("frames", [])):
            check_frame(f"{where}'s frame {index}", frame)
        for index, entry in enumerate(event.get("objects", [])):
            check_object(f"{where}'s object {index}", entry)
        for field in ("names", "parameters"):
            for index, entry in enumerate(event.get(field, [])):
                check(f"{where}'s {field} {index}", entry, NAMED)
                check_place(f"{where}'s {field} {index}", entry["variable"])
        if "this" in event:
            check_reference(f"{where}'s this", event["this"])
        if event["kind"] == "construct":
            check(f"{where}'s function", event["function"], FUNCTION)
        if event.get("source") is not None and event["kind"] in ("construct", "assign"):
            check_reference(f"{where}'s source", event["source"], with_kind=True)
    return events


# -- what the probe and the tests make them with ---------------------------------

def reference(address, type_name, size, class_name):
    """An object by its address and type: `type_name` as gdb names it,
    `class_name` as the program does."""
    return {"address": address, "type": type_name, "size": size, "class": class_name}


def moved(ref, kind):
    """A copy's or a move's source: `ref` and "copy" or "move"."""
    return {**ref, "kind": kind}


def place(variable, function, storage, declared, block, body, path=(), call=1):
    """A variable that holds or reaches an object, and the steps to it."""
    return {"variable": variable, "function": function, "storage": storage,
            "declared": declared, "block": None if block is None else list(block),
            "body": body, "call": call, "path": list(path)}
