#!/usr/bin/env python3
"""Writes the step-through page of one recorded run as a single HTML file.

The page needs nothing but a browser: its style, its script and the record
are all inlined, so it opens from file:// with no network. Given the
program's own record as the baseline, the page of an experiment also marks
the rows and source lines where the experiment departs from the program.

  make_page.py --record REC.json [--baseline BASE.json] --output OUT.html
"""
import argparse
import difflib
import html
import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
RECORD_FIELDS = ("program", "transcript", "sources", "objects", "rows")
ROW_FIELDS = ("row", "text", "file", "line", "chain", "alive", "why")


class RecordError(Exception):
    """A record that the page cannot be made from, with what is wrong."""


def load_record(path):
    """The record at `path`, checked for the fields the page reads."""
    try:
        record = json.loads(pathlib.Path(path).read_text(encoding="utf-8"))
    except FileNotFoundError as error:
        raise RecordError(f"no record at {path}: make it with the `record` target "
                          f"(cmake --build BUILD --target record)") from error
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as error:
        raise RecordError(f"{path} is not a readable JSON record ({error})") from error
    if not isinstance(record, dict):
        raise RecordError(f"{path} is not a record: it holds no JSON object")
    missing = [field for field in RECORD_FIELDS if field not in record]
    if missing:
        raise RecordError(f"{path} lacks {', '.join(missing)}: is it a record of a run?")
    if not record["rows"]:
        raise RecordError(f"{path} records no rows")
    for row in record["rows"]:
        missing = [field for field in ROW_FIELDS if field not in row]
        if missing:
            raise RecordError(f"{path}: row {row.get('row', '?')} lacks {', '.join(missing)}")
        if row["file"] not in record["sources"]:
            raise RecordError(f"{path}: row {row['row']} points at {row['file']}, "
                              f"whose source the record does not hold")
    return record


def object_name(record, row):
    """The name of the object `row`'s operation works on, or None."""
    names = {obj["id"]: obj["name"] for obj in record["objects"]}
    return names.get(row.get("object"))


def departures(run, baseline):
    """Where `run` departs from `baseline`: for each of run's rows, whether the
    baseline has no such row there ("added"), which of the baseline's rows it
    lacks just before it ("missing"), and, for a row both have, the other
    object the baseline's worked on ("object_was"); the baseline's rows that
    run lacks after its last row; and the source lines that differ, by file."""
    base_rows, run_rows = baseline["rows"], run["rows"]
    marks = [{"added": False, "missing": []} for _ in run_rows]
    after_last = []

    def texts(rows):
        return [row["text"] for row in rows]

    def matched(base_index, run_index):
        was = object_name(baseline, base_rows[base_index])
        if was != object_name(run, run_rows[run_index]):
            marks[run_index]["object_was"] = was

    def departed(base_start, base_end, run_start, run_end):
        for index in range(run_start, run_end):
            marks[index]["added"] = True
        lacking = [{"row": row["row"], "text": row["text"]}
                   for row in base_rows[base_start:base_end]]
        (marks[run_start]["missing"] if run_start < len(marks) else after_last).extend(lacking)

    def opcodes(base_keys, run_keys):
        return difflib.SequenceMatcher(None, base_keys, run_keys, autojunk=False).get_opcodes()

    if texts(base_rows) == texts(run_rows):
        # The same transcript: row by row, some perhaps for other objects.
        for index in range(len(run_rows)):
            matched(index, index)
    else:
        # Rows are matched as the diff of the experiment matches them, by text
        # and object, so that a row of a new object that reads like an old
        # one's is marked as new; only among the rows that differ so does a
        # row that reads the same count as the same row for another object.
        keyed = [[(row["text"], object_name(record, row)) for row in record["rows"]]
                 for record in (baseline, run)]
        for tag, base_start, base_end, run_start, run_end in opcodes(*keyed):
            if tag == "equal":
                continue
            for inner, b_start, b_end, r_start, r_end in opcodes(
                    texts(base_rows[base_start:base_end]), texts(run_rows[run_start:run_end])):
                if inner == "equal":
                    for offset in range(b_end - b_start):
                        matched(base_start + b_start + offset, run_start + r_start + offset)
                else:
                    departed(base_start + b_start, base_start + b_end,
                             run_start + r_start, run_start + r_end)
    edited = {}
    for path, text in run["sources"].items():
        original = baseline["sources"].get(path)
        if original is None:
            edited[path] = list(range(1, len(text.splitlines()) + 1))
            continue
        lines = difflib.SequenceMatcher(None, original.splitlines(), text.splitlines(),
                                        autojunk=False)
        changed = [line + 1 for tag, _, _, start, end in lines.get_opcodes() if tag != "equal"
                   for line in range(start, end)]
        if changed:
            edited[path] = changed
    return {"baseline": baseline["program"], "rows": marks, "after_last": after_last,
            "edited_lines": edited}


def page_data(record, baseline):
    """What the page's script reads: the record without what varies from
    build to build (addresses), and the departures from the baseline."""
    objects = [{key: value for key, value in obj.items() if key != "address"}
               for obj in record["objects"]]
    shown = {**record, "objects": objects}
    return {"record": shown, "departures": departures(record, baseline) if baseline else None}


def script_json(data):
    """JSON that cannot end the <script> element that holds it."""
    text = json.dumps(data, indent=None, separators=(",", ":"), sort_keys=True)
    return text.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")


def make_page(record, baseline=None):
    """The whole page for `record`, as text."""
    template = (HERE / "page.html").read_text(encoding="utf-8")
    title = f"Experiment: {record['program']}" if baseline else f"Step through {record['program']}"
    parts = {
        "{{TITLE}}": html.escape(title),
        "{{STYLE}}": (HERE / "page.css").read_text(encoding="utf-8").strip(),
        "{{SCRIPT}}": (HERE / "page.js").read_text(encoding="utf-8").strip(),
        "{{DATA}}": script_json(page_data(record, baseline)),
    }
    for marker, text in parts.items():
        template = template.replace(marker, text)
    return template


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--record", required=True, help="the run's record (JSON)")
    parser.add_argument("--baseline", help="the program's own record, for an experiment's page")
    parser.add_argument("--output", required=True, help="the HTML file to write")
    args = parser.parse_args(argv)
    try:
        record = load_record(args.record)
        baseline = load_record(args.baseline) if args.baseline else None
    except RecordError as error:
        parser.exit(1, f"make_page.py: {error}\n")
    output = pathlib.Path(args.output)
    try:
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(make_page(record, baseline), encoding="utf-8")
    except OSError as error:
        parser.exit(1, f"make_page.py: cannot write {output} ({error.strerror})\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
