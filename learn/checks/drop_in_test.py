#!/usr/bin/env python3
"""Fails unless the record of the experiment other-d.edit (a second `D other;`
after `D d;` in makeD) is right in every row, and its diff from the program's
record marks the new rows with the new object.

  drop_in_test.py RECORD.json BASELINE.json
"""
import json
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent

# (row, text, object, statement) of every row that concerns an object.
EXPECTED = [
    (4, "C default construction", "`c_` of B part of makeD's `d`", "D d;"),
    (6, "D default construction", "makeD's `d`", "D d;"),
    (7, "C default construction", "`c_` of B part of makeD's `other`", "D other;"),
    (8, "B default construction", "B part of makeD's `other`", "D other;"),
    (9, "D default construction", "makeD's `other`", "D other;"),
    (10, "U default construction", "makeD's `u`", "U u;"),
    (16, "U destruction", "makeD's `u`", "}"),
    (17, "D destruction", "makeD's `other`", "}"),
    (19, "C destruction", "`c_` of B part of makeD's `other`", "}"),
    (20, "D destruction", "makeD's `d`", "}"),
    (24, "D destruction", "main's `d`", "}"),
    (27, "", "`exitSpacer`", '~ExitSpacer() { std::cout << "\\n\\n"; }'),
]


def main(record_path, baseline_path):
    record = json.loads(pathlib.Path(record_path).read_text())
    names = {entry["id"]: entry["name"] for entry in record["objects"]}
    rows = {row["row"]: row for row in record["rows"]}
    failures = []
    if sorted(rows) != list(range(1, 28)):
        failures.append(f"rows {sorted(rows)}, not 1 to 27")
    for number, text, name, statement in EXPECTED:
        row = rows.get(number, {})
        got = (row.get("text", "").strip(), names.get(row.get("object")), row.get("statement"))
        if got != (text, name, statement):
            failures.append(f"row {number} is {got}, not {(text, name, statement)}")
    other = next((entry for entry in record["objects"] if entry["name"] == "makeD's `other`"),
                 None)
    if other is None or (other["born"], other["died"], other["storage"]) != \
            (9, 17, {"kind": "frame", "function": "makeD"}):
        failures.append(f"makeD's `other` is {other}")
    if other is not None and other["id"] not in rows[12]["alive"]:
        failures.append("makeD's `other` is not alive at row 12")
    if not all(row["why"] for row in record["rows"]):
        failures.append("a row has no reason")
    diff = subprocess.run([sys.executable, str(HERE.parent / "experiment.py"), "show",
                           "--baseline", baseline_path, f"other-d={record_path}"],
                          capture_output=True, text=True, check=False).stdout
    if "+  D default construction  ← makeD's `other`" not in diff:
        failures.append(f"the diff does not mark makeD's `other`:\n{diff}")
    for failure in failures:
        print("FAIL", failure)
    print(f"the drop-in experiment's record: {'ok' if not failures else 'wrong'}")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
