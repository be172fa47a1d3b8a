"""What must hold of the record and the page of any correct program, checked
without an answer written by hand: from the program's own output, run
outside the debugger, and from which operation writes each of its lines.

  check(program, run) -> [Failure]; `run` is what one program's run gave:
  its own output, its record and its reasons, or the error that stopped them.
"""
import dataclasses
import json
import re

from learn.record import format as record_format
from learn.record import naming
from learn.record import rows as record_rows

OUTPUT = "every line of output is a row, in order"
RECORDED = "the builder raises no exception, and a page is written"
OWN_OPERATION = "each line of a special member function is its object's"
BUILT_ONCE = "every object is built once and destroyed at most once, born before it dies"
DESTROYED = "every object that is born is destroyed, since no program leaks"
SOURCE = "a copy, a move and an assignment name their source, which is alive"
NAMES = "two objects alive at one row never share a name"
TEMPORARY = "a temporary dies in its full-expression unless a reference holds it"
COMPILER_NAMES = "no name the compiler made reaches the learner"
SPANS = "every 'began at row A ... ends at row B' holds the row that says it"
HELD = "a reference holds a temporary only where the program binds one to it"
WHOLE_ENDS = "a part ends by its whole's destructor, since no program deletes through a base"
WITHIN_WHOLE = "an object that its whole's destruction destroys is named as within that whole"

# A name reserved to the implementation: two underscores, or one and a
# capital ("__tmp", "__for_range", "_M_impl", "_Tp").
RESERVED = re.compile(r"(?<![A-Za-z0-9_])(__[A-Za-z0-9_]+|_[A-Z][A-Za-z0-9_]*)")
# gdb's names of what the program never named: an unnamed class
# ("struct {...}"), a closure's special member functions ("<lambda>(...)",
# "~<constructor>(void)") and its function call operator ("{lambda()#1}").
UNNAMED = re.compile(r"\{\.\.\.\}|<lambda>|<constructor>|\{lambda\b|\(lambda\)|\(anonymous ")
BEGAN = re.compile(r"began at row (\d+)")
ENDS = re.compile(r"(?:ends at|goes on to) row (\d+)")
# A reason's claim that a reference holds (or held) the row's object.
REFERENCE_HOLDS = re.compile(r"a reference held it|which reference holds it|"
                             r"temporary bound to the reference")
# The rule for a part destroyed with no destructor of its whole before it,
# which only a delete through a base without a virtual destructor does.
WITHOUT_WHOLE = "part-destroyed-without-whole"
# What the learner's page shows of a record, beside the program's own text.
UNSHOWN = ("transcript", "sources", "stderr")


@dataclasses.dataclass(frozen=True)
class Failure:
    invariant: str
    detail: str


@dataclasses.dataclass
class Run:
    """What one run gave: the program's own output outside gdb, its record
    and the reasons of its rows, or what stopped them ("error")."""
    output: str
    record: dict | None = None
    reasons: list | None = None
    error: str | None = None
    page: str | None = None  # the page's HTML, where the run wrote one


def check(program, run):
    """The failures of `run` of `program` (a generated Program)."""
    if run.error is not None:
        return [Failure(RECORDED, run.error)]
    record = record_format.validate(run.record)
    failures = []
    for each in (rows_are_output, own_operations, lives, destroyed, sources, names,
                 temporaries, called_temporary, compiler_names, spans, held,
                 whole_ends, within_whole):
        failures += each(program, record, run)
    return failures


def rows_are_output(_program, record, run):
    failures = []
    if record["exit"] != {"status": 0, "signal": None, "stopped": None}:
        failures.append(Failure(OUTPUT, f"the run ended {record['exit']}, not with status 0"))
    if record["transcript"] != run.output:
        failures.append(Failure(OUTPUT, "the record's transcript is not the program's output"))
    expected = record_rows.of_transcript(run.output)
    got = [(row["row"], row["text"]) for row in record["rows"]]
    if got != expected:
        first = next((i for i, pair in enumerate(zip(got, expected)) if pair[0] != pair[1]),
                     min(len(got), len(expected)))
        failures.append(Failure(OUTPUT, f"row {first + 1} of {len(expected)} is "
                                f"{got[first:first + 1]}, not {expected[first:first + 1]}"))
    return failures


def alive_at(entry, number):
    """Whether `entry` is within its lifetime while row `number` is written,
    as far as the record knows its ends."""
    return ((entry["born"] is None or entry["born"] < number) and
            (entry["died"] is None or entry["died"] > number))


def within(span, number):
    return span is not None and span["first"] <= number <= span["last"]


