#!/usr/bin/env python3
"""Fails unless the record of the experiment other-d.edit (a second `D other;`
after `D d;` in makeD) is the program's record with the life of `other` added
where the language puts it, and its diff from the program's record marks the
new rows with the new object. It holds the drop-in against the program as it
is, so that it still holds after a learner's change of the program.

  drop_in_test.py RECORD.json BASELINE.json
"""
import json
import pathlib
import sys

from learn.experiment import compare
from learn.record import format as record_format
from learn.tests import records

OTHER = "makeD's `other`"
D = "makeD's `d`"


def rows_of(record):
    """Each row as (text, the name of its object, the name of that object's
    outermost whole, statement)."""
    by_id = record_format.by_id(record)
    shown = []
    for row in record["rows"]:
        entry = by_id.get(row["object"])
        shown.append((row["text"].strip(), entry and records.name_at(record, entry),
                      entry and records.name_at(record, record_format.root_of(record, entry),
                                                row["row"]), row["statement"]))
    return shown


def lines_of(record, name):
    """The texts of the rows that build, and of those that destroy, the object
    `name` and its parts, whatever parts the program gives it."""
    entry = next(entry for entry in record["objects"] if records.name_at(record, entry) == name)
    text = {row["row"]: row["text"].strip() for row in record["rows"]}
    return tuple([text[number] for number in range(entry[field]["first"],
                                                   entry[field]["last"] + 1)]
                 for field in ("construction", "destruction"))


def failures_of(record, baseline):
    failures = []
    rows, expected = rows_of(record), rows_of(baseline)
    # `other` is a second `d`: it is built and destroyed as `d` is.
    built_as, destroyed_as = lines_of(baseline, D)
    others = [i for i, row in enumerate(rows) if row[2] == OTHER]
    rest = [row for i, row in enumerate(rows) if i not in others]
    if rest != expected:
        first = next((i for i, pair in enumerate(zip(rest, expected)) if pair[0] != pair[1]),
                     min(len(rest), len(expected)))
        failures.append(f"without `other`'s rows, the rows depart from the program's at row "
                        f"{first + 1}: {rest[first:first + 1]}, not {expected[first:first + 1]}")
    texts = [rows[i][0] for i in others]
    if texts != built_as + destroyed_as:
        failures.append(f"the rows of `other` and its parts read {texts}, not those of `d`: "
                        f"{built_as + destroyed_as}")
        return failures
    built, destroyed = others[:len(built_as)], others[len(built_as):]
    if any(rows[i][3] != "D other;" for i in built):
        failures.append(f"`other` is not built by `D other;`: {[rows[i] for i in built]}")
    if built != list(range(built[0], built[0] + len(built))) or \
            rows[built[0] - 1][:2] != (built_as[-1], D):
        failures.append("`other` is not built right after `d` is finished")
    if destroyed != list(range(destroyed[0], destroyed[0] + len(destroyed))) or \
            rows[destroyed[-1] + 1][:2] != (destroyed_as[0], D):
        failures.append("`other` and its parts are not destroyed right before `d`")
    other = next(entry for entry in record["objects"] if records.name_at(record, entry) == OTHER)
    born, died = record["rows"][built[-1]]["row"], record["rows"][destroyed[0]]["row"]
    if (other["born"], other["died"], other["storage"]["kind"], other["storage"]["function"]) != \
            (born, died, "automatic", "makeD"):
        failures.append(f"{OTHER} is {other}, not born at row {born} and dead at row {died} "
                        "in makeD's frame")
    between = record["rows"][built[-1] + 1]
    if other["id"] not in between["alive"]:
        failures.append(f"{OTHER} is not alive at row {between['row']}")
    return failures


def main(argv):
    record_path, baseline_path = argv
    record, baseline = (record_format.validate(json.loads(pathlib.Path(path).read_text(
        encoding="utf-8"))) for path in (record_path, baseline_path))
    failures = failures_of(record, baseline)
    diff, _ = compare.change(baseline_path, "other-d", record_path)
    if f"+  D default construction  ← {OTHER}" not in diff:
        failures.append(f"the diff does not mark {OTHER}:\n{diff}")
    for failure in failures:
        print("FAIL", failure)
    print(f"the drop-in experiment's record: {'ok' if not failures else 'wrong'}")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1:]))
