"""The record's structures as types, for the type checker: what a reader of
a record, or of the reason learn.reasons gives each of its rows, may count on,
field by field. learn/record/format.py checks a record at run time and says
what each field means; learn/tests/test_shapes.py holds these types to its
field lists, to recorded runs and to their reasons."""
from typing import Literal, NotRequired, Optional, TypedDict, Union

StorageKind = Literal["automatic", "parameter", "static", "thread", "heap", "temporary",
                      "unnamed", "exception", "library", "placed"]
Phase = Literal["before main", "main", "after main"]
OperationKind = Literal["constructor", "destructor", "member", "function"]


class Exit(TypedDict):
    status: Optional[int]
    signal: Optional[str]
    stopped: Optional[Literal["time", "cpu", "memory", "processes", "output", "file size"]]


class Step(TypedDict, total=False):
    """One step of a path from a variable to an object: exactly one of its
    keys but "storage" (which storage of a vector, from 1), "pair", "key"
    (the key of a map's element, as the program writes it), "virtual" and
    "shared" (a std::shared_ptr's "owns")."""
    member: str
    index: int
    base: str
    virtual: bool
    capture: str
    element: int
    storage: int
    pair: str
    key: str
    value: bool
    within: bool
    buffer: bool
    pointee: Literal["owns", "points", "target"]
    shared: bool


class VariablePlace(TypedDict):
    kind: Literal["variable"]
    variable: Optional[str]
    function: Optional[str]
    storage: Literal["automatic", "parameter", "static", "thread", "reference"]
    call: int
    block: Optional[list[int]]
    path: list[Step]
    range: NotRequired[bool]
    recursive: NotRequired[bool]
    nth: NotRequired[str]
    by_member: NotRequired[bool]


class ObjectPlace(TypedDict):
    """Another object of the record, by its id: a capture's closure."""
    kind: Literal["object"]
    id: int


class PartPlace(TypedDict):
    kind: Literal["part"]
    whole: int
    path: list[Step]


class CapturePlace(TypedDict):
    kind: Literal["capture"]
    whole: int
    variable: str


class BoundPlace(TypedDict):
    kind: Literal["bound"]
    to: list[VariablePlace]


class CountedPlace(TypedDict):
    kind: Literal["counted"]
    label: Literal["temporary", "unnamed", "static", "heap"]
    number: int


class ExceptionPlace(TypedDict):
    kind: Literal["exception"]
    number: int


class LibraryPlace(TypedDict):
    kind: Literal["library"]
    function: str
    number: int
    via: NotRequired[str]
    within: NotRequired[bool]


class ArrayPlace(TypedDict):
    """The array an array new-expression made in a function, with its number
    where the function made more than one."""
    kind: Literal["array"]
    function: str
    number: Optional[int]


class ArrayElementPlace(TypedDict):
    kind: Literal["array element"]
    index: int
    array: ArrayPlace


class BindingPlace(TypedDict):
    kind: Literal["binding"]
    function: str
    variables: list[str]


class TupleBindingPlace(TypedDict):
    """A structured binding's unnamed variable of a tuple-like type of the
    program's own, whose names refer to what its `get` gives."""
    kind: Literal["tuple binding"]
    function: str
    variables: list[str]


class TypePlace(TypedDict):
    kind: Literal["type"]
    type: str


AnyPlace = Union[VariablePlace, ObjectPlace, PartPlace, CapturePlace, BoundPlace, CountedPlace,
                 ExceptionPlace, LibraryPlace, ArrayPlace, ArrayElementPlace, BindingPlace,
                 TupleBindingPlace, TypePlace]


class Storage(TypedDict):
    kind: StorageKind
    function: Optional[str]
    block: Optional[list[int]]
    bound_to: Optional[list[VariablePlace]]
    owned_by: Optional[Union[VariablePlace, ObjectPlace, ArrayPlace, TypePlace]]
    owner: Optional[Literal["container", "smart pointer", "standard object", "closure",
                            "buffer", "array", "binding"]]
    range_of: NotRequired[VariablePlace]
    deleted: NotRequired[Literal["delete[]"]]
    shared: NotRequired[bool]
    within: NotRequired[bool]


class Role(TypedDict, total=False):
    """A part's place in its whole: a base or a member; a virtual base says
    so, and a member may have the name a structured binding gives it."""
    base: str
    virtual: bool
    member: str
    binding: str


class Construction(TypedDict):
    """Its rows are null where a constructor that an exception left wrote
    none."""
    first: Optional[int]
    last: Optional[int]
    completed: bool


class Destruction(TypedDict):
    first: int
    last: int


# Where an object's place is from a row on, as a returned object's moves to
# its caller's variable. Written as a call: its key "from" is a keyword of
# Python's.
Scope = TypedDict("Scope", {"from": int, "function": Optional[str],
                            "block": Optional[list[int]]})


class Span(TypedDict):
    """The rows of a delegating constructor's target."""
    first: int
    last: int
    between: NotRequired[bool]


class Move(TypedDict):
    into: int
    first: int
    last: int
    kind: Literal["move", "copy"]
    between: NotRequired[bool]


class Object(TypedDict):
    """Its places: each an AnyPlace with the row it is in force from
    ("from", a keyword of Python's, which a TypedDict cannot add to a
    Union's members)."""
    id: int
    type: str
    places: list[dict]
    storage: Storage
    whole: Optional[int]
    role: Optional[Role]
    construction: Optional[Construction]
    destruction: Optional[Destruction]
    born: Optional[int]
    died: Optional[int]
    moves: list[Move]
    aggregate: NotRequired[bool]
    scopes: NotRequired[list[Scope]]
    delegation: NotRequired[Span]


class Place(TypedDict):
    after: int
    file: Optional[str]
    line: Optional[int]
    function: Optional[str]


class Thrown(TypedDict):
    id: int
    type: Optional[str]
    thrown: Place
    caught: Optional[Place]
    left: list[int]


# Written as a call: one of its keys, "class", is a keyword of Python's.
Running = TypedDict("Running", {"name": str, "kind": OperationKind, "class": Optional[str],
                                "file": Optional[str], "line": Optional[int],
                                "assigns": NotRequired[Optional[Literal["copy", "move"]]],
                                "via": NotRequired[str], "from_list": NotRequired[str]})


class Row(TypedDict):
    row: int
    text: str
    file: Optional[str]
    line: Optional[int]
    statement: Optional[str]
    function: Optional[str]
    phase: Phase
    chain: list[str]
    running: Optional[Running]
    object: Optional[int]
    moved_from: Optional[int]
    unwinding: Optional[int]
    writes: int
    alive: list[int]


class Raw(TypedDict, total=False):
    """The bytes as written, base64, of the texts that are not UTF-8."""
    transcript: str
    stderr: str


class Record(TypedDict):
    format: int
    program: str
    transcript: str
    exit: Exit
    stderr: str
    sources: dict[str, str]
    changes: Optional[dict[str, list[int]]]
    objects: list[Object]
    exceptions: list[Thrown]
    rows: list[Row]
    raw: NotRequired[Raw]
    # A learner's run only: whether it ran in bubblewrap's sandbox.
    sandboxed: NotRequired[bool]


class Reason(TypedDict):
    """Why a row is written: the rule's name, its sentence, and its section
    of the standard and a page about it, where the rule has them."""
    rule: str
    text: str
    section: Optional[str]
    url: Optional[str]
