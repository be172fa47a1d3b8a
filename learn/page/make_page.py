"""Writes the step-through page of one recorded run as HTML.

A learner's page needs nothing but a browser: its style, its script and its
data are inlined, so that it opens alone from file:// with no network. The
committed pages instead share one copy of the script and the style beside
them (--shared). Each row's reason is applied here, from learn.reasons, and
never stored in the record. Given the program's own record as the baseline,
the page of an experiment also marks the rows where its transcript departs
from the program's; the lines its .edit file wrote come from its own record.

  python3 -m learn.page.make_page --record REC.json [--baseline BASE.json]
                                  [--edit NAME.edit] [--shared] --output OUT.html
"""
import html
import json
import pathlib
import re
import sys

from learn import errors, reasons
from learn.experiment import align
from learn.experiment.edit import read_edit
from learn.record import format as record_format
from learn.record import naming
from learn.record.format import RecordError

HERE = pathlib.Path(__file__).resolve().parent
SCRIPT, STYLE = "page.js", "page.css"
ASSETS = (SCRIPT, STYLE)


def load_record(path):
    """The record at `path`, validated."""
    try:
        record = json.loads(pathlib.Path(path).read_text(encoding="utf-8"))
    except FileNotFoundError:
        raise RecordError(f"no record at {path}: record the run first "
                          "(python3 -m learn.record PROGRAM --output FILE.json)") from None
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as error:
        raise RecordError(f"{path} is not a readable JSON record ({error})") from None
    try:
        record_format.validate(record)
    except RecordError as error:
        raise RecordError(f"{path}: {error}") from None
    return record


def _identity(names, row):
    """What tells the object `row`'s operation works on from the others, in
    this run and another of the program, or None."""
    return None if row["object"] is None else naming.identity(names, row["object"], row["row"])


def _texts(rows):
    return [row["text"] for row in rows]


def _aligned(baseline, run):
    """How `run`'s rows line up with `baseline`'s: ("same", base index, run
    index) for a row both have, ("departed", base start, base end, run start,
    run end) for rows only one has."""
    base_rows, run_rows = baseline["rows"], run["rows"]
    if _texts(base_rows) == _texts(run_rows):
        # The same transcript: row by row, some perhaps for other objects.
        for index in range(len(run_rows)):
            yield "same", index, index
        return
    # Rows are matched as the diff of the experiment matches them, by text and
    # object, so that a row of a new object that reads like an old one's is
    # marked as new; only among the rows that differ so does a row that reads
    # the same count as the same row for another object.
    keyed = align.keys(*([(row["text"], _identity(names, row)) for row in record["rows"]]
                         for record, names in ((record, naming.Names(record))
                                               for record in (baseline, run))))
    for tag, base_start, base_end, run_start, run_end in align.opcodes(*keyed):
        if tag == "equal":
            continue
        for inner, *span in align.opcodes(_texts(base_rows[base_start:base_end]),
                                          _texts(run_rows[run_start:run_end])):
            span = (base_start + span[0], base_start + span[1], run_start + span[2],
                    run_start + span[3])
            if inner == "equal":
                yield from (("same", span[0] + offset, span[2] + offset)
                            for offset in range(span[1] - span[0]))
            else:
                yield ("departed", *span)


def departures(run, baseline):
    """Where `run`'s transcript departs from `baseline`'s: for each of run's
    rows, whether the baseline has no such row there ("added"), which of the
    baseline's rows it lacks just before it ("missing"), and, for a row both
    have, the name of the other object the baseline's worked on
    ("object_was"); and the baseline's rows that run lacks after its last."""
    marks = [{"added": False, "missing": []} for _ in run["rows"]]
    after_last = []
    base_names, names = naming.Names(baseline), naming.Names(run)
    for kind, *span in _aligned(baseline, run):
        if kind == "same":
            was = baseline["rows"][span[0]]
            if _identity(base_names, was) != _identity(names, run["rows"][span[1]]):
                marks[span[1]]["object_was"] = None if was["object"] is None else \
                    base_names.of(was["object"], was["row"])
            continue
        base_start, base_end, run_start, run_end = span
        for index in range(run_start, run_end):
            marks[index]["added"] = True
        lacking = [{"row": row["row"], "text": row["text"]}
                   for row in baseline["rows"][base_start:base_end]]
        (marks[run_start]["missing"] if run_start < len(marks) else after_last).extend(lacking)
    return {"baseline": baseline["program"], "rows": marks, "after_last": after_last}