def own_operations(program, record, _run):
    """Each row that a special member function of class C writes works on an
    object of type C, as an operation of that kind, within its construction
    or destruction; a line of a plain statement works on no object."""
    failures = []
    objects = record_format.by_id(record)
    for row in record["rows"]:
        line = program.lines.get(row["text"])
        number = row["row"]
        if line is None:
            failures.append(Failure(OWN_OPERATION, f"row {number} {row['text']!r} is no line "
                                    "the program writes"))
            continue
        entry = objects.get(row["object"])
        if line.cls is None:
            if entry is not None:
                failures.append(Failure(OWN_OPERATION, f"row {number} {row['text']!r}, a "
                                        f"statement's own, works on object {entry['id']}"))
            continue
        wrong = []
        if entry is None:
            wrong.append("names no object")
        elif entry["type"] != line.cls:
            wrong.append(f"works on object {entry['id']}, a {entry['type']}")
        kind = (row["running"] or {}).get("kind")
        if line.kind in ("constructor", "destructor") and kind != line.kind:
            wrong.append(f"runs a {kind}, not a {line.kind}")
        if entry is not None and line.kind == "constructor" and \
                not within(entry["construction"], number):
            wrong.append(f"lies outside object {entry['id']}'s construction "
                         f"{entry['construction']}")
        if entry is not None and line.kind == "destructor" and \
                not within(entry["destruction"], number):
            wrong.append(f"lies outside object {entry['id']}'s destruction "
                         f"{entry['destruction']}")
        if entry is not None and line.kind == "assignment" and not alive_at(entry, number):
            wrong.append(f"assigns to object {entry['id']} outside its life "
                         f"(born {entry['born']}, died {entry['died']})")
        if wrong:
            failures.append(Failure(OWN_OPERATION, f"row {number} {row['text']!r} "
                                    + "; ".join(wrong)))
    return failures


def lives(program, record, _run):
    """One construction and at most one destruction per object, in order.
    A delegating constructor's target is a constructor of the same object,
    which it runs first: its rows are the object's "delegation"."""
    failures = []
    seen = {}
    objects = record_format.by_id(record)
    for row in record["rows"]:
        line = program.lines.get(row["text"])
        if line is None or line.kind not in ("constructor", "destructor") or \
                row["object"] is None or \
                line.kind == "constructor" and \
                within(objects[row["object"]].get("delegation"), row["row"]):
            continue
        key = (row["object"], line.kind)
        if key in seen:
            failures.append(Failure(BUILT_ONCE, f"object {row['object']} runs its "
                                    f"{line.kind} at row {seen[key]} and again at row "
                                    f"{row['row']}"))
        seen.setdefault(key, row["row"])
    for entry in record["objects"]:
        construction, destruction = entry["construction"], entry["destruction"]
        if entry["born"] is not None and entry["died"] is not None and \
                entry["born"] >= entry["died"]:
            failures.append(Failure(BUILT_ONCE, f"object {entry['id']} ({named(record, entry)}) is "
                                    f"born at row {entry['born']}, not before it dies at row "
                                    f"{entry['died']}"))
        # Where a delegating constructor throws once its target has
        # completed, the destructor runs as the construction ends.
        built = entry.get("delegation") or construction
        if built and destruction and built["last"] >= destruction["first"]:
            failures.append(Failure(BUILT_ONCE,
                                    f"object {entry['id']} ({named(record, entry)}): its "
                                    f"destruction {destruction} does not follow its "
                                    f"construction {construction}"))
        if destruction and construction and not construction["completed"] and \
                "delegation" not in entry:
            failures.append(Failure(BUILT_ONCE, f"object {entry['id']} ({named(record, entry)}) is "
                                    "destroyed, though its constructor never completed"))
    return failures


def destroyed(program, record, _run):
    """Every object born of a class whose destructor writes is destroyed."""
    writes = {line.cls for line in program.lines.values() if line.kind == "destructor"}
    return [Failure(DESTROYED, f"object {entry['id']} ({named(record, entry)}, a {entry['type']}) "
                    f"is born at row {entry['born']} and never destroyed")
            for entry in record["objects"]
            if entry["type"] in writes and entry["born"] is not None and entry["died"] is None]


