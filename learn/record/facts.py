"""The facts the probe writes under gdb and the builder reads: their format,
as types, the constructors the probe and the tests make them with, and
`validate`, which the builder calls before it reads any. `validate` reads its
checks from the types themselves, so the two cannot drift apart; gdb's Python
runs this module, so it needs nothing past the standard library.

The facts are one JSON object a line, an event, in the order they happened:

  start        where main is defined, or null
  write        the bytes written to standard output, with the frames and
               objects of that moment
  more         bytes that go on a row an earlier write began and begin no
               row of their own (rows.continues_row), without frames: the
               row's are its first write's
  throw        the type thrown and the exception object's address, each null
               where unknown
  catch        the frames of the handler
  construct    a constructor of the program's own classes starts: its object,
               its stack pointer, and the object a copy or move builds from
  constructed  a constructor has returned
  destroy      a destructor starts
  assign       an assignment operator starts
  end          as the record's "exit"
  error        why the probe could not go on

"frames" are the program's own, innermost first; "objects" say where each
object the frames work on is; "names", the names that variables give at
this write to objects seen before without one; "parameters", each by-value
parameter of a class type of the frames' functions.
"""
import functools
from typing import (Annotated, Any, Literal, NotRequired, Optional, TypedDict, Union, get_args,
                    get_origin, get_type_hints, is_typeddict)

from .format import RecordError

# An object by its address and type: "type" as gdb names it, "class" as the
# program does. Written as a call: "class" is a keyword of Python's.
Reference = TypedDict("Reference", {"address": int, "type": str, "size": int, "class": str})


# pylint reads a TypedDict made by a call as no class; it is one.
class Moved(Reference):  # pylint: disable=inherit-non-class
    """A copy's or a move's source."""
    kind: Literal["copy", "move"]


# A field's type annotated with a text: the message, formatted with the value,
# for a value that is none of the type's choices.
Function = TypedDict("Function", {
    "name": str,
    "kind": Annotated[Literal["constructor", "destructor", "member", "function"],
                      "no kind of function {!r}"],
    "class": Optional[str], "deleting": bool, "artificial": bool})


class Frame(TypedDict):
    """A frame of the program's own: "arrays", which of "new[]", "delete[]"
    and "new" the statement of a frame without `this` calls; "via", the
    function of the standard library that the frame called, on the way to the
    frame inside it."""
    function: Function
    file: str
    line: int
    frame: Optional[int]
    this: Optional[Reference]
    source: Optional[Moved]
    arrays: NotRequired[list[Literal["new[]", "delete[]", "new"]]]
    via: NotRequired[Optional[str]]


# The steps from a variable to the object it reaches.
class Member(TypedDict):
    member: str


class Base(TypedDict):
    base: str
    virtual: NotRequired[Literal[True]]


class Index(TypedDict):
    index: int


class Element(TypedDict):
    """An element of a container, and the address of the storage it is in
    where the container's elements are found through it; in a map, which
    member of the element's pair of key and mapped value, and the key as
    the program would write it, where one names the element."""
    element: int
    storage: NotRequired[int]
    pair: NotRequired[Literal["first", "second"]]
    key: NotRequired[str]


class Pair(TypedDict):
    """A std::pair's member."""
    pair: Literal["first", "second"]


class Value(TypedDict):
    value: Literal[True]


class Within(TypedDict):
    within: Literal[True]


class Buffer(TypedDict):
    """In an array of bytes, where a placement new-expression made it."""
    buffer: Literal[True]


class Pointee(TypedDict):
    """What a pointer reaches; "shared": a std::shared_ptr's, which may share it."""
    pointee: Literal["owns", "points", "target"]
    shared: NotRequired[Literal[True]]


Step = Annotated[Union[Member, Base, Index, Element, Pair, Value, Within, Buffer, Pointee],
                 "{!r} is no step of a path"]


class Place(TypedDict):
    """A variable that holds or reaches an object, and the steps to it;
    "binding": the tuple-like type E of a structured binding declaration
    whose name it is (with no steps, to an object of type E into which it
    refers: the declaration's own variable)."""
    variable: str
    function: Optional[str]
    storage: Annotated[Literal["automatic", "parameter", "static", "thread", "reference"],
                       "no storage {!r}"]
    declared: Optional[int]
    block: Optional[list[int]]
    body: bool
    call: int
    path: list[Step]
    binding: NotRequired[str]