def change(record):
    """The lines that an experiment's .edit file wrote, file by file as the
    record names them, each with its text: [{"file", "lines": [{"line",
    "text"}]}]; None for a run that is no experiment."""
    if record["changes"] is None:
        return None
    shown = []
    for path in sorted(record["changes"]):
        if path not in record["sources"]:
            raise RecordError(f"the record's changes name {path}, whose source it does not hold")
        lines = record["sources"][path].splitlines()
        shown.append({"file": path, "lines": [
            {"line": line, "text": lines[line - 1] if 0 < line <= len(lines) else ""}
            for line in sorted(record["changes"][path])]})
    return shown


def build_lines(edit_path):
    """The lines of the .edit file at `edit_path` that change how the
    experiment is built, each with what it does: [{"line", "text"}]; [] where
    there is no file."""
    if edit_path is None:
        return []
    settings = read_edit(edit_path)
    standard = settings["standard"]
    lines = [{"line": f"standard {standard}", "text": f"builds it as C++{standard}"}] \
        if standard else []
    return lines + [{"line": f"option {option}",
                     "text": f"builds it with the compiler option `{option}`"}
                    for option in settings["options"]]


def page_data(record, baseline=None, edit=None):
    """What the page's script reads: the record, the reason of each row, each
    object's names from the rows they come in force at, the experiment's
    change (and its build lines, from its .edit file at `edit`), and where it
    departs from the baseline."""
    explained = reasons.explain(record)
    if len(explained) != len(record["rows"]):
        raise RecordError(f"learn.reasons gives {len(explained)} reasons for "
                          f"{len(record['rows'])} rows")
    names = naming.Names(record)
    return {"record": record, "reasons": explained, "change": change(record),
            "names": {entry["id"]: {"names": names.changes(entry["id"]),
                                    "bound_to": shown_bound_to(names, entry)}
                      for entry in record["objects"]},
            "build": build_lines(edit),
            "departures": departures(record, baseline) if baseline else None}


def shown_bound_to(names, entry):
    """The references that a temporary is bound to, as the page says them."""
    places = entry["storage"]["bound_to"]
    return names.joined(places, entry["born"] or 0) if places else None


def script_json(data):
    """JSON that cannot end the <script> element that holds it."""
    text = json.dumps(data, indent=None, separators=(",", ":"), sort_keys=True)
    return text.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")


def asset(name):
    return (HERE / name).read_text(encoding="utf-8").strip()


def title_of(record):
    """What the page is called: (its kind, the program's name)."""
    return ("Experiment:" if record["changes"] is not None else "Step through"), record["program"]


def make_page(record, baseline=None, shared=False, edit=None):
    """The whole page for `record`, as text; with `shared`, one that loads
    page.js and page.css from its own folder; `edit`: an experiment's .edit
    file, whose lines on how it is built the page shows."""
    template = (HERE / "page.html").read_text(encoding="utf-8")
    kind, name = title_of(record)
    if shared:
        style = f'<link rel="stylesheet" href="{STYLE}">'
        script = f'<script src="{SCRIPT}"></script>'
    else:
        style = f"<style>\n{asset(STYLE)}\n</style>"
        script = f"<script>\n{asset(SCRIPT)}\n</script>"
    parts = {
        "{{TITLE}}": html.escape(f"{kind} {name}"),
        # The name on one line: a phone must not break it at its hyphen.
        "{{HEADING}}": f'{html.escape(kind)} <span class="program">{html.escape(name)}</span>',
        "{{STYLE}}": style,
        "{{SCRIPT}}": script,
        "{{DATA}}": script_json(page_data(record, baseline, edit)),
    }
    # One pass: what is put in is never read again as the template, so that
    # a program named {{SCRIPT}} is only a name.
    return re.sub(r"\{\{[A-Z]+\}\}", lambda marker: parts[marker.group(0)], template)


def make_page_command(argv):
    parser = errors.ArgumentParser(prog="python3 -m learn.page.make_page",
                                   description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("--record", required=True, help="the run's record (JSON)")
    parser.add_argument("--baseline", help="the program's own record, for an experiment's page")
    parser.add_argument("--edit", help="an experiment's .edit file, for the lines on how it "
                        "is built")
    parser.add_argument("--shared", action="store_true",
                        help="load page.js and page.css from the page's folder, not inlined")
    parser.add_argument("--output", required=True, help="the HTML file to write")
    args = parser.parse_args(argv)
    output = errors.output_path("--output", args.output,
                                [args.record] + [path for path in (args.baseline, args.edit)
                                                 if path],
                                ".html")
    record = load_record(args.record)
    baseline = load_record(args.baseline) if args.baseline else None
    errors.write_output("--output", output, make_page(record, baseline, args.shared, args.edit))


def main(argv=None):
    return errors.report("make_page", make_page_command, argv)


if __name__ == "__main__":
    sys.exit(main())
