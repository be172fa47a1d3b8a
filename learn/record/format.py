"""The record of a run: its schema, and the one check that every writer and
reader of a record calls.

A record is JSON. Row numbers count the transcript's newlines (see
learn/record/rows.py). Its fields:

  format       3
  program      the program's name: "compound-objects", an experiment's, a file's
  transcript   the whole standard output, read as UTF-8
  exit         how the run ended: {"status": int or null, "signal": name such
               as "SIGSEGV" or null, "stopped": null or the limit at which the
               recorder ended the run: "time", "cpu", "memory", "processes",
               "output" or "file size"}
  stderr       what the program wrote to standard error
  raw          only where the transcript or stderr is not UTF-8, which each
               shows with U+FFFD for every byte that is not: {"transcript":
               base64, "stderr": base64}, the bytes as written, of those
               that are not
  sources      {path: text}: every file of the program's own that a frame of
               the run was in, as it was built
  changes      {path: [line, ...]}: for an experiment, the lines of its sources
               that its .edit file wrote; else null
  objects      every object an operation worked on, in order of first sight,
               a whole before its parts
  exceptions   every exception thrown, in order
  rows         every row of the transcript, in order
  sandboxed    only in the record of a learner's run: whether it ran in the
               sandbox (learn/sandbox.py), which the page says where it did not

An object:
  id           its number, from 1
  type         its class as the program names it, without namespaces: "D", "Box<D>";
               a class it never named by what it is: "closure of the lambda on
               line 7" ("closure of a lambda" where the line is not known),
               "object of an unnamed class" (learn/record/closures.py)
  places       where it is, each from a row on, in order: [{"from": row,
               "kind": ..., ...}]; at a row the last begun by then is in
               force (before the first's row, the first). learn/record/naming.py
               makes its name at a row from it. A place may change during its
               life: a smart pointer that a move hands it on to, an object
               returned by the named return value optimisation that is its
               caller's variable once the call returned. Its kinds:
                 "variable": {"variable" (null for a range-for's range, which
                   has "range": true), "function" (null for a global),
                   "storage": "automatic", "parameter", "static", "thread"
                   or "reference", "call": which call of the function (from 1),
                   "block", "path": the steps from the variable to the object,
                   each {"member": NAME}, {"index": N}, {"base": CLASS},
                   {"capture": NAME} (a lambda's capture of NAME),
                   {"element": N} (with "storage": which storage of the vector,
                   from 1, where it had more than one; in a map, with "pair":
                   "first" or "second", its key or mapped value, and "key": the
                   key's text where it names the element), {"pair": "first"
                   or "second"} (a std::pair's member), {"value": true} (an
                   optional's), {"within": true} (a standard object's storage),
                   {"buffer": true} (a placement in an array), {"pointee":
                   "owns" (with "shared": true, a std::shared_ptr's),
                   "points" or "target" (a std::function's)}}, with
                   "recursive": true where locals of more than one call of
                   the function were seen at once,
                   "nth": "2nd" where one pointer reached several objects in
                   turn, "by_member": true for a container named by its member
                 "part": {"whole": id, "path": steps as above}
                 "capture": {"whole": id of the closure, "variable": what it
                   captures}
                 "bound": {"to": [variable places]}: a temporary bound to
                   those references
                 "counted": {"label": "temporary", "unnamed", "static" or
                   "heap", "number": its number among those of its type}
                 "exception": {"number"}; "library": {"function", "number",
                   and "via": the function the program called to reach it, where
                   a row says it; "within": true where a function that the
                   library calls inside itself made it, and "function" is
                   then the one the program called}
                 "array element": {"index": N, "array": an "array" place}
                 "binding": {"function", "variables": [NAME, ...]}: the
                   unnamed variable of a structured binding declaration
                 "tuple binding": the same, of a tuple-like type of the
                   program's own, whose names refer to what its `get` gives
  storage      where it lives: {"kind": K, "function": F or null,
               "block": [first, last] or null, "bound_to": [variable places]
               or null, "owned_by": a place or null (a "variable" place, an
               "object" place {"id": id}, an "array" place {"function",
               "number" or null}, or a "type" place {"type": T}),
               "owner": "container", "smart pointer",
               "standard object", "closure", "buffer", "array", "binding" or
               null, and "shared": true where the smart pointer is a
               std::shared_ptr, which may share the object with others}, K one
               of "automatic" (a local of F,
               in the block of those lines, or of F's body where null; or, with
               "owner" "standard object", inside the storage of the variable
               "owned_by" names, as an optional's value is), "parameter" (of F),
               "static" (a global, or a static local of F), "thread" (a
               `thread_local` variable, global or a local of F), "heap" ("owned_by":
               the container whose element it is, or the smart pointer that owns
               it, and "owner" which of the two; else both null), "temporary"
               (in F's frame; "bound_to": the reference that
               extends its life), "unnamed" (in F's frame, not a variable of any
               frame, and made by a statement that calls a function taking its
               class by value: a temporary, or that function's parameter
               without a name), "exception" (the exception object, in memory the
               implementation allocates), "library" (in the frame of F, a
               function of the standard library, such as std::swap, that makes
               it; with "within": true, of a function that F calls inside the
               library), "placed" (made by a placement new-expression in the storage
               of the array "owned_by" names, "owner" "buffer"); a part's is
               its whole's. A container's element whose container is also a range-for's
               range has "range_of": that range's place. An element of an array
               that an array new-expression made is "heap", with "owner"
               "array" and "owned_by" the array's place, and "deleted":
               "delete[]" where a delete-expression of the array destroys it. An
               object that a structured binding declaration's name refers to,
               an element of its unnamed variable of a tuple-like type, is
               "automatic", with "owner" "binding" and "owned_by" that type.
  aggregate    present (true) only on a whole initialised as an aggregate, by
               no constructor of its own
  whole        the id of the object it is a part of, or null
  role         for a part: {"base": CLASS} (with "virtual": true for a virtual
               base), or {"member": NAME} ("c_", or "cs[1]" for an element of a
               member array; with "binding": the name a structured binding
               declaration gives it, where one does)
  construction the rows its constructor wrote or whose writers it called:
               {"first": row, "last": row, "completed": bool} ("completed":
               false where an exception left the constructor; its rows null
               where such a constructor wrote none), or null
  destruction  the same of its destructor: {"first": row, "last": row}, or null
  scopes       present only where an automatic object's place moves to another
               function's variable, as an object returned by the named return
               value optimisation does: [{"from": row, "function": F, "block":
               [first, last] or null}], each the place from that row on, whose
               block's end destroys it there
  delegation   present only where a delegating constructor built it: {"first":
               row, "last": row}, the rows its target constructor wrote or whose
               writers it called; where it wrote none, "between": true, and
               "first" and "last" are the row after which it completed
  born         the row after which it is alive: its construction's last row;
               0 for a static built before the first row without writing; null
               if its constructor never completed or none wrote
  died         the row at which its lifetime ends: its destruction's first
               row, or null
  moves        each move or copy made from it: {"into": id, "first": row,
               "last": row, "kind": "move" or "copy"}; one that wrote no row has
               "between": true, and its "first" and "last" are the row after
               which it was made

An exception:
  id, type     its number from 1, and the type thrown (or null if gdb cannot tell)
  thrown       {"after": row, "file", "line", "function"}: the last row before
               the throw, and where it was thrown: its file, line and function
               ("Faulty::Faulty()", "unwind()")
  caught       the same for the handler that took it, or null
  left         the ids of the objects whose constructors it left unfinished

A row:
  row, text    its number, and its bytes between its newline and the next
  file, line, statement, function
               the cause: the innermost statement of a function of main's file
               (before and after main: the outermost function of the program's
               own sources), with its file, line, text and function; null where
               no frame is the program's own
  phase        "before main", "main" or "after main"
  chain        the operations from the cause to the write, outermost first:
               ["D()", "B()", "C()"]
  running      the innermost of them: {"name": "C::C(C&&)", "kind":
               "constructor", "destructor", "member" or "function", "class":
               "C" or null, "file", "line": the line of its body that runs}, and
               for an assignment operator "assigns": "copy", "move" or null (its
               parameter unnamed), and "via": the function of the standard
               library that the program called to reach it, where it did
               ("std::optional::emplace"), with "from_list": the element type
               of the std::initializer_list that function takes, where it
               takes one; or null where the statement writes the row itself
  object       the id of the object the innermost operation works on, or null
  moved_from   the id of the object that operation moves, copies or assigns from,
               or null
  unwinding    the id of the exception whose unwinding runs this row's
               destructor, or null
  writes       how many writes hold the row's text: 1 where one wrote it
               whole; more where it was written a piece at a time, whose
               frames are those of the first (the later ones may be another
               statement's)
  alive        the ids of the objects alive after this row
"""

