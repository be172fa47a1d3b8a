"""What the record tells of an object beyond its own row's operation, where
the row alone would mislead: a temporary that outlives the statement that
made it, the source of an assignment operator that takes its parameter by
value, and a delete-expression of an object a smart pointer once owned."""
import re

# A reference that holds a temporary, and why it outlives its full-expression.
EXTENDED = ("A temporary outlives the full-expression that made it only where a reference is "
            "bound to it, or to a subobject of it (one of its members, say), and then persists "
            "for the lifetime of the reference; a reference member of an aggregate that a "
            "braced list initialises is such a reference [class.temporary].")


def statement_of(facts, number):
    row = facts.rows.get(number)
    return None if row is None else (row["file"], row["line"], row["function"], row["statement"])


def made_and_ended(entry):
    """The first row of a temporary's statement's run that the record can
    place its making at (its constructor's first, or the row after the one
    after which a constructor that wrote nothing completed), and the last
    row it may live through: the row its destruction begins at, or, where
    its destructor wrote nothing, the row before the first it is dead at,
    which may be one past the last row; or None."""
    construction, destruction = entry["construction"], entry["destruction"]
    made = construction["first"] if construction and construction["first"] is not None \
        else None if entry["born"] is None else entry["born"] + 1
    ended = destruction["first"] if destruction else \
        None if entry["died"] is None else entry["died"] - 1
    return (made, ended) if made is not None and ended is not None and ended >= made else None


def made_phrase(entry):
    construction = entry["construction"]
    return f"at row {construction['first']}" \
        if construction and construction["first"] is not None else f"after row {entry['born']}"


def own_rows(entry, facts):
    """The row of a temporary that no reference it names holds where the
    record places its making, the first row of its own function from its
    construction on (a constructor of another function may write before),
    and the row its destruction begins at, of that function too; or None."""
    rows = made_and_ended(entry)
    function = entry["storage"]["function"]
    if entry["storage"]["kind"] != "temporary" or entry["storage"]["bound_to"] or \
            rows is None or function is None:
        return None
    made, ended = rows
    own = next((number for number in range(made, ended + 1)
                if number in facts.rows and facts.rows[number]["function"] == function), None)
    if own is None or own == ended or facts.rows[ended]["function"] != function or \
            facts.rows[own]["statement"] is None:
        return None
    return own, ended


# A range-based `for` whose range is a braced list.
RANGE_OVER_LIST = re.compile(r"^\s*for\s*\([^;]*[^:]:\s*\{")


def unsure(entry, facts):
    """Why the record's statements cannot tell how long a temporary lives,
    or None: its making is placed at a closing brace, a line the compiler
    also gives to code of the statements before it; or it is made and
    destroyed in one line's range-based `for` over a braced list, where the
    list's elements and the body's temporaries are made alike."""
    rows = own_rows(entry, facts)
    if rows is None:
        return None
    own, ended = rows
    statement = facts.rows[own]["statement"]
    if statement.strip() == "}":
        return ("The record places its making at a closing brace, a line the compiler also "
                "gives to code of the statements before it, so the record does not say which "
                "full-expression made it, nor how long it lives: a temporary lives until the "
                "end of the full-expression that made it, unless a reference holds it "
                "[class.temporary].")
    if RANGE_OVER_LIST.match(statement) and statement_of(facts, own) == statement_of(facts, ended):
        return ("Its statement is a range-based `for` over a braced list, on one line. The "
                "list's backing array, made of the list's elements, is bound to a reference of "
                "the loop's own and lives until the loop ends [stmt.ranged] [dcl.init.list], "
                "while a temporary of the loop's body lives until the end of its "
                "full-expression [class.temporary]; the record does not tell here which of "
                "these this one is.")
    return None


def outlives_statement(entry, facts):
    """Whether the record has a temporary that no reference it names holds
    destroyed at a row of another statement of its own function than the
    statement that made it, where that statement is sure."""
    rows = own_rows(entry, facts)
    return rows is not None and unsure(entry, facts) is None and \
        statement_of(facts, rows[0]) != statement_of(facts, rows[1])


