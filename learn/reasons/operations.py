"""What the rows that objects' constructors and destructors wrote, and the
exceptions thrown between them, tell of an object at another row: the facts
the rules read beyond a row's own operation, and the sentences they add
from them."""
from learn.record.naming import in_force, slot

from .library import code


def own_parts(row, entry, facts=None):
    """Where the construction that this row's constructor body ends began, if
    its parts wrote rows before it, or, where `facts` tell that none of its
    parts did, what its constructor called."""
    construction = entry["construction"]
    if not construction or construction["first"] is None or construction["first"] >= row["row"]:
        return ""
    if facts is not None and not any(
            part["construction"] and part["construction"]["first"] is not None and
            construction["first"] <= part["construction"]["first"] < row["row"]
            for part in facts.parts.get(entry["id"], [])):
        return (f" Its construction began at row {construction['first']}: what its constructor "
                "called wrote the rows before this one, and now its constructor's body writes "
                "this row.")
    return (f" Its construction began at row {construction['first']}, with its own parts; "
            "now its constructor's body writes this row.")


def holds(span, number):
    """Whether a construction's or destruction's rows hold row `number`."""
    return bool(span) and span["first"] is not None and span["first"] <= number <= span["last"]


def writers_within(row, objects):
    """[(object, "constructor" or "destructor")] of the wholes whose
    constructors or destructors wrote in `row`, or called what did."""
    return [(entry, operation) for entry in objects if entry["whole"] is None
            for field, operation in (("construction", "constructor"),
                                     ("destruction", "destructor"))
            if holds(entry[field], row["row"])]


def also_written(row, facts):
    """What else writes in a row whose first character the statement wrote."""
    done = {"constructor": "built", "destructor": "destroyed"}
    return "".join(f" The {operation} of {facts.objects[entry['id']]['name']} writes in this row "
                   f"too, itself or through what it calls: that object is {done[operation]} "
                   "within this row."
                   for entry, operation in writers_within(row, facts.names.objects.values()))


def dies_in_statement(row, source, facts):
    """Whether `source`, which the operation of `row` copies or moves, dies
    later within the same statement's run, as a vector's reallocation
    destroys the elements it moved into new storage, where an insertion into
    the storage it has keeps them."""
    died = source["died"]
    return died is not None and died > row["row"] and facts.same_statement(row["row"], died)


def relocated(row, source, entry, facts):
    """Whether `row`'s operation, building `entry` from `source`, an element
    of the same vector, puts it in new storage in `source`'s place, as a
    vector that grows does: `source` dies within the statement, and `entry`
    is not the element the insertion adds after the old ones (as
    `v.push_back(v[0])` copies it), whose index is the old size. The old
    size counts the old elements that this statement's run has already
    destroyed, as a vector that moves each element into the new storage
    destroys it before it moves the next."""
    if not dies_in_statement(row, source, facts):
        return False

    def slot_of(number):
        return slot(in_force(facts.names.objects[number]["places"], row["row"]))
    old, new = slot_of(source["id"]), slot_of(entry["id"])
    if old is None or new is None:
        return True

    def in_old(number):
        return (slot_of(number) or (None,))[0] == old[0]
    gone = [other["id"] for other in facts.names.objects.values()
            if other["died"] is not None and other["died"] < row["row"] and
            facts.same_statement(other["died"], row["row"])]
    size = sum(1 for number in [*row["alive"], *gone] if in_old(number))
    return new[1] != size


def built_by(move, target):
    """Whether `move` built `target` (an assignment builds nothing)."""
    return holds(target["construction"], move["first"])


def unwinding_constructor(row, whole, rows):
    """Whether the stack unwinding that runs `row` passes out of the body of
    the constructor of `whole` into a handler of its function-try-block:
    its construction holds the row, which its destruction does not, and the
    constructor writes on once the unwinding is over, as only such a handler
    can once its parts are destroyed. (A later part destroyed by the same
    unwinding, an array member's elements before an earlier member, is no
    handler's writing.)"""
    construction, destruction = whole["construction"], whole["destruction"]
    return row["unwinding"] is not None and holds(construction, row["row"]) and \
        construction["last"] > row["row"] and \
        rows[construction["last"]]["unwinding"] is None and \
        (destruction is None or destruction["first"] > row["row"])


def never_completed(row, whole):
    """Whether `whole`'s constructor never completed and no destructor of it
    runs at `row`: where a delegating constructor throws after its target
    completed, the destructor runs, and destroys the parts as any does."""
    construction = whole["construction"]
    return bool(construction) and not construction["completed"] and \
        not holds(whole["destruction"], row["row"])


def unwound_out_of(entry, facts, before):
    """Whether, before row `before`, the stack unwinding out of the body of
    `entry`'s constructor destroyed a part of it, while the record holds the
    construction complete: a handler of the constructor's function-try-block
    writes on after it, and the constructor never completes."""
    return any(part["destruction"] and part["destruction"]["first"] < before and
               unwinding_constructor(facts.rows[part["destruction"]["first"]], entry,
                                     facts.rows)
               for part in facts.parts.get(entry["id"], []))


def left_alive(row, facts):
    """What a static's destruction before `main` returned leaves: the
    automatic objects still alive, which no block's end destroys now."""
    names = [entry["name"] for entry in map(facts.objects.get, row["alive"])
             if entry["whole"] is None and
             entry["storage"]["kind"] in ("automatic", "parameter") and
             not unwound_out_of(entry, facts, row["row"])]
    if row["phase"] == "after main" or not names:
        return ""
    return (" Ending the program without leaving the current block, as a call of `std::exit` "
            "does, destroys no object with automatic storage duration [basic.start.main]: "
            f"{' and '.join([', '.join(names[:-1])] + names[-1:]) if len(names) > 1 else names[0]} "
            "will not be destroyed.")


def closure_copied(entry):
    """What a capture that a copy or move of its closure builds is; or ""."""
    storage = entry["storage"]
    if storage.get("owner") != "closure":
        return ""
    return (f" It is a member of the closure object {storage['owned_by']}, made by no "
            "lambda-expression but as a copy or move of another closure object: a closure type "
            "has a copy constructor and a move constructor, defaulted "
            "[expr.prim.lambda.closure], which copy or move each member, as any class's "
            "implicit ones do [class.copy.ctor].")


def thrown_out_of(row, entry, facts):
    """The exception that `entry`'s destructor, which runs `row`, throws during
    its destruction and no handler takes, so that it leaves the destructor;
    or None."""
    span = entry["destruction"]
    return next((exception for exception in facts.exceptions.values()
                 if exception["caught"] is None and span and
                 exception["thrown"]["function"] == row["running"]["name"] and
                 exception["thrown"]["after"] is not None and
                 span["first"] <= exception["thrown"]["after"] <= span["last"]), None)


def block_phrase(entry, row):
    """The block whose end destroys `entry` at `row`: its storage's, or, for
    an object whose place moved to a caller's variable, that of its place then."""
    storage = next((scope for scope in reversed(entry.get("scopes", []))
                    if scope["from"] <= row["row"]), entry["storage"])
    function = code(storage["function"]) if storage["function"] else "its function"
    block = storage["block"]
    if block is None:
        return f"the body of {function}"
    first, last = block
    lines = f"line {first}" if first == last else f"lines {first}–{last}"
    return f"the block on {lines} of {function}"