from learn.errors import LearnError

FORMAT = 4

STORAGE_KINDS = ("automatic", "parameter", "static", "thread", "heap", "temporary", "unnamed",
                 "exception", "library", "placed")
PHASES = ("before main", "main", "after main")
KINDS = ("constructor", "destructor", "member", "function")

RECORD_FIELDS = {"format": int, "program": str, "transcript": str, "exit": dict, "stderr": str,
                 "sources": dict, "changes": (dict, type(None)), "objects": list,
                 "exceptions": list, "rows": list}
OBJECT_FIELDS = {"id": int, "type": str, "places": list, "storage": dict,
                 "whole": (int, type(None)), "role": (dict, type(None)),
                 "construction": (dict, type(None)), "destruction": (dict, type(None)),
                 "born": (int, type(None)), "died": (int, type(None)), "moves": list}
EXCEPTION_FIELDS = {"id": int, "type": (str, type(None)), "thrown": dict,
                    "caught": (dict, type(None)), "left": list}
PLACE_STORAGES = ("automatic", "parameter", "static", "thread", "reference")
PLACE_FIELDS = {
    "variable": {"variable": (str, type(None)), "function": (str, type(None)), "storage": str,
                 "call": int, "block": (list, type(None)), "path": list},
    "object": {"id": int}, "part": {"whole": int, "path": list},
    "capture": {"whole": int, "variable": str}, "bound": {"to": list},
    "counted": {"label": str, "number": int}, "exception": {"number": int},
    "library": {"function": str, "number": int},
    "array": {"function": str, "number": (int, type(None))},
    "array element": {"index": int, "array": dict},
    "binding": {"function": str, "variables": list},
    "tuple binding": {"function": str, "variables": list}, "type": {"type": str}}