class Whole(TypedDict):
    object: Reference
    path: list[Step]


class Object(TypedDict):
    address: int
    type: str
    inside: Optional[Whole]
    variable: Optional[Place]
    region: Optional[str]
    by_value: NotRequired[bool]
    frame: NotRequired[Optional[str]]
    library: NotRequired[Optional[str]]


class Named(TypedDict):
    address: int
    type: str
    variable: Place


class Main(TypedDict):
    file: str
    line: int


class Start(TypedDict):
    kind: Literal["start"]
    main: Optional[Main]


class Write(TypedDict):
    kind: Literal["write"]
    data: str
    frames: list[Frame]
    objects: list[Object]
    names: NotRequired[list[Named]]
    parameters: NotRequired[list[Named]]


class More(TypedDict):
    kind: Literal["more"]
    data: str


class Throw(TypedDict):
    kind: Literal["throw"]
    exception: Optional[str]
    frames: list[Frame]
    objects: NotRequired[list[Object]]
    names: NotRequired[list[Named]]
    parameters: NotRequired[list[Named]]
    thrown: NotRequired[Optional[int]]
    # `throw;`: the exception being handled is thrown again.
    rethrow: NotRequired[bool]


class Catch(TypedDict):
    kind: Literal["catch"]
    exception: None
    frames: list[Frame]


class Construct(TypedDict):
    kind: Literal["construct"]
    this: Reference
    function: Function
    frame: int
    source: Optional[Moved]


class Constructed(TypedDict):
    kind: Literal["constructed"]
    this: Reference
    frames: NotRequired[list[Frame]]
    objects: NotRequired[list[Object]]


class Destroy(TypedDict):
    kind: Literal["destroy"]
    this: Reference
    frames: NotRequired[list[Frame]]
    objects: NotRequired[list[Object]]


class Assign(TypedDict):
    kind: Literal["assign"]
    this: Reference
    source: Optional[Moved]


class Jump(TypedDict):
    """A `goto` of the program's own, or a `return` out of a nested block,
    runs, in the function so named, with `depth` frames of the program's own
    standing, its own too."""
    kind: Literal["jump"]
    function: str
    file: str
    line: int
    depth: NotRequired[int]


class End(TypedDict):
    kind: Literal["end"]
    status: Optional[int]
    signal: Optional[str]
    stopped: Optional[str]


class Error(TypedDict):
    kind: Literal["error"]
    message: str


Event = Union[Start, Write, More, Throw, Catch, Construct, Constructed, Destroy, Assign, Jump, End,
              Error]
# The kinds of event that carry the output's bytes.
OUTPUT = ("write", "more")
# Each event's type by its "kind".
EVENTS: dict[str, Any] = {get_args(get_type_hints(event)["kind"])[0]: event
                          for event in get_args(Event)}


class FactsError(RecordError):
    """Facts that do not hold to their format: the probe and the builder
    disagree."""


def kind_of(value):
    return "a JSON object" if isinstance(value, dict) else type(value).__name__


def takes(hint):
    """A test of whether a value is of the kind of JSON value that `hint`
    describes, as a first look: which of a union's choices to check it
    against."""
    origin = get_origin(hint)
    if origin is Annotated:
        return takes(get_args(hint)[0])
    if origin is Literal:
        tests = tuple(takes(kind) for kind in {type(choice) for choice in get_args(hint)})
        return lambda value: any(test(value) for test in tests)
    if origin is list:
        return lambda value: isinstance(value, list)
    if is_typeddict(hint):
        return lambda value: isinstance(value, dict)
    # JSON's true is no number.
    return lambda value: isinstance(value, hint) and not (isinstance(value, bool) and
                                                          hint is not bool)


def named(where):
    """The text of `where`, the path to a value as a tuple: a key, or
    (a list's entry, its index), each inside the one before."""
    return "'s ".join(part if isinstance(part, str) else f"{part[0]} {part[1]}"
                      for part in where)


def inside_of(where, field):
    return where + (field,) if field else where


