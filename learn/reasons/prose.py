"""The demonstration's own prose (reasons.json): sentences that add to a row's
rule what this program's statements mean, keyed by the statement, then by the
operation that writes the row ("write" where the statement writes it itself),
optionally followed by " @ " and the name of the row's object. A key applies
to every row of any record that has that statement, operation and object, so
its sentence must hold wherever the key fits and never contradict the rule.
It is applied to the demonstration's own run only."""
import json
import pathlib

from learn.record.naming import Names

PATH = pathlib.Path(__file__).resolve().parent / "reasons.json"
# The demonstration's record, the one run its prose was written of.
DEMONSTRATION = "compound-objects"
DEMONSTRATION_MAIN = "demo/src/main.cpp"


def of_demonstration(record):
    """Whether `record` is the demonstration's own run: an experiment's
    changes it, so that a sentence such as "`main` is about to return" may be
    false there, and a learner's program is another program."""
    return record["program"] == DEMONSTRATION and record["changes"] is None and \
        DEMONSTRATION_MAIN in record["sources"]


def load(path=PATH):
    """{statement: {operation key: sentence}}."""
    return json.loads(pathlib.Path(path).read_text(encoding="utf-8"))["statements"]


def key_of(row, objects, statements):
    """The (statement, key) of `statements` that gives `row` its prose, or
    None; `objects` by id, each with its "name" at `row`."""
    by_statement = statements.get(row["statement"], {})
    operation = row["running"]["name"] if row["running"] else "write"
    target = objects.get(row["object"])
    keys = ([f"{operation} @ {target['name']}"] if target else []) + [operation]
    return next(((row["statement"], key) for key in keys if key in by_statement), None)


def unused(record, statements):
    """The (statement, key) pairs of `statements` that no row of `record` uses:
    left behind by a change of the program, such as a renamed variable."""
    names = Names(record)
    used = set()
    for row in record["rows"]:
        target = row["object"]
        used.add(key_of(row, {target: {"name": names.of(target, row["row"])}}
                        if target is not None else {}, statements))
    return [(statement, key) for statement, keys in statements.items() for key in keys
            if (statement, key) not in used]