ROW_FIELDS = {"row": int, "text": str, "file": (str, type(None)), "line": (int, type(None)),
              "statement": (str, type(None)), "function": (str, type(None)), "phase": str,
              "chain": list, "running": (dict, type(None)), "object": (int, type(None)),
              "moved_from": (int, type(None)), "unwinding": (int, type(None)), "writes": int,
              "alive": list}


class RecordError(LearnError):
    """A record that cannot be read or made: one that does not hold to the
    format, with where and what, or a run that gdb could not record."""


def _fields(where, entry, fields):
    if not isinstance(entry, dict):
        raise RecordError(f"{where} is not a JSON object")
    for name, kind in fields.items():
        if name not in entry:
            raise RecordError(f"{where} lacks '{name}'")
        if not isinstance(entry[name], kind) or isinstance(entry[name], bool) and kind is int:
            raise RecordError(f"{where}: '{name}' is {type(entry[name]).__name__}, "
                              f"not {getattr(kind, '__name__', 'of its type')}")


def validate(record):
    """Raises RecordError unless `record` holds to the format: every field
    present and of its type, and every id and file it refers to present."""
    _fields("the record", record, RECORD_FIELDS)
    if not isinstance(record.get("sandboxed", False), bool):
        raise RecordError("the record: 'sandboxed' is not true or false")
    if record["format"] != FORMAT:
        raise RecordError(f"the record is of format {record['format']}, not {FORMAT}: "
                          "record the run again")
    ids = _validate_objects(record["objects"])
    exceptions = set()
    for entry in record["exceptions"]:
        _fields(f"exception {entry.get('id', '?')}", entry, EXCEPTION_FIELDS)
        exceptions.add(entry["id"])
    for row in record["rows"]:
        _validate_row(row, record, ids, exceptions)
    return record