def sources(program, record, _run):
    failures = []
    objects = record_format.by_id(record)
    for row in record["rows"]:
        line = program.lines.get(row["text"])
        if line is None or line.operation not in ("copy", "move", "copy-assign",
                                                  "move-assign"):
            continue
        source = objects.get(row["moved_from"])
        if source is None:
            failures.append(Failure(SOURCE, f"row {row['row']} {row['text']!r} names no "
                                    "source"))
        elif source["type"] != line.cls or not alive_at(source, row["row"]) or \
                source["id"] == row["object"]:
            failures.append(Failure(SOURCE, f"row {row['row']} {row['text']!r} takes from "
                                    f"object {source['id']} ({named(record, source)}, a "
                                    f"{source['type']}, born {source['born']}, died "
                                    f"{source['died']})"))
    return failures


def named(record, entry):
    """`entry`'s name, as the learner reads it from the row after which it
    is alive (or its first), for a failure's message."""
    return naming.name_of(record, entry["id"], entry["born"] or 0)


def names(_program, record, _run):
    """Among the objects alive after a row, and those the row works on and
    takes from (which may be dying, or not yet born), no two names agree."""
    failures = []
    made = naming.Names(record)
    objects = record_format.by_id(record)
    reported = set()
    for row in record["rows"]:
        # Those there as the row is written, and those alive after it: one
        # made after the row, as a constructor that writes nothing makes it,
        # may take the name of one that the row destroyed.
        during = [row["object"], row["moved_from"]] + \
            [number for number in row["alive"] if alive_at(objects[number], row["row"])]
        for present in (during, row["alive"]):
            seen = {}
            for number in dict.fromkeys(number for number in present if number is not None):
                name = made.of(number, row["row"])
                if name in seen and (seen[name], number) not in reported and \
                        not one_after_another(objects[seen[name]], objects[number],
                                              row["row"]):
                    reported.add((seen[name], number))
                    failures.append(Failure(NAMES, f"objects {seen[name]} and {number} are "
                                            f"both {name} at row {row['row']}"))
                seen.setdefault(name, number)
    return failures


def one_after_another(one, other, number):
    """Whether of two objects alive after row `number`, one ends and the
    other begins between that row and the next, neither writing: the record
    cannot tell which came first, and one place holds them one after the
    other, as a loop's variable of a class that writes nothing is made again
    in each turn."""
    def ends(entry):
        return entry["died"] == number + 1 and entry["destruction"] is None

    def begins(entry):
        return entry["born"] == number and entry["construction"] is None

    return ends(one) and begins(other) or ends(other) and begins(one)


def bound_by_program(program, places):
    """Whether each of `places`, variables a record says hold a temporary,
    is a reference that the program binds to a temporary."""
    return all(place.get("variable") in program.bound for place in places)


def temporaries(program, record, _run):
    """A temporary (or an unnamed object, which is a temporary or a by-value
    parameter) that no reference holds is made and destroyed by one
    statement of one function: the rows of its life that its function causes
    are all of that statement's line."""
    failures = []
    by_row = {row["row"]: row for row in record["rows"]}
    for entry in record["objects"]:
        storage = entry["storage"]
        if storage["kind"] not in ("temporary", "unnamed") or entry["whole"] is not None or \
                storage["bound_to"] and bound_by_program(program, storage["bound_to"]):
            continue
        # One whose constructor wrote nothing was made after the row it is
        # born at, by the statement of the next.
        first = entry["construction"]["first"] if entry["construction"] else \
            None if entry["born"] is None else entry["born"] + 1
        # One whose destructor wrote nothing is gone before the row it dies at.
        last = entry["died"] if entry["destruction"] else \
            None if entry["died"] is None else entry["died"] - 1
        if first is None or last is None or first not in by_row:
            continue
        made = by_row[first]
        strays = [row["row"] for row in record["rows"] if first <= row["row"] <= last and
                  row["function"] == made["function"] and row["line"] != made["line"]]
        if strays:
            failures.append(Failure(TEMPORARY,
                                    f"object {entry['id']} ({named(record, entry)}), made "
                                    f"by line {made['line']} at row {first}, lives to row "
                                    f"{last}, past rows {strays[:3]} of other statements"))
    return failures


def called_temporary(program, record, _run):
    """The object that `C()` makes in a statement that also destroys it is
    called a temporary, or the parameter it initialises."""
    failures = []
    objects = record_format.by_id(record)
    for row in record["rows"]:
        line = program.lines.get(row["text"])
        if line is None or line.operation != "default" or row["object"] is None or \
                (row["statement"] or "").strip() not in program.temporaries:
            continue
        if any(not operation.endswith("()") for operation in row["chain"]):
            # Within a copy or a move, as a virtual base that its mem-
            # initializers leave out is built by its default constructor.
            continue
        whole = record_format.root_of(record, objects[row["object"]])
        if whole["storage"]["kind"] not in ("temporary", "unnamed", "parameter"):
            failures.append(Failure(TEMPORARY, f"row {row['row']}: `{row['statement']}` makes "
                                    f"object {whole['id']} ({named(record, whole)}), whose storage "
                                    f"is {whole['storage']['kind']}"))
    return failures