@functools.cache
def checker(hint):
    """A function (where, value, field) that raises FactsError unless `value`
    holds to `hint`; `where` is the path to what holds it (see `named`),
    `field` its key there. Made once for each hint, as a run's facts hold
    each thousands of times; a path is made text only for a fault."""
    origin = get_origin(hint)
    if origin is NotRequired:
        # Whether it may be left out is its object's to check, not its own.
        return checker(get_args(hint)[0])
    if origin is Annotated:
        inner, message = checker(get_args(hint)[0]), get_args(hint)[1]

        def annotated(where, value, field):
            try:
                inner(where, value, field)
            except FactsError as error:
                raise FactsError(f"{named(inside_of(where, field))}: {message.format(value)}") \
                    from error
        return annotated
    choices = [(takes(choice), one_checker(choice))
               for choice in (get_args(hint) if origin is Union else (hint,))]

    def refused(where, value, field):
        raise FactsError(f"{named(where)}: '{field}' is {kind_of(value)}" if field else
                         f"{named(where)} is {kind_of(value)}")

    if all(one is nothing for _, one in choices):
        # Numbers, strings and null: their kind is all there is to check.
        tests = tuple(test for test, _ in choices)

        def plain(where, value, field):
            if not any(test(value) for test in tests):
                refused(where, value, field)
        return plain
    if len(choices) == 1:
        (test, one), = choices

        def only(where, value, field):
            if not test(value):
                refused(where, value, field)
            one(where, value, field)
        return only

    def union(where, value, field):
        taken = [one for test, one in choices if test(value)]
        if not taken:
            refused(where, value, field)
        # Of a union of objects, the first that the value holds to.
        for one in taken[:-1]:
            try:
                one(where, value, field)
                return
            except FactsError:
                pass
        taken[-1](where, value, field)
    return union


def one_checker(hint):
    """As `checker`, of one of a union's choices, for a value of the kind of
    JSON value it takes."""
    origin = get_origin(hint)
    if origin is Literal:
        choices = get_args(hint)

        def literal(where, value, field):
            if not any(value == choice and type(value) is type(choice) for choice in choices):
                raise FactsError(f"{named(inside_of(where, field))}: {value!r} is none of "
                                 f"{list(choices)}")
        return literal
    if origin is list:
        def entries(where, value, field):
            # A list's entries are named for it: "frames" holds frame 0, frame 1 ...
            entry = (field or "entry").removesuffix("s")
            each = checker(get_args(hint)[0])
            for index, item in enumerate(value):
                each(where + ((entry, index),), item, None)
        return entries
    if is_typeddict(hint):
        return fields_checker(hint)
    return nothing


def nothing(*_):
    """The check of a value whose kind of JSON value is all its hint says."""


def fields_checker(hint):
    """As `checker`, of a JSON object that the TypedDict `hint` describes."""
    hints = get_type_hints(hint, include_extras=True)
    required = [name for name in hints if name in hint.__required_keys__]
    # Made at the first check, as a hint may hold itself.
    checks = []

    def fields(where, value, field):
        if not checks:
            checks.extend((name, checker(kind)) for name, kind in hints.items())
        inside = inside_of(where, field)
        for name in required:
            if name not in value:
                raise FactsError(f"{named(inside)} lacks '{name}'")
        if not value.keys() <= hints.keys():
            unknown = min(name for name in value if name not in hints)
            raise FactsError(f"{named(inside)} has '{unknown}', which no {hint.__name__} has")
        for name, check in checks:
            if name in value:
                check(inside, value[name], name)
    return fields


def validate(events):
    """Raises FactsError unless each of `events` holds to its format;
    returns them."""
    for number, event in enumerate(events, 1):
        where = f"event {number}"
        if not isinstance(event, dict) or event.get("kind") not in EVENTS:
            raise FactsError(f"{where} is of no kind of event: {str(event)[:80]}")
        checker(EVENTS[event["kind"]])((f"{where} ({event['kind']})",), event, None)
    return events


# -- what the probe and the tests make them with ---------------------------------

def reference(address: int, type_name: str, size: int, class_name: str) -> Reference:
    """An object by its address and type: `type_name` as gdb names it,
    `class_name` as the program does."""
    return {"address": address, "type": type_name, "size": size, "class": class_name}


def moved(ref: Reference, kind: Literal["copy", "move"]) -> Moved:
    """A copy's or a move's source: `ref` and "copy" or "move"."""
    return {"address": ref["address"], "type": ref["type"], "size": ref["size"],
            "class": ref["class"], "kind": kind}


def place(variable, function, storage, declared, block, body, path=(), call=1) -> Place:
    """A variable that holds or reaches an object, and the steps to it."""
    return {"variable": variable, "function": function, "storage": storage,
            "declared": declared, "block": None if block is None else list(block),
            "body": body, "call": call, "path": list(path)}