def life_when_built(entry, facts):
    """What a temporary's construction row says of how long it lives."""
    if unsure(entry, facts):
        return unsure(entry, facts)
    if not outlives_statement(entry, facts):
        return "This one lives until the end of the full-expression that made it."
    _, ended = made_and_ended(entry)
    when = f"at row {ended}" if entry["destruction"] else f"after row {ended}"
    return (f"The record has this one destroyed only {when}, after the statement that "
            f"made it. {EXTENDED} The record does not say which reference holds it.")


def destroyed(_row, entry):
    """The destruction of a temporary that outlived its statement."""
    return (f"{EXTENDED} Made {made_phrase(entry)}, {entry['name']} is destroyed only now, "
            "after the statement that made it, so a reference held it until now; the record does "
            "not say which.")


def destroyed_unsure(_row, entry, facts):
    """The destruction of a temporary whose statements cannot tell how long
    it lives."""
    return f"Now {entry['name']} is destroyed. {unsure(entry, facts)}"


def is_delete(row):
    """Whether the row's statement holds a delete-expression."""
    statement = row["statement"] or ""
    return re.search(r"\bdelete\b", statement) is not None and \
        re.search(r"=\s*delete\s*;", statement) is None


def deleted_by_statement(row):
    """Whether a delete-expression of the row's statement calls the row's
    destructor: the statement calls it itself, through no function of the
    program's or the library's, and holds one."""
    return is_delete(row) and not row["running"].get("via") and \
        row["chain"] == [row["running"]["name"].rsplit("::", 1)[-1]]


def deleted(entry):
    return (f"Now {entry['name']} is destroyed by the delete-expression of this row's statement, "
            "which runs the destructor of the object its operand points to and then frees its "
            "storage [expr.delete].")


def heap_end(row, entry):
    """What ends a heap object that the record sees nothing own."""
    if deleted_by_statement(row):
        return deleted(entry)
    return (f"Now {entry['name']} is destroyed. It has dynamic storage duration, so no block or "
            "full-expression ends its life: something destroys it, a delete-expression "
            "[expr.delete] or what owns it on its behalf. The record sees nothing that owns it, "
            "so it does not say which.")


def deleted_after_owner(_row, entry):
    """A heap object that a smart pointer owned, destroyed by a statement
    that holds a delete-expression, where the record does not show the smart
    pointer's function that reached it."""
    return (deleted(entry) + " The record had seen the smart pointer "
            f"{entry['storage']['owned_by']} own it, and does not say whether it still did: a "
            "`std::unique_ptr` destroyed or reset calls its deleter, which may be a function of "
            "the program's own that runs this delete [unique.ptr.single.dtor], while one that "
            "`release` was called on owns nothing after it and destroys nothing "
            "[unique.ptr.single.modifiers].")


def by_value_parameter(row, entry, facts):
    """The parameter of the assignment operator running in `row` that it
    takes by value, of its own class, alive at the row; or None."""
    function = row["running"]["name"].split("(", 1)[0].rsplit("::", 1)[-1]
    found = next((other for other in facts.names.objects.values()
                  if other["storage"]["kind"] == "parameter" and other["whole"] is None and
                  other["storage"]["function"] == function and other["type"] == entry["type"] and
                  other["born"] is not None and other["born"] < row["row"] and
                  (other["died"] is None or other["died"] > row["row"])), None)
    return None if found is None else facts.objects[found["id"]]


def parameter_source(row, entry, facts):
    """Where an assignment whose operator takes its parameter by value gets
    its value: (" from" that parameter, what it was built from, and why that
    operator is a copy assignment operator), or None."""
    parameter = by_value_parameter(row, entry, facts)
    if parameter is None:
        return None
    made = next(((facts.objects[source["id"]], move) for source in facts.names.objects.values()
                 for move in source["moves"] if move["into"] == parameter["id"]), None)
    built = parameter["construction"]["first"] if parameter["construction"] else parameter["born"]
    origin = (f"the {made[1]['kind']} constructor built it from {made[0]['name']}"
              if made else "it was built")
    return (f" from {parameter['name']}",
            f" That parameter takes its argument by value: {origin} at row {built}, as a call "
            "initialises each parameter from its argument [expr.call]. An `operator=` whose one "
            f"parameter is a `{entry['type']}` taken by value is a copy assignment operator "
            "[class.copy.assign].")