def compiler_names(_program, record, run):
    shown = {key: value for key, value in record.items() if key not in UNSHOWN}
    made = naming.Names(record)
    every_name = [change["name"] for entry in record["objects"]
                  for change in made.changes(entry["id"])]
    failures = []
    for where, data in (("the record", shown), ("the reasons", run.reasons),
                        ("the names", every_name), ("the page", run.page or "")):
        # The page holds the program's sources and output, in which a
        # generated program names nothing the implementation reserves.
        text = data if isinstance(data, str) else json.dumps(data)
        found = sorted(set(RESERVED.findall(text)) | set(UNNAMED.findall(text)))
        if found:
            failures.append(Failure(COMPILER_NAMES, f"{where}: {', '.join(found[:5])}"))
    return failures


def spans(_program, record, run):
    failures = []
    for row, reason in zip(record["rows"], run.reasons):
        number = row["row"]
        began = [int(found) for found in BEGAN.findall(reason["text"])]
        ends = [int(found) for found in ENDS.findall(reason["text"])]
        if any(first > number for first in began) or any(last < number for last in ends):
            failures.append(Failure(SPANS, f"row {number}'s reason: {reason['text']}"))
    return failures


def held(program, record, run):
    """A reason says a reference holds the row's object only where the
    program binds a reference to a temporary of that object's class (or of
    a class it is a part of)."""
    objects = record_format.by_id(record)
    failures = []
    for row, reason in zip(record["rows"], run.reasons):
        entry = objects.get(row["object"])
        if entry is None or not REFERENCE_HOLDS.search(reason["text"]):
            continue
        types = {entry["type"], record_format.root_of(record, entry)["type"]}
        if not types & set(program.bound.values()):
            failures.append(Failure(HELD, f"row {row['row']} says a reference holds "
                                    f"{named(record, entry)}, and the program binds none to a "
                                    f"temporary {' or '.join(sorted(types))}: "
                                    f"{reason['text'][:160]}"))
    return failures


def whole_ends(_program, record, run):
    """No generated program deletes an object through a base class whose
    destructor is not virtual: each part's destruction follows its whole's
    destructor's start, and no reason says otherwise."""
    return [Failure(WHOLE_ENDS, f"row {row['row']}: {reason['text'][:200]}")
            for row, reason in zip(record["rows"], run.reasons)
            if reason.get("rule") == WITHOUT_WHOLE]


def within_whole(_program, record, _run):
    """An object whose destructor starts within the destruction of another
    (a member, a base, an element of a container member, an optional's or a
    variant's value) is destroyed as a part of what that other holds at
    that row, so its name there names it within the other's: a container
    moved or swapped into another whole takes its elements with it."""
    made = naming.Names(record)
    failures = []
    destroying = [entry for entry in record["objects"] if entry["destruction"]]
    for entry in destroying:
        # A whole whose destructor writes nothing has its first part's row
        # as its destruction's first: a span that holds another's, and is
        # longer, is a whole's.
        wholes = [other for other in destroying if other is not entry and
                  holds(other["destruction"], entry["destruction"])]
        if not wholes:
            continue
        whole = min(wholes, key=lambda other: (other["destruction"]["last"] -
                                               other["destruction"]["first"]))
        number = entry["destruction"]["first"]
        name, whole_name = made.of(entry["id"], number), made.of(whole["id"], number)
        if not names_within(name, whole_name):
            failures.append(Failure(WITHIN_WHOLE, f"row {number} destroys object {entry['id']}, "
                                    f"{name}, within the destruction of object {whole['id']}, "
                                    f"{whole_name}"))
    return failures


def names_within(name, whole_name):
    """Whether `name` names its object within the object `whole_name` names:
    it holds that name whole, or a variable's code goes on from it into a
    member or an index ("the `D` in main's `shelf.either`" within "main's
    `shelf`")."""
    if whole_name in name:
        return True
    return whole_name.endswith("`") and re.search(
        re.escape(whole_name[:-1]) + r"[.\[][^`]*`", name) is not None


def holds(outer, inner):
    """Whether the span `outer` holds `inner`, and more."""
    return outer["first"] <= inner["first"] and inner["last"] <= outer["last"] and \
        (outer["first"], outer["last"]) != (inner["first"], inner["last"])