def _validate_place(where, place, row_from=False):
    """The ids that `place` refers to, once it is checked."""
    if not isinstance(place, dict) or place.get("kind") not in PLACE_FIELDS:
        raise RecordError(f"{where}: no kind of place "
                          f"{place.get('kind') if isinstance(place, dict) else place!r}")
    _fields(f"{where}'s {place['kind']} place", place,
            {**PLACE_FIELDS[place["kind"]], **({"from": int} if row_from else {})})
    if place["kind"] == "variable" and place["storage"] not in PLACE_STORAGES:
        raise RecordError(f"{where}: no storage of a variable {place['storage']!r}")
    referred = [place[key] for key in ("whole", "id") if key in place]
    for inner in place.get("to", []) + ([place["array"]] if "array" in place else []):
        referred += _validate_place(where, inner)
    return referred


def _validate_objects(objects):
    """The ids of `objects`, each checked, with every id they refer to."""
    ids = set()
    for entry in objects:
        where = f"object {entry.get('id', '?')}"
        _fields(where, entry, OBJECT_FIELDS)
        if entry["storage"].get("kind") not in STORAGE_KINDS:
            raise RecordError(f"object {entry['id']}: no storage kind "
                              f"{entry['storage'].get('kind')!r}")
        if not entry["places"]:
            raise RecordError(f"{where} has no place")
        ids.add(entry["id"])
    for entry in objects:
        where = f"object {entry['id']}"
        referred = [number for place in entry["places"]
                    for number in _validate_place(where, place, row_from=True)]
        storage = entry["storage"]
        for field in ("owned_by", "range_of"):
            if storage.get(field) is not None:
                referred += _validate_place(f"{where}'s storage", storage[field])
        for place in storage.get("bound_to") or []:
            referred += _validate_place(f"{where}'s storage", place)
        if [place["from"] for place in entry["places"]] != \
                sorted(place["from"] for place in entry["places"]):
            raise RecordError(f"{where}: its places are not in order of their rows")
        for other in referred + [entry["whole"]] + [move["into"] for move in entry["moves"]]:
            if other is not None and other not in ids:
                raise RecordError(f"object {entry['id']} refers to object {other}, "
                                  "which the record lacks")
    return ids


def _validate_row(row, record, ids, exceptions):
    _fields(f"row {row.get('row', '?')}", row, ROW_FIELDS)
    if row["phase"] not in PHASES:
        raise RecordError(f"row {row['row']}: no phase {row['phase']!r}")
    if row["file"] is not None and row["file"] not in record["sources"]:
        raise RecordError(f"row {row['row']} points at {row['file']}, whose source the "
                          "record does not hold")
    if row["running"] is not None and row["running"].get("kind") not in KINDS:
        raise RecordError(f"row {row['row']}: no kind of operation "
                          f"{row['running'].get('kind')!r}")
    for field in ("object", "moved_from"):
        if row[field] is not None and row[field] not in ids:
            raise RecordError(f"row {row['row']}: its {field} {row[field]} is no object "
                              "of the record")
    if row["unwinding"] is not None and row["unwinding"] not in exceptions:
        raise RecordError(f"row {row['row']}: exception {row['unwinding']} is not recorded")
    if not set(row["alive"]) <= ids:
        raise RecordError(f"row {row['row']}: an object alive there is not recorded")


def by_id(record):
    """{id: object} of `record`."""
    return {entry["id"]: entry for entry in record["objects"]}


def root_of(record, entry):
    """The outermost whole that `entry` is a part of, or `entry` itself."""
    objects = by_id(record)
    while entry["whole"] is not None:
        entry = objects[entry["whole"]]
    return entry
